#include "core/document/document_io.h"

#include <sys/stat.h>

#include <cctype>
#include <functional>

#include "core/document/document_rules.h"
#include "core/io/regular_file.h"
#include "core/io/safe_write.h"
#include "core/layout/module_layout.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/ndr_file.h"
#include "core/ui/ui.h"
#include "core/undo/undo.h"

namespace morvelin {

namespace {
bool isSuperModulePath(const std::string& path) {
    const std::string ref = kSuperModulePath;
    if (path.size() != ref.size()) return false;
    for (size_t i = 0; i < ref.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(path[i])) != ref[i]) return false;
    return true;
}
}  // namespace

bool OpenProgramFile(NdrFile& program, const std::string& path) {
    SuppressUndo quiet;
    if (isSuperModulePath(path)) return true;
    std::string reason;
    ReadNotes notes;
    const bool ok = ReadProgramFile(path, program.database(), false, program, &reason, &notes);
    ShowReadNotes(notes);
    if (!ok) {
        // A note of the reader has said why: one box, not two.
        if (notes.empty())
            detailBox(path, kCannotOpenCaption, reason, BoxIcon::Error, BoxButtons::Ok);
        return false;
    }
    // Temporary files left by saves of this file that were interrupted.
    RemoveStaleTemporaries(path);
    // A program written without places (by a script, or by a tool that
    // keeps none) opens as a graphic whenever programs open as one, even
    // after "as Nodrel" was chosen for another: its view lays it out by
    // re-Position. One with unresolved references stays in the text view,
    // which shows them.
    if (ResolveConnections(program, true) == 0 && HasNoPlaces(program) &&
        DefaultViewMode() == uint16_t(ViewMode::kGraphic))
        program.SetViewMode(ViewMode::kGraphic);
    return true;
}

bool LoadReceivedProgram(DocumentState& state, NdrFile& program, std::string_view text) {
    state.SetPathName(kReceivedProgramPath);
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    SuppressUndo quiet;
    program.Clear();
    ReadNotes notes;
    const int read = ReadProgramText(text, &program.database(), false, program, &notes);
    ShowReadNotes(notes);
    if (read <= 0) return false;
    ResolveConnections(program, true);
    return true;
}

bool SaveProgramFile(NdrFile& program, const std::string& path) {
    std::string reason;
    if (!MayWriteFile(path, &reason)) {
        detailBox(path, kCannotWriteCaption, reason, BoxIcon::Warning, BoxButtons::Ok);
        return false;
    }
    // Writing that failed without its own box (the disk is full, the
    // folder refused the new file): the system's reason.
    BoxCounter boxes;
    auto failed = [&] {
        if (boxes.count() == 0)
            detailBox(path, kCannotStoreProgramCaption,
                      reason.empty() ? std::string("The file could not be written") : reason,
                      BoxIcon::Warning, BoxButtons::Ok);
        return false;
    };
    // The bytes first: a program the chosen form cannot hold is refused
    // while the old file is still where it was, not moved to its backup.
    std::string data;
    if (!PrepareProgramFile(path, program, data, &reason)) return failed();
    if (!MakeBackup(path)) {
        // The old file stays where it is, untouched; nothing is written.
        messageBox(BackupFileName(path), kCannotBackupCaption, BoxIcon::Warning, BoxButtons::Ok);
        return false;
    }
    return ReplaceFileSafely(path, data, &reason) || failed();
}

namespace {
bool statOf(const std::string& path, DiskStamp& st) {
    struct stat sb {};
    if (::stat(path.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) return false;
    st.exists = true;
    st.size = uint64_t(sb.st_size);
    st.mtimeNs = int64_t(sb.st_mtim.tv_sec) * 1000000000 + sb.st_mtim.tv_nsec;
    return true;
}
}  // namespace

DiskStamp StampOnDisk(const std::string& path) {
    DiskStamp st;
    if (!statOf(path, st)) return DiskStamp{};
    const FileRead file = ReadRegularFile(path, kMaxProgramFileBytes);
    if (!file.ok) return DiskStamp{};
    st.hash = std::hash<std::string>{}(file.data);
    return st;
}

bool MayReplaceFileOnDisk(const std::string& path, const DiskStamp& known) {
    const DiskStamp now = StampOnDisk(path);
    if (now == known) return true;
    const std::string what = !now.exists ? "was removed or replaced by something that is no file"
                                         : "was changed by another program or editor";
    return messageBox(path + "\nThis file " + what +
                          " since it was opened or last saved here. Saving replaces it "
                          "with this program, and what was changed there is lost.\n\nReplace "
                          "it?",
                      kChangedOnDiskCaption, BoxIcon::Warning, BoxButtons::YesNo) == BoxAnswer::Yes;
}

}  // namespace morvelin
