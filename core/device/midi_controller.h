// The rules of the "Midi Controller" windows that stand in for a hardware
// MIDI controller: the channel and controller names, the list texts, the
// control-change message, the value steps, and the record of the windows
// open at exit ([Midi] Controllers), which brings them back at the next
// start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/edit/external_control.h"
#include "core/settings/setting_names.h"

namespace morvelin {

inline constexpr int kChannelCount = 16;
inline constexpr int kValueAStart = 0;
inline constexpr int kValueBStart = 127;

// The name of a channel list entry (index 0 = channel 1), or "".
std::string ChannelName(int index);
// The name of a controller number, or "".
std::string ControllerName(int number);
// The list texts: "%2d %s" (the number right-aligned in two places).
std::string ChannelListText(int index);
std::string ControllerListText(int number);

struct ControlChange {
    uint8_t status, controller, value;
};
// The message sending `value` for the list positions.
ControlChange ControllerMessage(int channelIndex, int controllerIndex, int value);

// A scroll-arrow step: line up adds 1, line down takes 1; nothing when the
// result leaves 0 ... 127.
std::optional<int> StepValue(int value, bool lineUp);

// One open window: list positions (-1: the first entry) and its place.
struct ControllerRecord {
    int controller = -1;
    int channel = -1;
    int left = 0;
    int top = 0;
    bool operator==(const ControllerRecord&) const = default;
};
// Reads the stored text: records of four numbers separated by "," and
// ended by "."; a number not given keeps the previous record's value,
// numbers beyond the fourth and digits beyond the sixth are ignored, any
// other character is skipped.
std::vector<ControllerRecord> ParseControllers(std::string_view text);
std::string FormatController(const ControllerRecord& record);

}  // namespace morvelin
