#include "core/settings/settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/io/regular_file.h"
#include "core/io/safe_write.h"
#include "core/ui/ui.h"

namespace morvelin {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "MORVELIN.INI";
// A settings file larger than this is not a settings file; it is treated
// as unreadable (and therefore never overwritten).
constexpr off_t kMaxFileSize = 16 * 1024 * 1024;
// File times advance in ticks of the kernel's coarse clock (a few
// milliseconds). A cached file whose modification time is this close to
// the moment it was read may have been changed again within the same
// tick without its times changing, so it is compared byte for byte at
// the next read until it is older than this.
constexpr int64_t kRacyNs = 50'000'000;

// ---------------------------------------------------------------- names

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = lower(c);
    return r;
}

// The form of a section name as it is written between the brackets.
std::string sectionName(std::string_view s) {
    std::string r(trim(s));
    for (char& c : r)
        if (c == ']' || c == '\n' || c == '\r' || c == '\0') c = '_';
    return r;
}

// The form of a key name as it is written before the "=".
std::string keyName(std::string_view s) {
    std::string r(trim(s));
    for (char& c : r)
        if (c == '=' || c == '\n' || c == '\r' || c == '\0') c = '_';
    if (!r.empty() && (r[0] == '[' || r[0] == ';' || r[0] == '#')) r[0] = '_';
    return r;
}

std::string lookupKey(const std::string& section, const std::string& key) {
    return lowered(section) + '\n' + lowered(key);
}

// A value as it is written after the "=": line breaks cannot be stored,
// and a text that would lose its blanks or quotes on reading is quoted.
std::string encodeValue(const std::string& text) {
    std::string v = text;
    for (char& c : v)
        if (c == '\n' || c == '\r' || c == '\0') c = ' ';
    if (v.empty()) return v;
    const bool blankEdge = isBlank(v.front()) || isBlank(v.back());
    const bool quoted =
        v.size() >= 2 && v.front() == v.back() && (v.front() == '"' || v.front() == '\'');
    if (blankEdge || quoted) return '"' + v + '"';
    return v;
}

std::string decodeValue(std::string_view raw) {
    std::string_view v = trim(raw);
    if (v.size() >= 2 && v.front() == v.back() && (v.front() == '"' || v.front() == '\'')) {
        v.remove_prefix(1);
        v.remove_suffix(1);
    }
    return std::string(v);
}

// ---------------------------------------------------------------- parsed file

struct Line {
    enum Kind { Other, Section, Key };
    std::string raw;  // the line without its end
    std::string eol;  // "\n", "\r\n", or "" for a last line without one
    Kind kind = Other;
    std::string name;  // lower-case name of the section or key
    size_t eq = 0;     // position of the "=" of a key line in raw
};

struct Parsed {
    std::vector<Line> lines;
    std::unordered_map<std::string, size_t> keys;      // "section\nkey" -> line
    std::unordered_map<std::string, size_t> sections;  // section -> first header line
    std::string eol = "\n";                            // line end for new lines
};

Parsed parse(const std::string& content) {
    Parsed p;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t nl = content.find('\n', pos);
        Line line;
        if (nl == std::string::npos) {
            line.raw = content.substr(pos);
            pos = content.size();
        } else {
            line.raw = content.substr(pos, nl - pos);
            line.eol = "\n";
            pos = nl + 1;
        }
        if (!line.eol.empty() && !line.raw.empty() && line.raw.back() == '\r') {
            line.raw.pop_back();
            line.eol = "\r\n";
        }
        p.lines.push_back(std::move(line));
    }
    if (!p.lines.empty() && !p.lines[0].eol.empty()) p.eol = p.lines[0].eol;

    bool inSection = false;
    std::string section;
    for (size_t i = 0; i < p.lines.size(); ++i) {
        Line& line = p.lines[i];
        std::string_view s = line.raw;
        size_t skip = 0;
        if (i == 0 && s.substr(0, 3) == "\xEF\xBB\xBF") skip = 3;  // byte-order mark
        while (skip < s.size() && isBlank(s[skip])) ++skip;
        s.remove_prefix(skip);
        if (s.empty() || s[0] == ';' || s[0] == '#') continue;
        if (s[0] == '[') {
            const size_t close = s.find(']');
            if (close == std::string_view::npos) continue;  // malformed: kept, ignored
            line.kind = Line::Section;
            line.name = lowered(sectionName(s.substr(1, close - 1)));
            section = line.name;
            inSection = true;
            p.sections.emplace(section, i);
            continue;
        }
        const size_t eq = s.find('=');
        if (eq == std::string_view::npos || !inSection) continue;
        std::string key = lowered(keyName(s.substr(0, eq)));
        if (key.empty()) continue;
        line.kind = Line::Key;
        line.name = key;
        line.eq = skip + eq;
        p.keys.emplace(section + '\n' + key, i);
    }
    return p;
}

std::string join(const std::vector<Line>& lines) {
    std::string out;
    for (const Line& l : lines) out += l.raw + l.eol;
    return out;
}

// ---------------------------------------------------------------- the cache

struct FileId {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtime = 0;  // nanoseconds
    int64_t ctime = 0;
    bool operator==(const FileId&) const = default;
};

int64_t ns(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

FileId idOf(const struct stat& st) {
    FileId id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtime = ns(st.st_mtim);
    id.ctime = ns(st.st_ctim);
    return id;
}

int64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return ns(t);
}

struct Cache {
    bool loaded = false;
    std::string path;
    FileId id;
    int64_t readAt = 0;       // when the file was last read
    std::string diskContent;  // the bytes last seen on disk
    bool unreadable = false;
    std::string unreadableReason;
    Parsed parsed;  // the disk content, plus edits a failed write could not store
};

std::mutex g_Mutex;
Cache g_Cache;
std::string g_PathOverride;
std::set<std::string> g_Reported;  // files whose write failure was reported this run

std::string homeFolder() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

// The result of reading the file: its bytes, or why it could not be read.
struct ReadResult {
    bool exists = false;
    bool ok = true;
    std::string reason;
    FileId id;
    std::string content;
};

ReadResult readFile(const std::string& path) {
    ReadResult r;
    // Read as every outside file is (core/io): never blocking on a FIFO,
    // only a regular file, within the size limit, with the reason.
    FileRead file = ReadRegularFile(path, std::uint64_t(kMaxFileSize));
    if (file.missing) return r;  // missing: empty
    r.exists = true;
    if (!file.ok) {
        r.ok = false;
        r.reason = file.size > std::uint64_t(kMaxFileSize) ? "it is too large to be a settings file"
                                                           : file.reason;
        return r;
    }
    r.id.exists = true;
    r.id.dev = dev_t(file.device);
    r.id.ino = ino_t(file.inode);
    r.id.size = off_t(file.size);
    r.id.mtime = file.modifiedNs;
    r.id.ctime = file.changedNs;
    r.content = std::move(file.data);
    return r;
}

// Brings the cache up to date with the file at `path`. With `force` the
// file is read even when its times say it did not change.
void refresh(const std::string& path, bool force) {
    Cache& c = g_Cache;
    const bool samePath = c.loaded && c.path == path;
    if (samePath && !force) {
        struct stat st {};
        FileId now;
        if (stat(path.c_str(), &st) == 0) now = idOf(st);
        const bool racy = now.exists && now.mtime >= c.readAt - kRacyNs;
        if (now == c.id && !racy && !c.unreadable) return;
        if (c.unreadable && now == c.id) return;
    }
    const int64_t readAt = nowNs();
    ReadResult r = readFile(path);
    c.readAt = readAt;
    c.id = r.exists && r.ok ? r.id : FileId{};
    if (r.exists && !r.ok) {
        // Keep the times of the unreadable file so it is not read at every call.
        struct stat st {};
        if (stat(path.c_str(), &st) == 0) c.id = idOf(st);
    }
    if (samePath && r.ok && !c.unreadable && r.content == c.diskContent) return;
    c.loaded = true;
    c.path = path;
    c.unreadable = r.exists && !r.ok;
    c.unreadableReason = r.reason;
    c.diskContent = r.content;
    c.parsed = parse(r.content);
}

std::optional<std::string> lookup(const std::string& section, const std::string& key) {
    const std::string s = sectionName(section), k = keyName(key);
    if (s.empty() || k.empty()) return std::nullopt;
    const Parsed& p = g_Cache.parsed;
    auto it = p.keys.find(lookupKey(s, k));
    if (it == p.keys.end()) return std::nullopt;
    const Line& line = p.lines[it->second];
    return decodeValue(std::string_view(line.raw).substr(line.eq + 1));
}

// Sets the key in the parsed file; returns the new file content.
std::string withValue(const Parsed& p, const std::string& section, const std::string& key,
                      const std::string& value) {
    std::vector<Line> lines = p.lines;
    auto terminateLast = [&] {
        if (!lines.empty() && lines.back().eol.empty()) lines.back().eol = p.eol;
    };
    auto it = p.keys.find(lookupKey(section, key));
    if (it != p.keys.end()) {
        Line& line = lines[it->second];
        size_t start = line.eq + 1;
        while (start < line.raw.size() && (line.raw[start] == ' ' || line.raw[start] == '\t'))
            ++start;
        if (start == line.raw.size()) start = line.eq + 1;  // no value: no blank kept
        line.raw = line.raw.substr(0, start) + value;
        return join(lines);
    }
    Line newKey;
    newKey.raw = key + "=" + value;
    newKey.eol = p.eol;
    auto sec = p.sections.find(lowered(section));
    if (sec != p.sections.end()) {
        // At the end of the section's first block: after its last key.
        size_t at = sec->second + 1;
        for (size_t i = sec->second + 1; i < lines.size() && lines[i].kind != Line::Section; ++i)
            if (lines[i].kind == Line::Key) at = i + 1;
        if (at == lines.size()) terminateLast();
        lines.insert(lines.begin() + ptrdiff_t(at), std::move(newKey));
        return join(lines);
    }
    // A new section at the end of the file, set off by a blank line.
    terminateLast();
    if (!lines.empty() && !trim(lines.back().raw).empty()) {
        Line blank;
        blank.eol = p.eol;
        lines.push_back(std::move(blank));
    }
    Line header;
    header.raw = "[" + section + "]";
    header.eol = p.eol;
    lines.push_back(std::move(header));
    lines.push_back(std::move(newKey));
    return join(lines);
}

struct WriteOutcome {
    bool ok = false;
    std::string reason;
};

// Writes `content` to `target` through a temporary file in the same folder
// that is flushed and then renamed over the original. `dirFd` is the open
// folder.
WriteOutcome replaceFile(const fs::path& target, int dirFd, const std::string& content,
                         const FileId& old) {
    WriteOutcome out;
    // Temporary files of writers that were killed half way go first; this
    // one is named with the process id, so a later writer can tell.
    RemoveStaleTemporaries(target.string());
    std::string tmpl = TemporaryTemplate(target.string());
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        out.reason = std::strerror(errno);
        return out;
    }
    const std::string tmp(name.data());
    auto fail = [&](int err) {
        out.reason = std::strerror(err);
        close(fd);
        unlink(tmp.c_str());
        return out;
    };
    // The new file keeps the old one's permissions; a first file gets the
    // usual ones for the user's umask.
    mode_t mode = 0666;
    struct stat st {};
    if (old.exists && stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }
    if (fchmod(fd, mode) != 0) return fail(errno);
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        done += size_t(n);
    }
    if (fsync(fd) != 0) return fail(errno);
    if (close(fd) != 0) {
        const int err = errno;
        unlink(tmp.c_str());
        out.reason = std::strerror(err);
        return out;
    }
    if (rename(tmp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        unlink(tmp.c_str());
        out.reason = std::strerror(err);
        return out;
    }
    if (dirFd >= 0) fsync(dirFd);  // the rename itself survives a crash
    out.ok = true;
    return out;
}

// Holds an exclusive lock on the settings folder while a write reads,
// changes and replaces the file, so that two editors writing at the same
// moment do not lose each other's change. The lock is advisory and only
// this code takes it.
class FolderLock {
public:
    explicit FolderLock(const fs::path& dir) {
        m_Fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_Fd >= 0)
            while (flock(m_Fd, LOCK_EX) != 0 && errno == EINTR) {}
    }
    ~FolderLock() {
        if (m_Fd >= 0) close(m_Fd);  // closing releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    int fd() const { return m_Fd; }

private:
    int m_Fd = -1;
};

// The file a write replaces: a symbolic link is followed, so that the link
// stays and its target is rewritten.
fs::path writeTarget(const std::string& path) {
    std::error_code ec;
    fs::path p(path);
    if (fs::is_symlink(p, ec)) {
        fs::path real = fs::canonical(p, ec);
        if (!ec) return real;
    }
    return p;
}

bool writeSetting(const std::string& section, const std::string& key, const std::string& text) {
    const std::string s = sectionName(section), k = keyName(key);
    if (!MORVELIN_CHECK(!s.empty() && !k.empty())) return false;

    std::string report;  // shown after the lock is released
    bool ok = false;
    {
        std::lock_guard<std::mutex> guard(g_Mutex);
        const std::string path = SettingsPath();
        const fs::path target = writeTarget(path);
        std::error_code ec;
        if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
        std::string reason;
        std::optional<FolderLock> lock;
        if (!ec) lock.emplace(target.parent_path());
        refresh(path, true);
        Cache& c = g_Cache;
        if (c.unreadable) {
            reason = "the file exists but cannot be read (" + c.unreadableReason +
                     "), so it was left unchanged";
        } else {
            const std::string content = withValue(c.parsed, s, k, encodeValue(text));
            if (content == c.diskContent && c.id.exists) {
                ok = true;
            } else {
                if (ec) {
                    reason = ec.message();
                } else {
                    WriteOutcome w = replaceFile(target, lock->fd(), content, c.id);
                    if (w.ok) {
                        ok = true;
                        struct stat st {};
                        c.readAt = nowNs();
                        c.id = stat(path.c_str(), &st) == 0 ? idOf(st) : FileId{};
                        c.diskContent = content;
                    } else {
                        reason = w.reason;
                    }
                }
                // Either way the value holds for this run.
                c.parsed = parse(content);
            }
        }
        if (ok) {
            g_Reported.erase(path);
        } else if (g_Reported.insert(path).second) {
            report = SettingsWriteFailedText(path, reason);
        }
    }
    if (!report.empty()) messageBox(report, std::string(), BoxIcon::Warning, BoxButtons::Ok);
    return ok;
}

}  // namespace

std::string SettingsWriteFailedText(const std::string& path, const std::string& reason) {
    return "The settings could not be saved to \"" + path + "\": " + reason +
           ". Changed settings last until the program ends.";
}

std::string SettingsPath() {
    if (!g_PathOverride.empty()) return g_PathOverride;
    if (const char* ini = std::getenv("MORVELIN_INI"); ini && *ini) return ini;
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        base = xdg;
    else
        base = homeFolder() + "/.config";
    return base + "/morvelin/" + kFileName;
}

void SetSettingsPath(const std::string& path) {
    std::lock_guard<std::mutex> guard(g_Mutex);
    g_PathOverride = path;
}

std::string ReadTextSetting(const std::string& section, const std::string& key,
                            const std::string& def) {
    std::lock_guard<std::mutex> guard(g_Mutex);
    refresh(SettingsPath(), false);
    return lookup(section, key).value_or(def);
}

int16_t ReadIntSetting(const std::string& section, const std::string& key, int16_t def) {
    std::optional<std::string> text;
    {
        std::lock_guard<std::mutex> guard(g_Mutex);
        refresh(SettingsPath(), false);
        text = lookup(section, key);
    }
    if (!text || text->empty()) return def;
    std::string_view s = *text;
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    uint32_t v = 0;  // wraps like the classic function's arithmetic
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10u + uint32_t(s[i] - '0');
    if (negative) v = 0u - v;
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFFu));
}

bool WriteIntSetting(const std::string& section, const std::string& key, int value) {
    return writeSetting(section, key, std::to_string(value));
}

bool WriteTextSetting(const std::string& section, const std::string& key, const std::string& text) {
    return writeSetting(section, key, text);
}

}  // namespace morvelin
