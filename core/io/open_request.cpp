/*
 * Packs a list of paths into one byte string and unpacks it again. Decoding is all or nothing: one
 * bad path rejects the whole message, while a bare header gives an empty list.
 */
#include "core/io/open_request.h"

namespace morvelin {

std::string EncodeOpenRequest(const std::vector<std::string>& paths) {
    std::string m = kOpenRequestHeader;
    for (const std::string& p : paths) {
        m += p;
        m += '\0';
    }
    return m;
}

std::optional<std::vector<std::string>> DecodeOpenRequest(std::string_view message) {
    const std::string_view header = kOpenRequestHeader;
    if (message.size() > kMaxOpenRequestBytes || message.substr(0, header.size()) != header)
        return std::nullopt;
    std::string_view rest = message.substr(header.size());
    std::vector<std::string> paths;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view path = rest.substr(0, end);
        // The limits are inclusive: a path of exactly 4096 bytes passes, and only the 257th path
        // makes the request fail.
        if (path.empty() || path.front() != '/' || path.size() > kMaxOpenRequestPath ||
            paths.size() == kMaxOpenRequestFiles)
            return std::nullopt;
        paths.emplace_back(path);
        rest.remove_prefix(end + 1);
    }
    return paths;
}

}  // namespace morvelin
