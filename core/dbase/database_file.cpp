#include "core/dbase/database_file.h"

#include <algorithm>

#include "core/dbase/ndr_dbase.h"
#include "core/io/program_folder.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "core/ui/ui.h"

namespace morvelin {

DatabaseFile DatabaseFileName(int oldHead) {
    if (oldHead == -1) oldHead = ReadIntSetting(kQuentaraSection, kOldHeadKey, 0);
    const std::string fileName =
        std::string(oldHead != 0 ? kOldHeadDatabaseBaseName : kDatabaseBaseName) +
        kDatabaseExtension;
    const std::string defaultPath = JoinPath(ProgramFolder(), fileName);
    DatabaseFile file;
    file.path = ReadTextSetting(kFilenamesSection, kModuleDbaseKey, defaultPath);
    if (file.path.empty()) file.path = defaultPath;
    file.isDefault = EqualsIgnoreCase(file.path, defaultPath);
    return file;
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

}  // namespace morvelin
