/*
 * Keeps copies of unsaved documents on disk, so that a later run can offer what an editor that did
 * not end normally left behind. Each running store has a session name and holds the lock on that
 * session's lock file. The lock vanishes with the process, so a session whose lock can be taken
 * has no running owner. Begin comes before Write, which puts down a copy and an information file
 * per document number. ClaimOrphans locks dead sessions and lists their copies, and ReleaseClaimed
 * gives up those with none left. A second kind of lock file marks the documents that are open in
 * some editor.
 */
#include "core/recovery/recovery_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <system_error>

#include "core/io/program_folder.h"
#include "core/io/regular_file.h"
#include "core/io/safe_write.h"
#include "core/ui/ui.h"

namespace morvelin {

namespace fs = std::filesystem;

namespace {

constexpr const char* kInfoMagic = "MORVELIN RECOVERY 1";
constexpr const char* kLockExt = ".lock";
constexpr const char* kCopyExt = ".ndx";
constexpr const char* kPlainCopyExt = ".ndr";
constexpr const char* kTextCopyExt = ".txt";
constexpr const char* kCopyExts[] = {kCopyExt, kPlainCopyExt, kTextCopyExt};
constexpr const char* kInfoExt = ".info";
// Sits between the final name and a random number, as in "<session>-3.ndx.tmp-12345", so
// ClaimOrphans can cut a name at the mark and find which session left the file.
constexpr const char* kTempMark = ".tmp-";
// Added after the copy's own extension, so the last extension is no longer a copy's: later scans
// neither offer such a file nor count it as a copy that keeps its session claimed.
constexpr const char* kBadExt = ".bad";

// Values of the info file are one line each: a backslash and a line break
// are written as "\\" and "\n".
std::string escape(const std::string& s) {
    // The backslash has to be doubled as well: otherwise a path that holds a backslash followed by
    // an n would come back from unescape with a line break in it. A carriage return becomes "\r".
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// The inverse of escape. False for text escape cannot have written: a backslash at the very end,
// or one before a character other than a backslash, n or r. On false, out holds the part decoded
// so far.
bool unescape(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i >= s.size()) return false;
        if (s[i] == '\\')
            out += '\\';
        else if (s[i] == 'n')
            out += '\n';
        else if (s[i] == 'r')
            out += '\r';
        else
            return false;
    }
    return true;
}

// An information file holds a path, a title and a time: far less than
// this. Anything else in the folder under its name (a FIFO, a folder, a
// huge file) is refused without blocking, and the copy is set aside.
constexpr std::uint64_t kMaxInfoBytes = 1024 * 1024;

// False leaves out holding whatever the reader returned, so callers must go by the result and not
// by the text.
bool readWhole(const std::string& path, std::string& out) {
    FileRead file = ReadRegularFile(path, kMaxInfoBytes);
    out = std::move(file.data);
    return file.ok;
}

const char* copyExt(RecoveryKind kind) {
    switch (kind) {
    case RecoveryKind::Text: return kTextCopyExt;
    case RecoveryKind::PlainProgram: return kPlainCopyExt;
    case RecoveryKind::Program: break;
    }
    return kCopyExt;
}

bool isCopyExt(const std::string& ext) {
    return ext == kCopyExt || ext == kPlainCopyExt || ext == kTextCopyExt;
}

// The inverse of copyExt for the three copy extensions. Other extensions give Program too, so
// check with isCopyExt first.
RecoveryKind kindOfExt(const std::string& ext) {
    if (ext == kTextCopyExt) return RecoveryKind::Text;
    if (ext == kPlainCopyExt) return RecoveryKind::PlainProgram;
    return RecoveryKind::Program;
}

// The word of the info file's "kind=" line; none for the extended form.
const char* kindWord(RecoveryKind kind) {
    switch (kind) {
    case RecoveryKind::Text: return "text";
    case RecoveryKind::PlainProgram: return "plain";
    case RecoveryKind::Program: break;
    }
    return nullptr;
}

std::string systemError(int err) { return std::strerror(err); }

// "<session>-<n>.<ext>": the session and the number, or false for a name
// of another form. A session is "<pid>-<time>-<hex>".
bool splitName(const std::string& stem, std::string& session, int& number) {
    // The last dash parts the number from the session, which has dashes of its own:
    // "4242-1700000000-00ab12cd-3" gives session "4242-1700000000-00ab12cd" and number 3.
    const size_t dash = stem.rfind('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 >= stem.size()) return false;
    const std::string digits = stem.substr(dash + 1);
    // At most nine digits, so the largest number, 999999999, fits an int and stoi cannot throw.
    if (digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    session = stem.substr(0, dash);
    if (std::count(session.begin(), session.end(), '-') != 2) return false;
    number = std::stoi(digits);
    return true;
}

// The stem of a session's lock file. The two dashes tell it from the "open-<hash>" lock files in
// the same folder, which have one dash and must not be claimed as sessions.
bool sessionName(const std::string& s) {
    return std::count(s.begin(), s.end(), '-') == 2 && s.find('/') == std::string::npos &&
           !s.empty() && s.front() != '.';
}

// Takes the lock of a session's lock file without waiting; the open file
// (holding the lock) or -1 when another process holds it or it cannot be
// opened.
int tryLock(const std::string& path) {
    // The file is created when absent, so a session whose lock file is gone can still be locked.
    // O_CLOEXEC keeps a program started from the editor from inheriting the descriptor, and with
    // it the lock, beyond the editor's own life.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    // flock belongs to the open file, not to the process: a second open of a path this process has
    // already locked is refused as well. Callers therefore look through their own lists before
    // they try.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string localTime(int64_t t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

}  // namespace

std::string DefaultRecoveryFolder() {
    return JoinPath(XdgFolder("XDG_STATE_HOME", ".local/state"), "morvelin/recovery");
}

std::string FormatRecoveryInfo(const std::string& originalPath, const std::string& title,
                               int64_t savedAt, RecoveryKind kind) {
    // The extended form writes no kind line, and ParseRecoveryInfo takes a missing one as Program.
    // Escaping keeps each value on one line, which the line-by-line reading there relies on.
    const char* word = kindWord(kind);
    return std::string(kInfoMagic) + "\npath=" + escape(originalPath) + "\ntitle=" + escape(title) +
           "\ntime=" + std::to_string(savedAt) + "\n" +
           (word ? "kind=" + std::string(word) + "\n" : std::string());
}

// True only with the right first line and a path, a title and a time. Keys it does not know are
// skipped, and a repeated key counts with its last value. The output arguments may be partly
// filled when the result is false; kind is set only once all lines have been read.
bool ParseRecoveryInfo(const std::string& text, std::string& originalPath, std::string& title,
                       int64_t& savedAt, RecoveryKind* kind) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kInfoMagic) return false;
    bool havePath = false, haveTitle = false, haveTime = false;
    RecoveryKind said = RecoveryKind::Program;
    while (std::getline(in, line)) {
        // Only the first equals sign parts key from value, so "path=/a=b.ndr" gives the path
        // "/a=b.ndr".
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return false;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "path") {
            havePath = unescape(value, originalPath);
            if (!havePath) return false;
        } else if (key == "title") {
            haveTitle = unescape(value, title);
            if (!haveTitle) return false;
        } else if (key == "time") {
            char* end = nullptr;
            errno = 0;
            const long long t = std::strtoll(value.c_str(), &end, 10);
            // An empty value needs its own test, as strtoll then stops at the terminator just as
            // after a good number. errno catches a number beyond the range of long long, and *end
            // catches trailing text such as "12x".
            if (value.empty() || *end != '\0' || errno != 0 || t < 0) return false;
            savedAt = t;
            haveTime = true;
        } else if (key == "kind") {
            if (value == "text")
                said = RecoveryKind::Text;
            else if (value == "plain")
                said = RecoveryKind::PlainProgram;
            else
                return false;
        }
    }
    if (kind) *kind = said;
    // Only a text may lack a path; a program's information without one is refused, and
    // ClaimOrphans then sets its copy aside.
    return havePath && haveTitle && haveTime &&
           (said == RecoveryKind::Text || !originalPath.empty());
}

std::string RecoveryQuestion(const std::vector<RecoveryEntry>& entries) {
    std::string text =
        "MORVELIN did not end normally last time. It kept unsaved work of these "
        "documents:\n\n";
    // Set when at least one entry is in the plain form, so the footnote for the star appears once,
    // and only if a star was printed.
    bool plain = false;
    for (const RecoveryEntry& e : entries) {
        text += e.title + (e.originalPath.empty() ? "" : " (" + e.originalPath + ")") + ", " +
                localTime(e.savedAt) + (e.kind == RecoveryKind::PlainProgram ? " *" : "") + "\n";
        plain = plain || e.kind == RecoveryKind::PlainProgram;
    }
    if (plain)
        text +=
            "\n* Too large for the extended form, kept in the plain form: every module, value, "
            "connection and place is in it, but not the SuperModules' descriptions and string "
            "substitutions (their texts are kept as substituted), zoom and field visibility "
            "levels.\n";
    text +=
        "\nOpen them now? Yes opens each as a changed document, to be saved to its own "
        "file; No deletes the kept copies.";
    return text;
}

RecoveryStore::RecoveryStore(std::string folder) : m_Folder(std::move(folder)) {}

RecoveryStore::~RecoveryStore() {
    // A normal end needs no recovery, so this session's own copies go first, while its lock is
    // still held and no other editor can take them for orphans. The session's lock goes last.
    std::error_code ec;
    for (int n : m_Copies) {
        for (const char* ext : kCopyExts) fs::remove(pathOf(m_Session, n, ext), ec);
        fs::remove(pathOf(m_Session, n, kInfoExt), ec);
    }
    ReleaseClaimed();
    // What ReleaseClaimed kept still has copies. Closing the descriptor without removing any file
    // leaves them for a later run to claim and offer again.
    for (const Claimed& c : m_Claimed) ::close(c.fd);
    for (const Held& h : m_Open) {
        fs::remove(h.lockPath, ec);
        ::close(h.fd);
    }
    if (m_LockFd >= 0) {
        fs::remove(fs::path(m_Folder) / (m_Session + kLockExt), ec);
        ::close(m_LockFd);
    }
}

std::string RecoveryStore::pathOf(const std::string& session, int number, const char* ext) const {
    return (fs::path(m_Folder) / (session + "-" + std::to_string(number) + ext)).string();
}

// Shows one box for the whole life of the store, so a full disk does not bring up a box at every
// save. Later failures show only in the return values.
void RecoveryStore::reportOnce(const std::string& text) {
    if (m_Reported) return;
    m_Reported = true;
    messageBox(text, "", BoxIcon::Warning, BoxButtons::Ok);
}

// Can be called again: an active store returns true at once. On false the store keeps no copies
// and Write refuses, but the editor can go on working.
bool RecoveryStore::Begin() {
    if (Active()) return true;
    std::error_code ec;
    fs::create_directories(m_Folder, ec);
    if (ec || !fs::is_directory(m_Folder)) {
        reportOnce("The folder for recovery copies cannot be made:\n" + m_Folder + "\n" +
                   (ec ? ec.message() : std::string("not a folder")) +
                   "\nUnsaved work will not be kept for recovery.");
        return false;
    }
    ::chmod(m_Folder.c_str(), 0700);
    std::random_device rd;
    // Eight hex digits and the terminator. The random part keeps sessions apart even when a
    // process number comes back within the same second.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(rd()));
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // The three parts give exactly two dashes, which splitName and sessionName count to recognise
    // a session; a change of this form must change them too.
    m_Session = std::to_string(::getpid()) + "-" + std::to_string(now) + "-" + hex;
    m_LockFd = tryLock((fs::path(m_Folder) / (m_Session + kLockExt)).string());
    if (m_LockFd < 0) {
        reportOnce("Recovery copies cannot be kept in\n" + m_Folder + "\n" + systemError(errno) +
                   "\nUnsaved work will not be kept for recovery.");
        return false;
    }
    return true;
}

// Writes a temporary file beside the target and renames it over the target, so a reader finds
// either the old content or the whole new one. The temporary file is in the same folder because
// rename cannot cross file systems.
bool RecoveryStore::writeAtomically(const std::string& path, const std::string& bytes) {
    std::random_device rd;
    const std::string temp = path + kTempMark + std::to_string(rd());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        reportOnce("A recovery copy cannot be written:\n" + temp + "\n" + systemError(errno));
        return false;
    }
    size_t done = 0;
    int err = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal arrived before anything was written; the same bytes are tried again. A
            // short write is no error either: done moves on by what was taken and the loop writes
            // the rest.
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // The bytes must reach the disk before the rename: otherwise a power loss could leave the
    // final name on an incomplete file. The first error is kept in err, as the later calls may
    // change errno.
    if (err == 0 && SyncToDisk(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        reportOnce("A recovery copy cannot be written:\n" + path + "\n" + systemError(err));
        return false;
    }
    return true;
}

// Keeps the document's present state under its number, replacing the copy before it. False when
// the store is not active, the number is not positive, or a file could not be written.
bool RecoveryStore::Write(int number, const std::string& originalPath, const std::string& title,
                          const std::string& bytes, RecoveryKind kind) {
    if (!Active() || number <= 0) return false;
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const std::string info = FormatRecoveryInfo(originalPath, title, now, kind);
    const bool first = !HasCopy(number);
    // The first time the info goes first: an info file without its copy
    // means nothing was kept yet. Afterwards the copy goes first, so a
    // copy always has an info beside it.
    if (first) {
        if (!writeAtomically(pathOf(m_Session, number, kInfoExt), info)) return false;
        // Noted as soon as the information file exists, even if the copy then fails, so that
        // Remove and the destructor delete that file too.
        m_Copies.push_back(number);
    }
    if (!writeAtomically(pathOf(m_Session, number, copyExt(kind)), bytes)) return false;
    // A program that grew out of the extended form (or back into it)
    // leaves no copy of the other form behind.
    std::error_code ec;
    for (const char* ext : kCopyExts)
        if (std::string(ext) != copyExt(kind)) fs::remove(pathOf(m_Session, number, ext), ec);
    // On later saves the information is written again after the copy, to bring its time, title,
    // path and kind up to date; the first time it was written above.
    return first || writeAtomically(pathOf(m_Session, number, kInfoExt), info);
}

bool RecoveryStore::HasCopy(int number) const {
    return std::find(m_Copies.begin(), m_Copies.end(), number) != m_Copies.end();
}

void RecoveryStore::Remove(int number) {
    const auto it = std::find(m_Copies.begin(), m_Copies.end(), number);
    if (it == m_Copies.end()) return;
    m_Copies.erase(it);
    std::error_code ec;
    for (const char* ext : kCopyExts) fs::remove(pathOf(m_Session, number, ext), ec);
    fs::remove(pathOf(m_Session, number, kInfoExt), ec);
}

// Works in two passes: it first groups the folder's names by session, then locks and sorts out
// each session, so no file is renamed or deleted while the folder is being listed. The returned
// entries stay locked for this process until ReleaseClaimed finds their copies gone or the store
// ends.
std::vector<RecoveryEntry> RecoveryStore::ClaimOrphans() {
    std::vector<RecoveryEntry> entries;
    std::error_code ec;
    if (!fs::is_directory(m_Folder, ec)) return entries;

    // Every name of the folder by session.
    struct Files {
        std::map<int, RecoveryKind> copies;
        std::map<int, bool> infos;
        std::vector<std::string> temps;
    };
    std::map<std::string, Files> sessions;
    for (const fs::directory_entry& d : fs::directory_iterator(m_Folder, ec)) {
        // is_regular_file follows a link to its target, so links need the second test to be left
        // out.
        if (!d.is_regular_file(ec) || d.is_symlink(ec)) continue;
        const std::string name = d.path().filename().string();
        std::string session;
        int number = 0;
        const size_t temp = name.find(kTempMark);
        if (temp != std::string::npos) {
            // "<session>-3.ndx.tmp-12345" is cut to "<session>-3.ndx", whose stem splitName can
            // read.
            const std::string stem = fs::path(name.substr(0, temp)).stem().string();
            if (splitName(stem, session, number)) sessions[session].temps.push_back(d.path());
            continue;
        }
        const std::string ext = d.path().extension().string();
        const std::string stem = d.path().stem().string();
        if (ext == kLockExt && sessionName(stem)) {
            // Makes an empty entry, so a dead session that left nothing but its lock file is
            // claimed too and ReleaseClaimed can remove that file.
            sessions[stem];
        } else if (isCopyExt(ext) && splitName(stem, session, number)) {
            sessions[session].copies[number] = kindOfExt(ext);
        } else if (ext == kInfoExt && splitName(stem, session, number)) {
            sessions[session].infos[number] = true;
        }
    }

    std::vector<std::string> refused;
    for (auto& [session, files] : sessions) {
        if (session == m_Session) continue;
        const std::string& name = session;  // a lambda cannot capture a binding in C++20
        if (std::any_of(m_Claimed.begin(), m_Claimed.end(),
                        [&name](const Claimed& c) { return c.session == name; }))
            continue;
        const int fd = tryLock((fs::path(m_Folder) / (session + kLockExt)).string());
        if (fd < 0) continue;  // a running editor's own copies
        // The descriptor stays open in the list: while it does, another editor starting up cannot
        // lock the session and offer the same copies.
        m_Claimed.push_back({session, fd});
        // With the owner gone, no one will finish these writes, so the temporary files are
        // dropped. Next go the information files without a copy, which stand for a first save that
        // never completed.
        for (const std::string& t : files.temps) fs::remove(t, ec);
        for (const auto& [number, unused] : files.infos)
            if (!files.copies.count(number)) fs::remove(pathOf(session, number, kInfoExt), ec);
        for (const auto& [number, kind] : files.copies) {
            RecoveryEntry e;
            e.session = session;
            e.number = number;
            e.kind = kind;
            e.copyPath = pathOf(session, number, copyExt(kind));
            e.infoPath = pathOf(session, number, kInfoExt);
            std::string info;
            RecoveryKind said = RecoveryKind::Program;
            // A copy is offered only when its information file exists, can be read and parsed, and
            // names the same kind as the copy's extension. The tests run in that order, each
            // relying on the one before.
            if (!files.infos.count(number) || !readWhole(e.infoPath, info) ||
                !ParseRecoveryInfo(info, e.originalPath, e.title, e.savedAt, &said) ||
                said != kind) {
                SetAside(e);
                // The name SetAside gives the file, for the message below.
                refused.push_back(e.copyPath + kBadExt);
                continue;
            }
            entries.push_back(std::move(e));
        }
    }
    if (!refused.empty()) {
        std::string text =
            "These recovery copies are damaged and are not offered; they are kept as:\n";
        for (const std::string& r : refused) text += r + "\n";
        messageBox(text, kRecoverCaption, BoxIcon::Warning, BoxButtons::Ok);
    }
    // Oldest first. Entries saved in the same second keep the order of the maps: by session name,
    // then by number.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const RecoveryEntry& a, const RecoveryEntry& b) { return a.savedAt < b.savedAt; });
    return entries;
}

// Keeps the damaged copy under a name that is not offered again, and drops its information file.
// Errors are ignored.
void RecoveryStore::SetAside(const RecoveryEntry& entry) {
    std::error_code ec;
    fs::rename(entry.copyPath, entry.copyPath + kBadExt, ec);
    fs::remove(entry.infoPath, ec);
}

void RecoveryStore::Discard(const RecoveryEntry& entry) {
    std::error_code ec;
    fs::remove(entry.copyPath, ec);
    fs::remove(entry.infoPath, ec);
}

std::string RecoveryStore::openLockPath(const std::string& path) const {
    // The same file under any name that leads to it: its canonical path.
    std::error_code ec;
    // weakly_canonical also takes a path whose last parts do not exist yet, so a document not yet
    // written gets a lock name too. If it fails, the path is used as given.
    const std::string canonical = fs::weakly_canonical(fs::path(path), ec).string();
    const std::string& key = ec ? path : canonical;
    // FNV-1a: the same number in every editor and every build.
    uint64_t h = 1469598103934665603ull;
    // The bytes are taken as unsigned: a signed char above 127 would be sign-extended and change
    // the upper bits of the hash, giving another lock name where char is signed.
    for (unsigned char c : key) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char name[40];
    std::snprintf(name, sizeof name, "open-%016llx%s", static_cast<unsigned long long>(h),
                  kLockExt);
    return (fs::path(m_Folder) / name).string();
}

bool RecoveryStore::OpenElsewhere(const std::string& path) {
    if (!Active()) return false;
    const std::string lock = openLockPath(path);
    // A document this store holds is not open elsewhere. Without this test the attempt below would
    // meet the store's own lock and answer true.
    for (const Held& h : m_Open)
        if (h.lockPath == lock) return false;
    std::error_code ec;
    // Asked first because tryLock creates the file, and a mere question should leave none behind.
    if (!fs::exists(lock, ec)) return false;
    const int fd = tryLock(lock);
    if (fd < 0) return true;
    ::close(fd);
    return false;
}

bool RecoveryStore::HoldOpenFile(const std::string& path) {
    if (!Active()) return false;
    const std::string lock = openLockPath(path);
    // Holds are counted per document: opened twice here, it has one descriptor and a count of 2,
    // and needs two calls of ReleaseOpenFile before the lock goes.
    for (Held& h : m_Open)
        if (h.lockPath == lock) {
            ++h.count;
            return true;
        }
    const int fd = tryLock(lock);
    if (fd < 0) return false;
    m_Open.push_back({lock, fd, 1});
    return true;
}

void RecoveryStore::ReleaseOpenFile(const std::string& path) {
    // The lock name is worked out again from the path, so it must lead to the same file as when it
    // was held. A path that is not held changes nothing.
    const std::string lock = openLockPath(path);
    for (auto it = m_Open.begin(); it != m_Open.end(); ++it) {
        if (it->lockPath != lock) continue;
        if (--it->count > 0) return;
        std::error_code ec;
        fs::remove(it->lockPath, ec);
        ::close(it->fd);
        m_Open.erase(it);
        return;
    }
}

// Call it once the claimed entries have been dealt with. A session with a copy still in the folder
// stays claimed; for the others the lock file is removed and the lock given up.
void RecoveryStore::ReleaseClaimed() {
    std::error_code ec;
    std::vector<Claimed> kept;
    for (const Claimed& c : m_Claimed) {
        bool hasCopy = false;
        for (const fs::directory_entry& d : fs::directory_iterator(m_Folder, ec)) {
            const std::string name = d.path().filename().string();
            // The dash after the session keeps a longer session name with the same beginning from
            // matching. Copies set aside end in ".bad" and do not count.
            if (name.rfind(c.session + "-", 0) == 0 && isCopyExt(d.path().extension().string())) {
                hasCopy = true;
                break;
            }
        }
        if (hasCopy) {
            kept.push_back(c);
            continue;
        }
        fs::remove(fs::path(m_Folder) / (c.session + kLockExt), ec);
        ::close(c.fd);
    }
    m_Claimed = kept;
}

}  // namespace morvelin
