/*
 * Keeps the user's choices in two places with different lifetimes. Check box values are copied
 * from settings into m_Options by the constructor, change only there, and go back to settings in
 * Ok(). Colours pass straight through to the shared drawing colour table, while m_Swatches keeps
 * the first and latest value of each swatch made, so that the destructor can tell which ones to
 * store.
 */
#include "core/prefs/user_setup.h"

#include <algorithm>
#include <cctype>

#include "core/dbase/database_file.h"
#include "core/program/caption_box.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"

namespace morvelin {

namespace {

// clang-format off
constexpr std::array<UserOptionDef, kUserOptionCount> kOptions = {{
    {"3D Dialogs",              1117, kModeSection,     kUse3DKey,          true},
    {"local Vortan error msgs", 1119, kQuentaraSection, kErrorsOnScreenKey, false},
    {"2 channel only",          1131, kQuentaraSection, kOldHeadKey,        true},
    {"System Window Colour",    1132, kDisplaySection,  kSysBackColourKey,  true},
}};
// clang-format on

bool inTable(int index) { return index >= 0 && index < kDrawColourCount; }

}  // namespace

// The enum value is the row number, so the rows of kOptions must stay in the order of UserOption.
const UserOptionDef& UserOptionDefinition(UserOption option) { return kOptions[int(option)]; }

std::string DatabaseLine(bool oldHead) {
    const DatabaseFile file = DatabaseFileName(oldHead ? 1 : 0);
    std::string text = file.path;
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!file.isDefault) text += " *";
    return text;
}

UserSetup::UserSetup() {
    for (int i = 0; i < kUserOptionCount; ++i)
        m_Options[i] = ReadIntSetting(kOptions[i].section, kOptions[i].key, 0) != 0;
    DrawColour(0);  // loads the table when it has not been loaded yet
}

UserSetup::~UserSetup() {
    for (int i = 0; i < kDrawColourCount; ++i) {
        const Swatch& s = m_Swatches[i];
        // An entry whose swatch was never made has no starting value to compare with, and a colour
        // changed back to its start is not written.
        if (s.made && s.colour != s.original)
            WriteTextSetting(kColoursSection, DrawColourDefinition(i).key,
                             std::to_string(s.colour));
    }
}

void UserSetup::SetOption(UserOption option, bool on) {
    m_Options[int(option)] = on;
    if (kOptions[int(option)].needsRestart) m_RestartNeeded = true;
}

uint32_t UserSetup::MakeSwatch(int index) {
    if (!inTable(index)) return 0;
    const uint32_t colour = StoredDrawColour(index);
    SetDrawColour(index, colour);
    m_Swatches[index] = {true, colour, colour};
    return colour;
}

void UserSetup::ChooseColour(int index, uint32_t colour) {
    if (!inTable(index)) return;
    // Only the low 24 bits are kept, so 0xFF102030 is held and stored as 0x102030.
    colour &= 0xFFFFFF;
    m_Swatches[index].colour = colour;
    SetDrawColour(index, colour);
}

uint32_t UserSetup::SwatchColour(int index) const {
    return inTable(index) ? m_Swatches[index].colour : 0;
}

void UserSetup::Ok() {
    if (m_RestartNeeded) CaptionBox(kRestartNeededCaption, kRestartNeededText);
    for (int i = 0; i < kUserOptionCount; ++i)
        WriteIntSetting(kOptions[i].section, kOptions[i].key, m_Options[i] ? 1 : 0);
}

}  // namespace morvelin
