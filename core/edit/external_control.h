// External controls: an N_EXTCONTROL module drives a knob or fader from a
// front-panel source or a MIDI controller. Its fields "spec1" (source x 256
// + base channel), "spec2" (controller x 256) and "range" (the scale) are
// read and written here; ExternalControlDialog shows them.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/edit/edit_context.h"

namespace morvelin {

class Module;
class ModuleField;

inline constexpr const char* kExtControlOperator = "N_EXTCONTROL";
inline constexpr const char* kExtControlInstance = "nmidi1";
inline constexpr const char* kCtrlInField = "ctrl in";
inline constexpr const char* kRangeField = "range";
inline constexpr const char* kSpec1Field = "spec1";
inline constexpr const char* kSpec2Field = "spec2";
inline constexpr const char* kAddRemoteGroup = "Add remote";
inline constexpr const char* kAddRemoteCaption = "Adding *remote*";
inline constexpr const char* kNotAKnobText = "Must select the output of some kind of knob";

inline constexpr int kRemoteSourceCount = 30;
inline constexpr int kControllerCount = 121;
// Sources from this index on are MIDI sources with a base channel.
inline constexpr int kFirstMidiSource = 13;

// The text of source i (0 .. 29), or nullptr.
const char* RemoteSourceText(int index);
// The name of MIDI controller number n (0 .. 120), "" for one without.
const char* MidiControllerName(int number);
// Entry n of the controller list: n, ": ", one more space below 10, name.
std::string ControllerText(int number);

struct RemoteVisibility {
    bool channel = false;     // the "Channel" group, "base +" and its box
    bool controller = false;  // the "Controller" label and list
};
// Which controls show for source s; nothing for no selection (s < 0).
std::optional<RemoteVisibility> RemoteVisibilityFor(int source);

struct Spec1 {
    int source = 0;
    int channel = 0;
};
int EncodeSpec1(int source, int channel);
Spec1 DecodeSpec1(int value);
int EncodeSpec2(int controller);
int DecodeSpec2(int value);
// The stored form of "range": up to 8 significant digits, fixed or
// exponent notation as the value needs.
std::string FormatRange(float scale);

// What the dialog edits, read from the module's fields.
struct RemoteSettings {
    float scale = 0.0f;
    int source = -1;       // -1: nothing selected
    int channel = 0;       // 0 .. 15
    int controller = -1;   // -1: nothing selected
    bool canAuto = false;  // "ctrl in" has a source
};
RemoteSettings ReadRemoteSettings(const Module& module);
// "auto": the span MAXIMUM - MINIMUM of the output feeding "ctrl in"
// (an empty limit counts as 0); nothing when both limits are empty.
std::optional<float> AutoScale(const Module& module);
// A typed scale: a decimal number within the 32-bit float range.
std::optional<float> ParseScale(const std::string& text);
// Validates a typed scale and base channel; the texts of the framework
// checks when they fail ("Please enter a number." / "Please enter an
// integer between 0 and 15.").
std::optional<std::string> CheckRemoteEntry(const std::string& scale, const std::string& channel);
// OK: writes the fields that exist (recorded text changes).
void WriteRemoteSettings(Module& module, const RemoteSettings& settings);

bool CanAddRemote(const EditContext& ctx);
bool CanEditRemote(const EditContext& ctx);
// Add *remote*: checks the knob, inserts an N_EXTCONTROL module wired to
// the selected output, selects it and runs `dialog` on it (the dialog's
// OK writes the settings). The new module, or nullptr.
Module* AddRemote(EditContext& ctx, const std::function<bool(Module&)>& dialog);

}  // namespace morvelin
