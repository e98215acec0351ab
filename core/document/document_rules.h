// The rules of a program document that need no window: titles and the
// marking of unsaved changes, the backup name, the writable test, the
// save decision and the recent-file list.
#pragma once

#include <string>
#include <vector>

#include "core/settings/setting_names.h"

namespace morvelin {

// Path names of documents that have no file of their own.
inline constexpr const char* kUntitledProgramPath = "untitled.ndx";
inline constexpr const char* kReceivedProgramPath = "untitled.ndr";
// A program that came from the device with no window waiting for it: a
// document of its own, bound to no file.
inline constexpr const char* kArrivedProgramPath = "from the Vortan.ndr";
inline constexpr const char* kSuperModulePath = " SUPERMOD";
inline constexpr const char* kNewProgramTitle = "Empty";

inline constexpr const char* kCannotOpenCaption = "Cannot open file";
inline constexpr const char* kCannotWriteCaption = "Cannot write to file";

// The upper-cased file part of a path (the text after the last
// separator).
std::string DocumentTitle(const std::string& path);

// The backup of `path`: in the same folder, the file part cut at its first
// "." (the whole file part when it has none), then ".bak". When that would
// name the file itself (a file called X.bak), ".bak" is appended to the
// whole path instead, so making the backup never deletes the file.
std::string BackupFileName(const std::string& path);

// A file that does not exist counts as writable; an existing one is
// writable when MayWriteFile says so: a plain file with a write
// permission this user has (none for anyone is read-only, also for root)
// in a folder that takes the replacing file.
bool IsWritable(const std::string& path);

// Moves an existing file at `path` to its backup name (deleting an older
// backup file first). True when there was nothing to back up or the move
// worked; false when an older backup could not be deleted, when something
// other than a file holds the backup name, or when the move failed.
bool MakeBackup(const std::string& path);

// Whether Save may write to `path` without asking for a name: it must be a
// real file path (not one of the names above, not relative) and writable.
bool CanSaveInPlace(const std::string& path);

// Why the existing file at `path` may not be written ("the file is
// read-only", ...), or "" when it may, when it does not exist, and for the
// names above that stand for no file.
std::string WhyNotWritable(const std::string& path);
// The sentence Save shows for such a file before it asks for another name.
std::string NotWritableSaveText(const std::string& path, const std::string& reason);
// After the title of a window whose file may not be written.
inline constexpr const char* kReadOnlyMark = " [read-only]";

// Title, path name and modified flag of a document, with the marks that
// show unsaved changes: the title ends in "*" and the path name begins
// with "~" while the document is modified.
class DocumentState {
public:
    const std::string& PathName() const { return m_Path; }
    const std::string& Title() const { return m_Title; }
    bool IsModified() const { return m_Modified; }

    // Sets the path name and resets the title to its file part.
    void SetPathName(const std::string& path);
    void SetTitle(const std::string& title) { m_Title = title; }

    // Set modified (flag): marks or unmarks title and path name. Unmarking
    // takes off the title's trailing "*" (and nothing else, should the
    // title have been set anew meanwhile).
    void SetModifiedFlag(bool flag);
    // Path marking for `flag`: adds or removes the leading "~". The title
    // keeps its text, so a document that stays modified through a
    // cancelled Save As still shows its "*".
    void MarkPath(bool flag);
    // The path name without its mark.
    std::string UnmarkedPath() const;

private:
    std::string m_Path;
    std::string m_Title;
    bool m_Modified = false;
};

// The recent-file list in memory, most recent first, at most four paths.
// Adding puts the path first (an equal entry moves up), then every entry
// among the first three that contains "SUPERMOD" is removed, the later
// ones moving up.
void AddToRecentFiles(std::vector<std::string>& list, const std::string& path);
inline constexpr int kRecentFileCount = 4;

// Start-up clean-up of the stored list: every [Recent File List] key
// File1 .. File7 whose value contains "SUPERMOD" or "UNTITLED.TXT"
// (letter case kept) is set to the empty text.
void CleanRecentFileSettings();

}  // namespace morvelin
