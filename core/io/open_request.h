// The message a second start of the editor sends to the one already
// running: the paths of the files to open, nothing else. The running
// editor opens them as files named on its command line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvelin {

inline constexpr const char* kOpenRequestHeader = "MORVELIN-OPEN 1\n";
// Larger messages, more files or longer paths are not a request.
inline constexpr std::size_t kMaxOpenRequestBytes = 256 * 1024;
inline constexpr std::size_t kMaxOpenRequestFiles = 256;
inline constexpr std::size_t kMaxOpenRequestPath = 4096;

// The header followed by each absolute path and a NUL byte. No files at
// all asks the running editor only to come to the front.
std::string EncodeOpenRequest(const std::vector<std::string>& paths);
// The paths of a well-formed request; nothing for anything else (a wrong
// header, a relative or empty path, a missing last NUL, too much).
std::optional<std::vector<std::string>> DecodeOpenRequest(std::string_view message);

}  // namespace morvelin
