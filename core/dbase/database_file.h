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
    // The path is a default one (compared ignoring letter case, as the
    // path is shown to the user that way): the file in the user's data
    // folder or the shipped one.
    bool isDefault = false;
};

// The database file: [Filenames] "Module Dbase", by default ndrdbase.SBS,
// or ndrdbvtn.SBS for the older head, in the data folders
// (CurrentDataFolders): the user's uploaded one once it exists, the
// shipped one otherwise (one folder in a build tree). `oldHead` -1 reads
// [Quentara] OldHead; any other value is used in its place. A "Module
// Dbase" key present with the empty value means the default.
DatabaseFile DatabaseFileName(int oldHead = -1);

// Where Get Dbase stores the database the device sends: the file
// [Filenames] "Module Dbase" names when it is not a default one, otherwise
// the file in the user's data folder, which from then on is read before
// the shipped one.
std::string DatabaseUploadPath(int oldHead = -1);

// The backup of the database an upload replaces, beside `uploadPath`:
// "ndrdbase.SBS" keeps the previous one as "ndrdbase-previous.SBS". One
// backup is kept: the next upload replaces it.
std::string DatabaseBackupPath(const std::string& uploadPath);

// Before an upload replaces the database: the file in use (`inUse`) is
// copied to DatabaseBackupPath(`uploadPath`), replacing an older backup.
// `kept` is the backup's path, empty when there was no file to keep; false
// with `reason` when the copy could not be made (the caller then leaves
// the old file alone).
struct DatabaseBackup {
    bool ok = true;
    std::string kept;
    std::string reason;
};
DatabaseBackup KeepDatabaseBackup(const std::string& inUse, const std::string& uploadPath);

// The Upload Complete box's detail line for a backup.
std::string DatabaseBackupDetail(const DatabaseBackup& backup);

// The lines --help of the editor and of morvelin-cli print: where the
// settings, the shipped data and the user's files are for this copy.
std::string DataLocationsText();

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
