/*
 * Turns list positions into names, list texts and control-change bytes for the MIDI controller
 * windows, and converts the record of open windows to and from stored text. The list texts are
 * built on the name lookups, which yield an empty name for a number they do not know.
 * FormatController writes one record in the form that ParseControllers reads.
 */
#include "core/device/midi_controller.h"

#include <cstdio>

namespace morvelin {

namespace {
const char* const kChannelNames[] = {"pitch", "chorus", "flanger", "phaser", "delay", "reverb"};

std::string ListText(int number, const std::string& name) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%2d %s", number, name.c_str());
    return buf;
}
}  // namespace

std::string ChannelName(int index) { return index >= 0 && index < 6 ? kChannelNames[index] : ""; }

std::string ControllerName(int number) {
    const char* name = MidiControllerName(number);
    return name ? name : "";
}

std::string ChannelListText(int index) { return ListText(index + 1, ChannelName(index)); }
std::string ControllerListText(int number) { return ListText(number, ControllerName(number)); }

ControlChange ControllerMessage(int channelIndex, int controllerIndex, int value) {
    // The channel fills the low four bits of the status byte, so index 2 gives 0xB2. The masks
    // keep both data bytes below 0x80, where MIDI would read a status byte.
    return {uint8_t(0xB0 + (channelIndex & 0x0F)), uint8_t(controllerIndex & 0x7F),
            uint8_t(value & 0x7F)};
}

std::optional<int> StepValue(int value, bool lineUp) {
    const int v = value + (lineUp ? 1 : -1);
    if (v < 0 || v > 127) return std::nullopt;
    return v;
}

std::vector<ControllerRecord> ParseControllers(std::string_view text) {
    std::vector<ControllerRecord> out;
    // Lives across records, so a skipped number keeps its earlier value: "7,1,10,20.,2,." gives
    // 7,1,10,20 and then 7,2,10,20.
    ControllerRecord current;
    int fields = 0;
    long number = 0;
    int digits = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (digits < 6) number = number * 10 + (c - '0');
            ++digits;
            continue;
        }
        if (c != ',' && c != '.') continue;
        if (digits > 0 && fields < 4) {
            int* slot[] = {&current.controller, &current.channel, &current.left, &current.top};
            *slot[fields] = int(number);
        }
        // A comma moves on even without digits, which is how a number is skipped. Text after the
        // last full stop is not stored as a record.
        if (digits > 0 || c == ',') ++fields;
        number = 0;
        digits = 0;
        if (c == '.') {
            out.push_back(current);
            fields = 0;
        }
    }
    return out;
}

std::string FormatController(const ControllerRecord& r) {
    return std::to_string(r.controller) + "," + std::to_string(r.channel) + "," +
           std::to_string(r.left) + "," + std::to_string(r.top) + ".";
}

}  // namespace morvelin
