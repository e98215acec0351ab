#include "core/prefs/colours.h"

#include <array>
#include <cctype>
#include <string>

#include "core/settings/settings.h"

namespace morvelin {

namespace {

constexpr std::array<DrawColourDef, kDrawColourCount> kDefs = {{
    {"signal", Rgb(0, 128, 0), "Audio", 1136},
    {"control", Rgb(0, 0, 255), "Control", 1137},
    {"misc", Rgb(255, 0, 255), "Userobj", 1138},
    {"selection", Rgb(255, 0, 0), "Selected", 1139},
    {"supermod", Rgb(255, 0, 255), "Supermod", 1140},
    {"unconnect", Rgb(0, 128, 0), "Unconnected", 1143},
    {"bad signal", Rgb(128, 32, 32), "Bad Signal", 1144},
}};

struct Table {
    bool loaded = false;
    std::array<uint32_t, kDrawColourCount> colours{};
};

Table& table() {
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
        if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
    }
    return static_cast<uint32_t>(v) & 0xFFFFFF;
}

void load() {
    Table& t = table();
    if (t.loaded) return;
    for (int i = 0; i < kDrawColourCount; ++i) t.colours[i] = StoredDrawColour(i);
    t.loaded = true;
}

bool inTable(int index) { return index >= 0 && index < kDrawColourCount; }

}  // namespace

const DrawColourDef& DrawColourDefinition(int index) { return kDefs[inTable(index) ? index : 0]; }

uint32_t DrawColour(int index) {
    if (!inTable(index)) return 0;
    load();
    return table().colours[index];
}

void SetDrawColour(int index, uint32_t colour) {
    if (!inTable(index)) return;
    load();
    table().colours[index] = colour & 0xFFFFFF;
}

void SaveDrawColours() {
    load();
    for (int i = 0; i < kDrawColourCount; ++i)
        WriteTextSetting(kColoursSection, kDefs[i].key, std::to_string(table().colours[i]));
}

uint32_t StoredDrawColour(int index) {
    if (!inTable(index)) return 0;
    return parseColour(ReadTextSetting(kColoursSection, kDefs[index].key,
                                       std::to_string(kDefs[index].defaultColour)));
}

void ResetDrawColours() { table().loaded = false; }

}  // namespace morvelin
