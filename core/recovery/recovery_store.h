// Recovery copies of modified documents, so that a crash or a power cut
// never costs more than the autosave interval of work.
//
// Folder. $XDG_STATE_HOME/morvelin/recovery/ (~/.local/state/... when
// XDG_STATE_HOME is unset or not absolute), created for the user alone.
//
// Sessions. Each running editor is one session with a name of its own
// ("<process id>-<start time>-<random>") and holds an exclusive lock on
// "<session>.lock" for as long as it runs; the system drops the lock when
// the process ends in any way, SIGKILL included. A session's copies are
// "<session>-<n>.ndx" (the program in the extended form) beside
// "<session>-<n>.info" (the original path, the title and the time of the
// copy); a general text document's copy is "<session>-<n>.txt", the
// bytes its own Save would write. Two editors running at once each keep their own copies; only the
// copies of a session whose lock nobody holds are offered, and the editor
// that offers them holds that lock meanwhile, so no other editor takes
// them too.
//
// Writing. Every file goes through a temporary file in the folder, is
// flushed to disk and renamed into place, so a copy is either the old one
// or the new one, never half written; the rename replaces a directory
// entry and never writes through it. Only files of the recovery folder
// with names of this form are ever written or removed: a user's own file
// is never touched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvelin {

inline constexpr const char* kRecoverCaption = "Recover unsaved work";
inline constexpr int kDefaultAutosaveSeconds = 60;

// $XDG_STATE_HOME/morvelin/recovery or ~/.local/state/morvelin/recovery.
std::string DefaultRecoveryFolder();

// What a copy holds: a program in the extended form, a program in the
// plain form (one the extended form cannot hold: "<session>-<n>.ndr",
// "kind=plain" in its info), or a text file.
enum class RecoveryKind { Program, Text, PlainProgram };

// One recovery copy found in the folder.
struct RecoveryEntry {
    std::string session;
    int number = 0;
    RecoveryKind kind = RecoveryKind::Program;
    std::string copyPath;  // the .ndx file
    std::string infoPath;  // the .info file
    std::string originalPath;
    std::string title;
    int64_t savedAt = 0;  // seconds since the epoch
};

// The text of the info file, and reading it back; false for a text that
// is not one. A text document's info says "kind=text"; only such a copy
// may be of an untitled document, with an empty path.
std::string FormatRecoveryInfo(const std::string& originalPath, const std::string& title,
                               int64_t savedAt, RecoveryKind kind = RecoveryKind::Program);
bool ParseRecoveryInfo(const std::string& text, std::string& originalPath, std::string& title,
                       int64_t& savedAt, RecoveryKind* kind = nullptr);

// The question that offers the copies: one line per document with the
// local time of its copy.
std::string RecoveryQuestion(const std::vector<RecoveryEntry>& entries);

class RecoveryStore {
public:
    explicit RecoveryStore(std::string folder = DefaultRecoveryFolder());
    // A clean end: this session's copies, its lock file and every lock
    // still held on another session's files are given up.
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    const std::string& Folder() const { return m_Folder; }
    const std::string& Session() const { return m_Session; }

    // Creates the folder and starts the session (takes its lock). False,
    // after a warning box once, when the folder cannot be used; the store
    // then writes nothing.
    bool Begin();
    bool Active() const { return m_LockFd >= 0; }

    // A number of this session for a document's copy.
    int NewDocumentNumber() { return ++m_LastNumber; }
    // Writes (or replaces) the copy of document `number`. False when it
    // could not be written (reported once per run).
    bool Write(int number, const std::string& originalPath, const std::string& title,
               const std::string& bytes, RecoveryKind kind = RecoveryKind::Program);
    // Removes the copy of document `number`, if there is one.
    void Remove(int number);
    bool HasCopy(int number) const;

    // The copies of sessions that are no longer running, oldest first; the
    // lock of each of those sessions is held from now until Release or
    // the end of this store. Leftover temporary files of such sessions and
    // info files without their copy (nothing was saved yet) are removed.
    // A copy whose info file is missing or damaged is refused: it is
    // renamed "<name>.bad" and listed in a warning box, so it is kept for
    // the user but not offered again.
    std::vector<RecoveryEntry> ClaimOrphans();
    // A copy that could not be read: kept as "<name>.bad", its info
    // removed.
    void SetAside(const RecoveryEntry& entry);
    // Deletes a claimed copy and its info.
    void Discard(const RecoveryEntry& entry);
    // Removes the lock files of the claimed sessions that hold no copy
    // any more and releases their locks.
    void ReleaseClaimed();

    // Files open for editing. For every file an editor has open for
    // editing it holds a lock on "open-<hash of the path>.lock" beside its
    // session's lock, so that another editor opening the same file can
    // tell; the system drops it when the editor ends in any way.
    // Whether another running editor has the file open for editing.
    bool OpenElsewhere(const std::string& path);
    // Takes (or counts once more) this editor's lock for the file; false
    // when another editor holds it or the folder cannot be used.
    bool HoldOpenFile(const std::string& path);
    // Gives up one hold; the lock goes with the last.
    void ReleaseOpenFile(const std::string& path);

private:
    std::string pathOf(const std::string& session, int number, const char* ext) const;
    bool writeAtomically(const std::string& path, const std::string& bytes);
    void reportOnce(const std::string& text);

    std::string m_Folder;
    std::string m_Session;
    int m_LockFd = -1;
    int m_LastNumber = 0;
    bool m_Reported = false;
    std::vector<int> m_Copies;
    struct Claimed {
        std::string session;
        int fd = -1;
    };
    std::vector<Claimed> m_Claimed;
    std::string openLockPath(const std::string& path) const;
    struct Held {
        std::string lockPath;
        int fd = -1;
        int count = 0;
    };
    std::vector<Held> m_Open;
};

}  // namespace morvelin
