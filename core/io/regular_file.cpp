// Reads files from outside with POSIX calls: non-blocking open, fstat on
// the open descriptor (so what is checked is what is read), a read loop
// that retries on EINTR and reports any other error.
#include "core/io/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace morvelin {

namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

// Opens `path` for reading and checks what it is; -1 with the reason
// filled in when it may not be read.
int OpenRegular(const std::string& path, std::uint64_t limit, FileRead& r) {
    if (path.empty()) {
        r.reason = "no file name was given";
        return -1;
    }
    // Non-blocking: a FIFO without a writer would otherwise block open()
    // for good. A regular file reads the same either way.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        r.missing = errno == ENOENT || errno == ENOTDIR;
        r.reason = ErrnoText(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.reason = ErrnoText(errno);
        ::close(fd);
        return -1;
    }
    r.device = std::uint64_t(st.st_dev);
    r.inode = std::uint64_t(st.st_ino);
    r.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    r.changedNs = std::int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    if (S_ISDIR(st.st_mode)) {
        r.reason = "it is a folder";
    } else if (!S_ISREG(st.st_mode)) {
        r.reason = "it is not a regular file";
    } else if (std::uint64_t(st.st_size) > limit) {
        r.size = std::uint64_t(st.st_size);
        r.reason = "it is larger than " + SizeText(limit);
    } else {
        r.size = std::uint64_t(st.st_size);
        return fd;
    }
    ::close(fd);
    return -1;
}

// Reads up to `count` bytes; false with the reason on a read error.
bool ReadUpTo(int fd, std::size_t count, FileRead& r) {
    try {
        r.data.reserve(std::size_t(std::min<std::uint64_t>(r.size, count)));
        char buf[65536];
        while (r.data.size() < count) {
            const std::size_t want = std::min(sizeof buf, count - r.data.size());
            const ssize_t n = ::read(fd, buf, want);
            if (n > 0) {
                r.data.append(buf, std::size_t(n));
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                r.reason = ErrnoText(errno);
                return false;
            }
        }
    } catch (const std::bad_alloc&) {
        r.reason = "there is not enough memory to read it";
        return false;
    }
    return true;
}

FileRead Read(const std::string& path, std::size_t count, std::uint64_t limit) {
    FileRead r;
    const int fd = OpenRegular(path, limit, r);
    if (fd < 0) return r;
    r.ok = ReadUpTo(fd, count, r);
    ::close(fd);
    // A file that grew past the limit while it was read is refused too.
    if (r.ok && count > limit && r.data.size() > limit) {
        r.ok = false;
        r.reason = "it is larger than " + SizeText(limit);
    }
    if (!r.ok) r.data.clear();
    return r;
}

}  // namespace

FileRead ReadRegularFile(const std::string& path, std::uint64_t limit) {
    // One byte more than the limit shows a file that grew while read.
    const std::uint64_t count = limit == UINT64_MAX ? limit : limit + 1;
    return Read(path, std::size_t(std::min<std::uint64_t>(count, SIZE_MAX)), limit);
}

FileRead ReadFileStart(const std::string& path, std::size_t count, std::uint64_t limit) {
    return Read(path, count, limit);
}

std::string SizeText(std::uint64_t bytes) {
    constexpr std::uint64_t KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024;
    if (bytes >= GiB && bytes % GiB == 0) return std::to_string(bytes / GiB) + " GiB";
    if (bytes >= MiB && bytes % MiB == 0) return std::to_string(bytes / MiB) + " MiB";
    if (bytes >= KiB && bytes % KiB == 0) return std::to_string(bytes / KiB) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace morvelin
