// External controls.
#include "core/edit/external_control.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/dbase/ndr_dbase.h"
#include "core/edit/op_choice.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/textview/module_selection.h"
#include "core/ui/ui.h"
#include "core/undo/undo.h"

namespace morvelin {

namespace {

// The position is the source number stored in spec1, so reordering entries would change what
// existing modules mean. Index 13, "mod wheel", has to stay equal to kFirstMidiSource.
constexpr const char* kSources[kRemoteSourceCount] = {
    "off",        "high",      "mid",           "low",         "mod1",        "mod2",
    "mod3",       "mod4",      "pedal",         "tip",         "ring",        "user 1",
    "user 2",     "mod wheel", "chan pressure", "pitch wheel", "breath con",  "foot con",
    "portamento", "volume",    "balance",       "pan",         "expression",  "general 1",
    "general 2",  "general 3", "general 4",     "MIDI double", "MIDI single", "note on",
};

// A number without a name gives "" rather than nullptr, because ControllerText appends the result
// to a string.
const char* ControllerName(int n) {
    static const char* const k70[] = {"<on/off>", "<mix>",   "<feedback>", "<depth>", "<speed>",
                                      "<width>",  "<shift>", "<delay>",    "<eq>",    "<pan>"};
    static const char* const k91[] = {"effects depth", "tremolo depth", "chorus depth",
                                      "detune depth", "phaser depth"};
    switch (n) {
    case 0: return "bank change";
    case 1: return "mod wheel";
    case 2: return "breath";
    case 4: return "foot";
    case 5: return "port time";
    case 6: return "data entry";
    case 7: return "volume";
    case 8: return "balance";
    case 10: return "pan";
    case 11: return "expression";
    case 16: return "general 1";
    case 17: return "general 2";
    case 18: return "general 3";
    case 19: return "general 4";
    case 64: return "damper pedal";
    case 65: return "portamento";
    case 66: return "sostenuto";
    case 67: return "soft pedal";
    case 69: return "hold 2";
    case 80: return "general 5";
    case 81: return "general 6";
    case 82: return "general 7";
    case 83: return "general 8";
    case 96: return "data inc";
    case 97: return "data dec";
    case 98: return "nonreg # LSB";
    case 99: return "nonreg # MSB";
    case 100: return "reg # LSB";
    case 101: return "reg # MSB";
    default: break;
    }
    // The two runs are looked up by offset: 74 gives k70[4], "<speed>". The bounds must match the
    // array lengths.
    if (n >= 70 && n <= 79) return k70[n - 70];
    if (n >= 91 && n <= 95) return k91[n - 91];
    return "";
}

// Callers test the result for null, since a module may lack the field.
ModuleField* Field(const Module& m, const char* name) {
    return FindFieldByAttribute(name, AttributeCode::NAME, m);
}

// A whole decimal integer (blanks around it allowed).
std::optional<long> ParseInteger(const std::string& text) {
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    // No digits leave end at s, and a value too large for long sets errno, which is why errno is
    // cleared before the call.
    if (end == s || errno) return std::nullopt;
    while (*end == ' ' || *end == '\t') ++end;
    // Anything left after the blanks rejects the text, so "3 " is accepted while "3.5" and "3x"
    // are not.
    if (*end) return std::nullopt;
    return v;
}

// The module types AddRemote accepts as the owner of the selected output.
bool IsKnobType(const std::string& type) {
    for (const char* t : {"KNOB", "HFADER", "RFADER", "VFADER"})
        if (EqualsIgnoreCase(type, t)) return true;
    return false;
}

}  // namespace

const char* RemoteSourceText(int index) {
    return index >= 0 && index < kRemoteSourceCount ? kSources[index] : nullptr;
}

const char* MidiControllerName(int n) { return ControllerName(n); }

std::string ControllerText(int n) {
    std::string out = std::to_string(n) + ": ";
    if (n < 10) out += ' ';
    return out + ControllerName(n);
}

std::optional<RemoteVisibility> RemoteVisibilityFor(int s) {
    if (s < 0) return std::nullopt;
    RemoteVisibility v;
    v.channel = s >= kFirstMidiSource;
    // Only "MIDI double" (27) and "MIDI single" (28) use a controller number from the list.
    v.controller = s == 27 || s == 28;
    return v;
}

// The channel must stay below 256 or it would spill into the source. Source 13 with channel 2
// gives 3330, which DecodeSpec1 splits back into 13 and 2.
int EncodeSpec1(int source, int channel) { return source * 256 + channel; }
Spec1 DecodeSpec1(int value) { return Spec1{(value >> 8) & 0xFF, value & 0xFF}; }
int EncodeSpec2(int controller) { return controller * 256; }
// The division drops the low byte: both 1792 and 1800 give controller 7.
int DecodeSpec2(int value) { return value / 256; }

std::string FormatRange(float scale) {
    // The fewest digits (at most 8) that read back as the same 32-bit
    // value: a typed 0.3 stays "0.3" rather than showing the float's
    // rounding noise as 0.30000001.
    char buf[40];
    // Whole-number digits are never cut into exponent notation while 8
    // digits can hold them (10 is "10", not "1e+01").
    int first = 1;
    const double mag = std::fabs(double(scale));
    // Counts the digits before the decimal point: 440 has a log10 of about 2.64, so the search
    // starts at 3 digits. The finite check keeps infinity out of the conversion to int, which
    // would be undefined.
    if (mag >= 1.0 && std::isfinite(mag)) first = std::min(8, int(std::floor(std::log10(mag))) + 1);
    for (int digits = first; digits <= 8; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(scale));
        // Stops at the first text that reads back exactly: 12.5 starts at 2 digits, fails as "12"
        // and ends as "12.5". If none matches, the 8-digit text is returned.
        if (std::strtof(buf, nullptr) == scale) break;
    }
    return buf;
}

// A field the module lacks leaves its default in the result.
RemoteSettings ReadRemoteSettings(const Module& m) {
    RemoteSettings s;
    if (const ModuleField* f = Field(m, kRangeField)) s.scale = float(ReadReal(f->value()));
    if (const ModuleField* f = Field(m, kSpec1Field)) {
        const Spec1 d = DecodeSpec1(int(ParseDecimal32(f->value())));
        s.channel = d.channel;
        // A source beyond the table becomes -1, which the dialog shows as no selection and
        // WriteRemoteSettings leaves unwritten.
        s.source = d.source < kRemoteSourceCount ? d.source : -1;
    }
    if (const ModuleField* f = Field(m, kSpec2Field)) {
        const int c = DecodeSpec2(int(ParseDecimal32(f->value())));
        s.controller = c >= 0 && c < kControllerCount ? c : -1;
    }
    if (const ModuleField* f = Field(m, kCtrlInField)) s.canAuto = f->source() != nullptr;
    return s;
}

// Follows the connection from "ctrl in" back to the output that feeds it and measures that
// output's limits: -1 and 1 give a scale of 2. Without a connection there is nothing to measure.
std::optional<float> AutoScale(const Module& m) {
    const ModuleField* in = Field(m, kCtrlInField);
    const ModuleField* out = in ? in->source() : nullptr;
    if (!out) return std::nullopt;
    const std::string lo = FieldAttributeValue(*out, AttributeCode::MINIMUM);
    const std::string hi = FieldAttributeValue(*out, AttributeCode::MAXIMUM);
    if (lo.empty() && hi.empty()) return std::nullopt;
    return float(ReadReal(hi) - ReadReal(lo));
}

std::optional<float> ParseScale(const std::string& text) {
    // The whole text is checked here, so strtod below needs no end pointer.
    if (!IsNumberText(text)) return std::nullopt;
    const double v = std::strtod(text.c_str(), nullptr);
    // "range" holds a 32-bit value: a larger number would be stored as inf.
    if (std::fabs(v) > double(FLT_MAX)) return std::nullopt;
    return float(v);
}

// Returns the text of the first failure, or nothing when both entries are valid. The scale is
// checked first, so its message wins when both are wrong.
std::optional<std::string> CheckRemoteEntry(const std::string& scale, const std::string& channel) {
    if (!ParseScale(scale)) return std::string("Please enter a number.");
    const std::optional<long> c = ParseInteger(channel);
    if (!c || *c < 0 || *c > 15) return std::string("Please enter an integer between 0 and 15.");
    return std::nullopt;
}

// A negative source or controller means nothing is selected, and the stored text is then kept. For
// spec1 this also leaves the channel unwritten, because both share one number.
void WriteRemoteSettings(Module& m, const RemoteSettings& s) {
    if (ModuleField* f = Field(m, kRangeField)) f->ChangeText(FormatRange(s.scale));
    if (ModuleField* f = Field(m, kSpec1Field); f && s.source >= 0)
        f->ChangeText(std::to_string(EncodeSpec1(s.source, s.channel)));
    if (ModuleField* f = Field(m, kSpec2Field); f && s.controller >= 0)
        f->ChangeText(std::to_string(EncodeSpec2(s.controller)));
}

// Tests only the type of the selected field. Whether the module is a knob is checked in AddRemote,
// which shows a box if it is not.
bool CanAddRemote(const EditContext& ctx) {
    const ModuleField* f = ctx.selection.SelectedField();
    return f && f->Type() == FieldType::CONTROL;
}

bool CanEditRemote(const EditContext& ctx) {
    const Module* m = ctx.selection.First();
    return m && EqualsIgnoreCase(m->TypeName(), kExtControlOperator);
}

// Checks the selection, makes the module, inserts it ahead of the tail, connects it, and finally
// selects it and runs the dialog. A return before the commit leaves the group uncommitted.
Module* AddRemote(EditContext& ctx, const std::function<bool(Module&)>& dialog) {
    HistoryScope scope(ctx.history());
    // Read before anything changes, because SelectModule below replaces the selection while the
    // output is still needed for the connection.
    ModuleField* out = ctx.selection.SelectedField();
    Module* knob = ctx.selection.First();
    if (!out || !knob || !IsKnobType(knob->TypeName())) {
        messageBox(kNotAKnobText, kAddRemoteCaption, BoxIcon::Warning, BoxButtons::Ok);
        return nullptr;
    }
    std::unique_ptr<Module> made;
    {
        SuppressUndo quiet;  // the group below records the insertion
        made = NewModule(kExtControlOperator, kExtControlInstance, ctx.db);
    }
    if (!made) return nullptr;
    NdrFile& p = ctx.program();
    ScopedUndoGroup group(kAddRemoteGroup);
    p.MakeNameUnique(*made, 0);
    // Taken while made still owns the module, since AddModule receives the unique_ptr by reference
    // and can empty it.
    Module* m = made.get();
    Module* at = p.m_Tail ? nullptr : p.Last();
    if (p.m_Tail) {
        const int pos = p.IndexOf(p.m_Tail);
        // The new module goes after the one just before the tail: with the tail at index 5, that
        // is module 4. A tail at index 0 leaves no such place, and the command ends with nullptr.
        at = pos > 0 ? p.At(size_t(pos - 1)) : nullptr;
    }
    if (!at || !p.AddModule(made, at, true)) return nullptr;
    // The connection is made once the module is in the program, with "ctrl in" taking the selected
    // output as its source.
    if (ModuleField* in = Field(*m, kCtrlInField)) SetSource(*in, out, true, p);
    p.DisconnectFrom(nullptr, false);
    ctx.selection.SelectModule(m, 0);
    // Runs while the group is open, so the settings it writes belong to the same undo step as the
    // insertion. Its result is not used: the module stays even if the dialog returns false.
    if (dialog) dialog(*m);
    // A module was added: the document has changed.
    group.commit();
    return m;
}

}  // namespace morvelin
