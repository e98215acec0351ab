// Reading a file that came from outside: only a regular file is read (a
// folder, a FIFO or a device is refused, and opening never blocks), no
// exception escapes, and a failure says why.
#pragma once

#include <cstdint>
#include <string>

namespace morvelin {

struct FileRead {
    bool ok = false;
    std::string data;        // the bytes read (all of them, or the first ones asked for)
    std::string reason;      // why it failed, in words: "it is a folder", "Input/output error", ...
    std::uint64_t size = 0;  // the file's size
    // Nothing by that name (or a part of the path that is no folder).
    bool missing = false;
    // What the open file is, from the descriptor that was read: tells a
    // later look at the path whether it is still the same file.
    std::uint64_t device = 0, inode = 0;
    std::int64_t modifiedNs = 0, changedNs = 0;
};

// The whole file when it is a regular file of at most `limit` bytes.
FileRead ReadRegularFile(const std::string& path, std::uint64_t limit);
// At most the first `count` bytes of a regular file of at most `limit`
// bytes (for telling forms apart before reading the rest).
FileRead ReadFileStart(const std::string& path, std::size_t count, std::uint64_t limit);

// The text for a size limit in a reason: "64 MiB", "512 KiB", "100 bytes".
std::string SizeText(std::uint64_t bytes);

}  // namespace morvelin
