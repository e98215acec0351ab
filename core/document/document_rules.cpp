/*
 * Applies the rules for saving a program document: where its backup goes, whether its path may be
 * written, how unsaved changes are marked, and which paths the recent list keeps. Saving in place
 * first sorts out the names that stand for no file, then asks MayWriteFile; the same order yields
 * the reason that NotWritableSaveText turns into a sentence. MakeBackup moves the file rather than
 * copying it, so the new contents must be ready before it is called.
 */
#include "core/document/document_rules.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/io/safe_write.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"

namespace fs = std::filesystem;

namespace morvelin {

namespace {
// Index where the file part begins: 0 without a slash, and the path's length when it ends in one,
// which makes the file part empty.
size_t filePartStart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
bool equalsIgnoreCase(const std::string& a, const std::string& b) { return upper(a) == upper(b); }
}  // namespace

std::string DocumentTitle(const std::string& path) {
    return upper(path.substr(filePartStart(path)));
}

std::string BackupFileName(const std::string& path) {
    const size_t start = filePartStart(path);
    // The search starts at the file part so that a dot in a folder name does not cut the path:
    // "/a.b/prog.v2.ndr" gives "/a.b/prog.bak".
    const size_t dot = path.find('.', start);
    std::string backup = (dot == std::string::npos ? path : path.substr(0, dot)) + ".bak";
    if (backup == path) backup = path + ".bak";
    return backup;
}

bool IsWritable(const std::string& path) {
    std::error_code ec;
    // The link itself is looked at, not its target, so a dangling link counts as existing and goes
    // on to MayWriteFile.
    if (!fs::exists(fs::symlink_status(path, ec)) || ec) return true;
    // One rule for every writer (see MayWriteFile).
    return MayWriteFile(path);
}

bool MakeBackup(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return true;
    const std::string backup = BackupFileName(path);
    // Only an older backup file is replaced: a folder (or anything else
    // that is no file) of that name is left alone and the backup fails.
    const fs::file_status old = fs::symlink_status(backup, ec);
    if (!ec && fs::exists(old)) {
        // A link under the backup name may go, since removing it leaves its target alone.
        if (!fs::is_regular_file(old) && !fs::is_symlink(old)) return false;
        if (!fs::remove(backup, ec) || ec) return false;
    }
    ec.clear();
    fs::rename(path, backup, ec);
    return !ec;
}

namespace {
// A path of a file of its own: not one of the names for documents without.
bool namesAFile(const std::string& path) {
    if (path.empty() || equalsIgnoreCase(path, kUntitledProgramPath) ||
        equalsIgnoreCase(path, kReceivedProgramPath) ||
        equalsIgnoreCase(path, kArrivedProgramPath) || equalsIgnoreCase(path, kSuperModulePath))
        return false;
    // A path still carrying the "~" mark is not absolute and fails here, so callers pass the
    // unmarked path.
    return fs::path(path).is_absolute();
}
}  // namespace

bool CanSaveInPlace(const std::string& path) { return namesAFile(path) && IsWritable(path); }

std::string WhyNotWritable(const std::string& path) {
    if (!namesAFile(path)) return std::string();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec)) || ec) return std::string();
    std::string reason;
    if (MayWriteFile(path, &reason)) return std::string();
    // An empty result means the file may be written, so a refusal without a reason still needs
    // some text.
    return reason.empty() ? std::string("it may not be written") : reason;
}

std::string NotWritableSaveText(const std::string& path, const std::string& reason) {
    // The reasons of MayWriteFile, worded to follow "because".
    std::string why = reason;
    // "the folder: X" becomes "its folder takes no new files (X)"; "the file is read-only" already
    // fits and stays as it is.
    const std::string folder = "the folder: ";
    if (why.rfind(folder, 0) == 0)
        why = "its folder takes no new files (" + why.substr(folder.size()) + ")";
    else if (why.rfind("the ", 0) != 0 && why.rfind("it ", 0) != 0)
        why = "of an error (" + why + ")";
    return "The program cannot be saved to \"" + path + "\" because " + why +
           ". Choose another name for it.";
}

// Both marks are dropped but m_Modified keeps its value; for a document still modified,
// MarkPath(true) puts the "~" back, while SetModifiedFlag(true) would return early.
void DocumentState::SetPathName(const std::string& path) {
    m_Path = path;
    m_Title = DocumentTitle(path);
}

void DocumentState::MarkPath(bool flag) {
    const bool marked = !m_Path.empty() && m_Path.front() == '~';
    if (marked && !flag)
        m_Path.erase(0, 1);
    else if (!marked && flag)
        m_Path.insert(m_Path.begin(), '~');
}

std::string DocumentState::UnmarkedPath() const {
    return !m_Path.empty() && m_Path.front() == '~' ? m_Path.substr(1) : m_Path;
}

void DocumentState::SetModifiedFlag(bool flag) {
    // Without this return, a second call with true would add another "*".
    if (flag == m_Modified) return;
    std::string title = m_Title;
    MarkPath(flag);
    if (flag)
        title += "*";
    else if (!title.empty() && title.back() == '*')
        title.pop_back();
    m_Title = title;
    m_Modified = flag;
}

void AddToRecentFiles(std::vector<std::string>& list, const std::string& path) {
    // The names of programs without a file of their own (new, received)
    // name no file to open again.
    if (path.empty() || path == kUntitledProgramPath || path == kReceivedProgramPath) return;
    std::erase(list, path);
    list.insert(list.begin(), path);
    // After an erase the index stays put, because the next entry has moved into that place and
    // must be tested too.
    for (size_t i = 0; i < list.size() && i < 3;) {
        if (list[i].find("SUPERMOD") != std::string::npos)
            list.erase(list.begin() + static_cast<long>(i));
        else
            ++i;
    }
    // Trimming comes last, so an entry past the fourth can still fill a place freed above.
    if (list.size() > static_cast<size_t>(kRecentFileCount)) list.resize(kRecentFileCount);
}

void CleanRecentFileSettings() {
    for (const char* search : {"SUPERMOD", "UNTITLED.TXT"}) {
        for (int i = 1; i <= 7; ++i) {
            const std::string key = kRecentFileKeyPrefix + std::to_string(i);
            const std::string value = ReadTextSetting(kRecentFileSection, key, "");
            // A missing key reads as empty, matches nothing and is not written.
            if (value.find(search) != std::string::npos)
                WriteTextSetting(kRecentFileSection, key, "");
        }
    }
}

}  // namespace morvelin
