#include "core/io/program_folder.h"

#include <filesystem>
#include <system_error>

namespace morvelin {

namespace {

std::string g_Override;

std::string withoutTrailingSeparator(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string executableFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) return exe.parent_path().string();
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    return ec ? std::string(".") : cwd.string();
}

}  // namespace

std::string ProgramFolder() {
    if (!g_Override.empty()) return g_Override;
    static const std::string folder = withoutTrailingSeparator(executableFolder());
    return folder;
}

void SetProgramFolder(const std::string& folder) { g_Override = withoutTrailingSeparator(folder); }

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + '/' + name;
}

}  // namespace morvelin
