// The rules of the User Setup dialog: four options, the database line
// and the seven drawing colours.
//
// The four options are read when the dialog is made and written only on
// OK. "3D Dialogs", "2 channel only" and "System Window Colour" are read
// at start-up only, so clicking any of them (even back to its old state)
// asks for a restart on OK. "2 channel only" also chooses the database
// file, which the dialog shows at once. Colours take effect as soon as
// they are chosen and are stored when the dialog goes, OK or Cancel.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/prefs/colours.h"

namespace morvelin {

inline constexpr const char* kUserSetupCaption = "User Setup";
inline constexpr const char* kRestartNotice =
    "Some options require MORVELIN to be restarted to take effect.";
inline constexpr const char* kRestartNeededCaption = "Restart needed";
inline constexpr const char* kRestartNeededText =
    "Some changes will not take effect\nuntil MORVELIN is restarted";

enum class UserOption { Use3D, ErrorsOnScreen, OldHead, SysBackColour };
inline constexpr int kUserOptionCount = 4;

struct UserOptionDef {
    const char* label;    // the check box
    int controlId;        // the dialog's control number
    const char* section;  // settings section and key
    const char* key;
    bool needsRestart;  // read at start-up only
};
const UserOptionDef& UserOptionDefinition(UserOption option);

// The Database line for a "2 channel only" value: the database path in
// lower case, followed by " *" when it is not the default path.
std::string DatabaseLine(bool oldHead);

class UserSetup {
public:
    // Reads the four options (0 when missing) and loads the colour table.
    UserSetup();
    // Stores every colour that differs from the value read when its
    // swatch was made.
    ~UserSetup();
    UserSetup(const UserSetup&) = delete;
    UserSetup& operator=(const UserSetup&) = delete;

    bool Option(UserOption option) const { return m_Options[int(option)]; }
    // A click on a check box.
    void SetOption(UserOption option, bool on);
    bool RestartNeeded() const { return m_RestartNeeded; }
    std::string DatabaseText() const { return DatabaseLine(Option(UserOption::OldHead)); }

    // A swatch is made for entry `index`: its colour is read again from
    // [Colours] into the shared table and remembered as the swatch's
    // starting value. Returns the colour.
    uint32_t MakeSwatch(int index);
    // The user chose a colour for entry `index`: the shared table takes it
    // at once.
    void ChooseColour(int index, uint32_t colour);
    uint32_t SwatchColour(int index) const;

    // OK: the restart box when needed, then the four options are written.
    void Ok();

private:
    std::array<bool, kUserOptionCount> m_Options{};
    bool m_RestartNeeded = false;
    struct Swatch {
        bool made = false;
        uint32_t original = 0;
        uint32_t colour = 0;
    };
    std::array<Swatch, kDrawColourCount> m_Swatches{};
};

}  // namespace morvelin
