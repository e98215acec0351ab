// Where the module database file lives, and loading it when a program
// document needs it.
#pragma once

#include <string>

namespace morvelin {

class NdrDbase;

inline constexpr const char* kNoDatabaseText = "Use MIDI/GETDBASE to download from the Vortan";
inline constexpr const char* kNoDatabaseCaption = "No Module Database Loaded";

// Base names of the stored database for the current and the older head.
inline constexpr const char* kDatabaseBaseName = "ndrdbase";
inline constexpr const char* kOldHeadDatabaseBaseName = "ndrdbvtn";
inline constexpr const char* kDatabaseExtension = ".SBS";

struct DatabaseFile {
    std::string path;
    // The path is the default one in the program folder (compared ignoring
    // letter case, as the path is shown to the user that way).
    bool isDefault = false;
};

// The database file: [Filenames] "Module Dbase", by default
// ProgramFolder()/ndrdbase.SBS, or ndrdbvtn.SBS for the older head.
// `oldHead` -1 reads [Quentara] OldHead; any other value is used in its
// place. A "Module Dbase" key present with the empty value means the
// default.
DatabaseFile DatabaseFileName(int oldHead = -1);

// Makes sure `db` holds a module database before a program document is
// created or opened. True at once when it holds an operator. Otherwise it
// loads the file DatabaseFileName() names, with the channel limit
// [Mode] maxChannels, under the wait cursor, and adds the pass-through
// operators "A_TO_A" and "C_TO_C" when they are missing. A load that
// fails, or that yields no operator, leaves `db` empty (nothing half
// read stays behind) and, with `showMessage`, shows the warning box
// kNoDatabaseText / kNoDatabaseCaption.
bool EnsureDatabase(NdrDbase& db, bool showMessage);

}  // namespace morvelin
