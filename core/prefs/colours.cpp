/*
 * Holds one table of drawing colours for the whole process, filled from the settings on first use
 * and answered from memory after that. Each entry has a mark telling whether its value is the
 * user's, and only unmarked entries follow a switch between the light and dark looks. Changes stay
 * in memory until SaveDrawColours writes them, and ResetDrawColours makes the next use read the
 * settings again. The view inks are a separate fixed table, picked by ink and look and not stored.
 */
#include "core/prefs/colours.h"

#include <array>
#include <cctype>
#include <string>

#include "core/settings/settings.h"

namespace morvelin {

namespace {

// clang-format off
constexpr std::array<DrawColourDef, kDrawColourCount> kDefs = {{
    {"signal", Rgb(0, 128, 0), "Audio", 1136},
    {"control", Rgb(0, 0, 255), "Control", 1137},
    {"misc", Rgb(255, 0, 255), "Userobj", 1138},
    {"selection", Rgb(255, 0, 0), "Selected", 1139},
    {"supermod", Rgb(255, 0, 255), "Supermod", 1140},
    {"unconnect", Rgb(0, 128, 0), "Unconnected", 1143},
    {"bad signal", Rgb(128, 32, 32), "Bad Signal", 1144},
}};

// The dark look's counterparts, entry by entry: the same hues, light
// enough to read on the dark background.
constexpr std::array<uint32_t, kDrawColourCount> kDarkDefaults = {{
    Rgb(96, 200, 96),    // signal
    Rgb(150, 190, 255),  // control: a light blue, clear on near black
    Rgb(240, 120, 240),  // misc
    Rgb(255, 96, 96),    // selection
    Rgb(240, 120, 240),  // supermod
    Rgb(96, 200, 96),    // unconnect
    Rgb(230, 120, 110),  // bad signal
}};

struct InkPair {
    uint32_t light;
    uint32_t dark;
};
// Looked up by position, so the rows must stay in the order of ViewInk. A row left out at the end
// would still compile and give black in both looks.
constexpr std::array<InkPair, int(ViewInk::Count)> kInks = {{
    {Rgb(255, 255, 255),      Rgb(30, 31, 34)},     // Background
    {kDefaultTextColour,      Rgb(222, 222, 222)},  // Text
    {kLineNumberColour,       Rgb(160, 160, 160)},  // LineNumber
    {kDimFieldColour,         Rgb(112, 112, 112)},  // DimField
    {kHiddenFieldBackground,  Rgb(66, 66, 70)},     // HiddenFieldBack
    {Rgb(255, 228, 225),      Rgb(96, 44, 44)},     // SelectionBand
    {Rgb(255, 255, 255),      Rgb(46, 47, 52)},     // BoxFill
    {Rgb(0, 0, 0),            Rgb(200, 200, 200)},  // BoxOutline
    {Rgb(90, 90, 90),         Rgb(170, 170, 170)},  // DragLine
    {Rgb(224, 224, 224),      Rgb(58, 58, 62)},     // GridFixedBack
    {Rgb(128, 128, 128),      Rgb(150, 150, 150)},  // GridFixedText
    {Rgb(128, 128, 128),      Rgb(90, 90, 96)},     // GridFixedLine
    {Rgb(0, 0, 0),            Rgb(110, 110, 116)},  // GridCellLine
    {Rgb(0, 0, 255),          Rgb(120, 170, 255)},  // GridSelectedText
    {Rgb(192, 0, 0),          Rgb(255, 120, 120)},  // SpecSelectedText
    {Rgb(192, 192, 192),      Rgb(52, 53, 58)},     // EditorBack
    {Rgb(0, 0, 0),            Rgb(200, 200, 200)},  // EditorInk
    {Rgb(0, 0, 255),          Rgb(110, 160, 255)},  // EditorWave
    {Rgb(192, 192, 192),      Rgb(90, 90, 96)},     // EditorHandle
    {Rgb(140, 140, 140),      Rgb(140, 140, 140)},  // OutsideField
}};
// clang-format on

// Read in place of a missing [Colours] key; no stored colour looks so.
constexpr const char* kNotStored = "\x01";

// `dark` does not depend on `loaded`: the look may be set before the colours are read, and it
// outlasts ResetDrawColours.
struct Table {
    bool loaded = false;
    bool dark = false;
    std::array<uint32_t, kDrawColourCount> colours{};
    std::array<bool, kDrawColourCount> setByUser{};
};

Table& table() {
    // Built at the first call, so it is ready even for code that runs before main.
    static Table t;
    return t;
}

// The stored text as a decimal number: its leading digits are read, a
// text without any reads as 0. Only the three colour bytes are kept.
uint32_t parseColour(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    uint64_t v = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        v = v * 10 + static_cast<unsigned>(text[i] - '0');
        // Held at the 32-bit limit after every digit, so that a long run of digits cannot overflow
        // `v`. "99999999999" therefore ends as 0xFFFFFF, white, while "32768" gives Rgb(0, 128,
        // 0).
        if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
    }
    return static_cast<uint32_t>(v) & 0xFFFFFF;
}

bool inTable(int index) { return index >= 0 && index < kDrawColourCount; }

// The [Colours] text of entry `index`, or kNotStored.
std::string storedText(int index) {
    return ReadTextSetting(kColoursSection, kDefs[index].key, kNotStored);
}

void load() {
    Table& t = table();
    if (t.loaded) return;
    for (int i = 0; i < kDrawColourCount; ++i) {
        const std::string text = storedText(i);
        // The presence of the key decides, not its value: a stored colour equal to the default
        // still counts as the user's and stays put when the look changes.
        t.setByUser[i] = text != kNotStored;
        t.colours[i] = t.setByUser[i] ? parseColour(text) : DefaultDrawColour(i, t.dark);
    }
    t.loaded = true;
}

// `word` must be in lower case, as only `text` is folded. The last test refuses a longer text:
// "darker" matches all four letters of "dark" but has six.
bool lowerEquals(const std::string& text, const char* word) {
    size_t n = 0;
    for (; word[n]; ++n)
        if (n >= text.size() || std::tolower(static_cast<unsigned char>(text[n])) != word[n])
            return false;
    return n == text.size();
}

}  // namespace

unsigned Brightness(uint32_t c) {
    // The usual weights of the three primaries for the eye, in thousandths.
    return (299 * RedOf(c) + 587 * GreenOf(c) + 114 * BlueOf(c) + 500) / 1000;
}

bool IsDarkPalette(uint32_t window, uint32_t windowText) {
    return Brightness(window) < Brightness(windowText);
}

// Takes a null pointer as no choice, so the result of getenv can be passed straight in.
LookChoice ParseLookChoice(const char* text) {
    if (!text) return LookChoice::Desktop;
    std::string t(text);
    const size_t first = t.find_first_not_of(" \t");
    if (first == std::string::npos) return LookChoice::Desktop;
    t = t.substr(first, t.find_last_not_of(" \t") - first + 1);
    if (lowerEquals(t, "dark")) return LookChoice::Dark;
    if (lowerEquals(t, "light")) return LookChoice::Light;
    return LookChoice::Desktop;
}

void SetDarkLook(bool dark) {
    Table& t = table();
    if (t.dark == dark) return;
    t.dark = dark;
    // Before the first load there is nothing to move; load() will pick the defaults of the look
    // recorded here.
    if (!t.loaded) return;
    for (int i = 0; i < kDrawColourCount; ++i)
        if (!t.setByUser[i]) t.colours[i] = DefaultDrawColour(i, dark);
}

bool DarkLook() { return table().dark; }

// Falls back to entry 0 so that the returned reference is valid for any index.
const DrawColourDef& DrawColourDefinition(int index) { return kDefs[inTable(index) ? index : 0]; }

uint32_t DefaultDrawColour(int index, bool dark) {
    if (!inTable(index)) return 0;
    return dark ? kDarkDefaults[index] : kDefs[index].defaultColour;
}

bool DrawColourSetByUser(int index) {
    if (!inTable(index)) return false;
    load();
    return table().setByUser[index];
}

uint32_t DrawColour(int index) {
    if (!inTable(index)) return 0;
    load();
    return table().colours[index];
}

void SetDrawColour(int index, uint32_t colour) {
    if (!inTable(index)) return;
    load();
    Table& t = table();
    t.colours[index] = colour & 0xFFFFFF;
    // The mark is set here but not cleared. An unmarked entry given its own default keeps
    // following the look, while a marked one stays the user's even when the default is chosen
    // again.
    if (t.colours[index] != DefaultDrawColour(index, t.dark)) t.setByUser[index] = true;
}

void SaveDrawColours() {
    // Without this, a save before any colour was asked for would write the zeros of the unfilled
    // table over the stored colours.
    load();
    for (int i = 0; i < kDrawColourCount; ++i)
        WriteTextSetting(kColoursSection, kDefs[i].key, std::to_string(table().colours[i]));
}

// Goes past the table, so a change made with SetDrawColour and not yet saved does not show here.
uint32_t StoredDrawColour(int index) {
    if (!inTable(index)) return 0;
    const std::string text = storedText(index);
    return text == kNotStored ? DefaultDrawColour(index, DarkLook()) : parseColour(text);
}

// Drops unsaved changes as well, since the next load() overwrites both the colours and the marks.
void ResetDrawColours() { table().loaded = false; }

uint32_t ViewInkColour(ViewInk ink, bool dark) {
    const int i = int(ink);
    // Also turns away ViewInk::Count itself, which is one past the last row.
    if (i < 0 || i >= int(ViewInk::Count)) return 0;
    return dark ? kInks[i].dark : kInks[i].light;
}

uint32_t ViewBackgroundColour(bool sysBackColour, uint32_t systemWindow, bool dark) {
    return sysBackColour ? systemWindow & 0xFFFFFF : ViewInkColour(ViewInk::Background, dark);
}

}  // namespace morvelin
