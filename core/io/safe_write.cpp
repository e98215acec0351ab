// Replacing files through flushed temporary files, and the stale
// temporaries of saves that were killed half way.
#include "core/io/safe_write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace morvelin {

namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

bool Fail(std::string* reason, std::string text) {
    if (reason) *reason = std::move(text);
    return false;
}

// A rename onto a link would replace the link itself, so a link is followed to the file behind it.
// When canonical fails, as for a link whose file is gone, the link's own path is kept.
fs::path Resolved(const std::string& target) {
    fs::path path(target);
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        fs::path real = fs::canonical(path, ec);
        if (!ec) path = real;
    }
    return path;
}

fs::path FolderOf(const fs::path& path) {
    fs::path dir = path.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

// Whether a process of that id is running (or may be: one of another user
// counts as running).
bool ProcessRuns(long pid) {
    if (pid <= 0) return true;
    if (pid == long(::getpid())) return true;
    // Signal 0 sends nothing and only checks the id. EPERM still means that a process is there, so
    // ESRCH alone counts as gone.
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

std::function<int(int)>& SyncCall() {
    static std::function<int(int)> call;
    return call;
}

}  // namespace

int SyncToDisk(int fd) {
    const std::function<int(int)>& call = SyncCall();
    return call ? call(fd) : ::fsync(fd);
}

// Returns the former call so that the caller can put it back; an empty one makes SyncToDisk use
// fsync again.
std::function<int(int)> SetSyncCall(std::function<int(int)> call) {
    std::function<int(int)> previous = std::move(SyncCall());
    SyncCall() = std::move(call);
    return previous;
}

bool MayWriteFile(const std::string& path, std::string* reason) {
    const fs::path real = Resolved(path);
    struct stat st {};
    if (::stat(real.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Fail(reason, "it is a folder");
        if (!S_ISREG(st.st_mode)) return Fail(reason, "it is not a regular file");
        // For root, access succeeds even without write bits, and a rename needs no right on the
        // file itself, so the bits are tested here.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return Fail(reason, "the file is read-only");
        if (::access(real.c_str(), W_OK) != 0) return Fail(reason, ErrnoText(errno));
    } else if (errno != ENOENT) {
        return Fail(reason, ErrnoText(errno));
    }
    // The file is replaced by a new one, so its folder must take new files.
    const fs::path dir = FolderOf(real);
    if (::access(dir.c_str(), W_OK) != 0) return Fail(reason, "the folder: " + ErrnoText(errno));
    return true;
}

// The temporary stands in the target's own folder because rename cannot cross file systems. The
// process id in its name lets RemoveStaleTemporaries spare saves still running.
std::string TemporaryTemplate(const std::string& target) {
    const fs::path path(target);
    return (FolderOf(path) /
            ("." + path.filename().string() + "." + std::to_string(long(::getpid())) + ".XXXXXX"))
        .string();
}

int RemoveStaleTemporaries(const std::string& target) {
    const fs::path path = Resolved(target);
    const std::string prefix = "." + path.filename().string() + ".";
    int removed = 0;
    std::error_code ec;
    fs::directory_iterator it(FolderOf(path), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() + 7 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // "<pid>.<6 characters>" after the prefix.
        const std::string rest = name.substr(prefix.size());
        // For the target a.txt, the name .a.txt.1234.Xy12Za leaves 1234.Xy12Za, 11 characters, so
        // the dot is expected at index 4. The length test above leaves at least 8 characters, so
        // the subtraction cannot wrap.
        const size_t dot = rest.size() - 7;
        // At most nine digits keep stol from throwing and the value within a pid_t.
        if (rest[dot] != '.' || dot == 0 || dot > 9) continue;
        bool digits = true;
        for (size_t i = 0; i < dot; ++i) digits = digits && rest[i] >= '0' && rest[i] <= '9';
        if (!digits) continue;
        if (ProcessRuns(std::stol(rest.substr(0, dot)))) continue;
        std::error_code kind;
        // is_regular_file follows links, hence the second test.
        if (!it->is_regular_file(kind) || it->is_symlink(kind)) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

// The target keeps its old contents until the rename. Everything before that works on a temporary,
// which is removed again when a step fails.
bool ReplaceFileSafely(const std::string& target, std::string_view data, std::string* reason) {
    if (target.empty()) return Fail(reason, "no file name was given");
    if (!MayWriteFile(target, reason)) return false;
    const fs::path path = Resolved(target);
    RemoveStaleTemporaries(path.string());

    std::string tmpl = TemporaryTemplate(path.string());
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return Fail(reason, ErrnoText(errno));
    const std::string tmp(name.data());
    // The error is passed by value, taken before close and unlink can change errno. `open` is
    // false once close has been tried, since the descriptor must not be closed twice.
    auto fail = [&](int err, bool open) {
        if (open) ::close(fd);
        ::unlink(tmp.c_str());
        return Fail(reason, ErrnoText(err));
    };

    // The new file gets the permissions of the one it replaces, or the
    // usual ones for a new file.
    struct stat st {};
    mode_t mode;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // mode 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) return fail(errno, true);

    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno, true);
        }
        if (n == 0) return fail(EIO, true);
        done += size_t(n);
    }
    // Flushed before the rename; otherwise a power cut could leave the target's name on data that
    // never reached the disk.
    if (SyncToDisk(fd) != 0) return fail(errno, true);
    if (::close(fd) != 0) return fail(errno, false);
    if (std::rename(tmp.c_str(), path.c_str()) != 0) return fail(errno, false);
    // The rename itself survives a power cut once the folder is flushed.
    const int dirFd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The target is already replaced here, so failing to open or flush the folder does not change
    // the result.
    if (dirFd >= 0) {
        SyncToDisk(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace morvelin
