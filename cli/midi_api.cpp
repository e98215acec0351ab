/*
 * Picks the MIDI system by probing and turns port text into an index within one client's list, so
 * the index must be used on that same client.
 */
#include "cli/midi_api.h"

#include <sys/stat.h>

#include <cstdlib>

namespace morvelin::cli {

RtMidi::Api ChooseMidiApi(bool jackOnly) {
    if (jackOnly) return RtMidi::UNIX_JACK;
    struct stat st {};
    // Without the sequencer device ALSA cannot open; trying only fills
    // the terminal with its complaints.
    if (::stat("/dev/snd/seq", &st) == 0) {
        try {
            RtMidiOut probe(RtMidi::LINUX_ALSA, "morvelin-cli probe");
            // RtMidi falls back to another system when the one asked for is not built in, so the
            // probe is asked which it got.
            if (probe.getCurrentApi() == RtMidi::LINUX_ALSA) return RtMidi::LINUX_ALSA;
        } catch (const RtMidiError&) {}
    }
    return RtMidi::UNIX_JACK;
}

const char* MidiApiName(RtMidi::Api api) { return api == RtMidi::LINUX_ALSA ? "ALSA" : "JACK"; }

int FindPort(RtMidi& client, const std::string& portName) {
    const unsigned count = client.getPortCount();
    if (!portName.empty() && portName.find_first_not_of("0123456789") == std::string::npos) {
        unsigned long n = std::strtoul(portName.c_str(), nullptr, 10);
        // With two ports "1" is valid and "2" gives -1; a number too large for strtoul becomes
        // ULONG_MAX and fails here too.
        return n < count ? int(n) : -1;
    }
    // Exact names go first, so "Synth" is not taken by an earlier "Synth 2".
    for (unsigned i = 0; i < count; ++i)
        if (client.getPortName(i) == portName) return int(i);
    for (unsigned i = 0; i < count; ++i)
        if (client.getPortName(i).find(portName) != std::string::npos) return int(i);
    return -1;
}

std::string PortList(RtMidi& client) {
    std::string list;
    for (unsigned i = 0; i < client.getPortCount(); ++i)
        list += "  " + std::to_string(i) + ": " + client.getPortName(i) + "\n";
    return list.empty() ? "  (none)\n" : list;
}

}  // namespace morvelin::cli
