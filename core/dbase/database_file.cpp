#include "core/dbase/database_file.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/dbase/ndr_dbase.h"
#include "core/io/program_folder.h"
#include "core/io/regular_file.h"
#include "core/io/safe_write.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "core/ui/ui.h"

namespace morvelin {

namespace {

// The largest database file a backup copies (the loader reads no larger).
constexpr std::uint64_t kMaxBackupBytes = 64ull * 1024 * 1024;

struct DatabaseDefaults {
    std::string read;    // the default file read
    std::string upload;  // the default file an upload writes
    std::string shipped;
};

DatabaseDefaults defaultsFor(int& oldHead) {
    if (oldHead == -1) oldHead = ReadIntSetting(kQuentaraSection, kOldHeadKey, 0);
    const std::string fileName =
        std::string(oldHead != 0 ? kOldHeadDatabaseBaseName : kDatabaseBaseName) +
        kDatabaseExtension;
    const DataFolders folders = CurrentDataFolders();
    DatabaseDefaults d;
    d.upload = JoinPath(folders.user, fileName);
    d.shipped = JoinPath(folders.shipped, fileName);
    std::error_code ec;
    d.read = std::filesystem::exists(d.upload, ec) ? d.upload : d.shipped;
    return d;
}

bool isDefault(const std::string& path, const DatabaseDefaults& d) {
    return EqualsIgnoreCase(path, d.read) || EqualsIgnoreCase(path, d.upload) ||
           EqualsIgnoreCase(path, d.shipped);
}

}  // namespace

DatabaseFile DatabaseFileName(int oldHead) {
    const DatabaseDefaults d = defaultsFor(oldHead);
    DatabaseFile file;
    file.path = ReadTextSetting(kFilenamesSection, kModuleDbaseKey, d.read);
    file.isDefault = file.path.empty() || isDefault(file.path, d);
    // A setting that names the shipped file follows the rule too: the
    // user's upload is read once it exists.
    if (file.path.empty() ||
        (!EqualsIgnoreCase(file.path, d.upload) && EqualsIgnoreCase(file.path, d.shipped)))
        file.path = d.read;
    return file;
}

std::string DatabaseUploadPath(int oldHead) {
    const DatabaseDefaults d = defaultsFor(oldHead);
    const std::string set = ReadTextSetting(kFilenamesSection, kModuleDbaseKey, std::string());
    return set.empty() || isDefault(set, d) ? d.upload : set;
}

std::string DatabaseBackupPath(const std::string& uploadPath) {
    const std::filesystem::path p(uploadPath);
    std::string name = p.stem().string() + "-previous" + p.extension().string();
    return (p.parent_path() / name).string();
}

DatabaseBackup KeepDatabaseBackup(const std::string& inUse, const std::string& uploadPath) {
    DatabaseBackup b;
    if (inUse.empty()) return b;
    const FileRead old = ReadRegularFile(inUse, kMaxBackupBytes);
    if (old.missing) return b;
    const std::string backup = DatabaseBackupPath(uploadPath);
    if (!old.ok) {
        b.ok = false;
        b.reason = inUse + ": " + old.reason;
        return b;
    }
    std::string reason;
    if (!MakeFolder(std::filesystem::path(backup).parent_path().string(), &reason) ||
        !ReplaceFileSafely(backup, old.data, &reason)) {
        b.ok = false;
        b.reason = backup + ": " + reason;
        return b;
    }
    b.kept = backup;
    return b;
}

std::string DatabaseBackupDetail(const DatabaseBackup& backup) {
    if (!backup.ok)
        return "The previous database could not be kept (" + backup.reason +
               "); the file was left as it was and the new database is used until the "
               "program ends.";
    if (backup.kept.empty()) return std::string();
    return "The previous database is kept as " + backup.kept + ".";
}

bool EnsureDatabase(NdrDbase& db, bool showMessage) {
    if (db.OperatorCount() > 0) return true;
    bool loaded = false;
    std::string reason;
    {
        WaitCursor wait;
        // A negative channel count in the settings means nothing sensible:
        // it is taken as 0, "leave the database as it is".
        const int channels = std::max<int>(0, ReadIntSetting(kModeSection, kMaxChannelsKey, 0));
        loaded = db.LoadDatabase(DatabaseFileName(-1).path, channels) && db.OperatorCount() > 0;
        if (loaded) {
            db.AddNodeOperators();
            // Hook: the SuperModule library scan for the new database goes
            // here once the library is built.
        } else {
            reason = db.LastError();
            // A failed read keeps what it read before the failure; nothing
            // refers to those descriptions yet, and a half database must
            // not pass for a loaded one at the next call.
            db.ReplaceOperators({});
            db.SetPath(std::string());
        }
    }
    if (!loaded && showMessage)
        detailBox(kNoDatabaseText, kNoDatabaseCaption, reason, BoxIcon::Warning, BoxButtons::Ok);
    return loaded;
}

std::string DataLocationsText() {
    const DataFolders f = CurrentDataFolders();
    std::string s = "Files:\n";
    s += "  settings           " + SettingsPath() + "\n";
    if (f.buildTree) {
        s += "  data (build tree)  " + f.shipped +
             "\n"
             "                     (module database, demo programs, library)\n";
    } else {
        s += "  shipped data       " + f.shipped +
             "\n"
             "                     (module database, demo programs, demo library)\n";
        s += "  user data          " + f.user +
             "\n"
             "                     (SuperModule library, an uploaded module database\n"
             "                      and its backup, used before the shipped one)\n";
    }
    s += "  module database    " + DatabaseFileName(-1).path + "\n";
    s += "  recovery copies    " +
         JoinPath(XdgFolder("XDG_STATE_HOME", ".local/state"), "morvelin/recovery") + "\n";
    return s;
}

}  // namespace morvelin
