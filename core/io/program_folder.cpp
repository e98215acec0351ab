/*
 * Finds the folder of the executable and derives from it, and from the environment, where shipped
 * and user data live. CurrentDataFolders passes the results of ProgramFolder and XdgFolder to
 * DataFoldersFor, which chooses the layout by whether the marker file exists. The override is one
 * process-wide string that ProgramFolder consults before its own lookup.
 */
#include "core/io/program_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef MORVELIN_VERSION
#error "the build defines MORVELIN_VERSION"
#endif
#ifndef MORVELIN_SHIPPED_FROM_PROGRAM
#define MORVELIN_SHIPPED_FROM_PROGRAM "../share/morvelin"
#endif

namespace morvelin {

namespace fs = std::filesystem;

namespace {

std::string g_Override;

// Stops at one character so that the root folder survives: "/opt//" becomes "/opt", but "/" stays
// "/".
std::string withoutTrailingSeparator(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string executableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) return exe.parent_path().string();
    const fs::path cwd = fs::current_path(ec);
    return ec ? std::string(".") : cwd.string();
}

std::string homeFolder() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

}  // namespace

const char* ProgramVersion() { return MORVELIN_VERSION; }

std::string ProgramFolder() {
    if (!g_Override.empty()) return g_Override;
    // Looked up once, at the first call without an override, so a later change of the current
    // folder does not move the fallback.
    static const std::string folder = withoutTrailingSeparator(executableFolder());
    return folder;
}

void SetProgramFolder(const std::string& folder) { g_Override = withoutTrailingSeparator(folder); }

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + '/' + name;
}

std::string XdgFolder(const char* variable, const char* homeRelative) {
    if (const char* x = std::getenv(variable); x && *x && fs::path(x).is_absolute())
        return withoutTrailingSeparator(x);
    return JoinPath(homeFolder(), homeRelative);
}

DataFolders DataFoldersFor(const std::string& programFolder, const std::string& dataHome) {
    DataFolders f;
    std::error_code ec;
    f.buildTree = fs::exists(fs::path(programFolder) / kBuildTreeMarker, ec);
    if (f.buildTree) {
        f.shipped = f.user = programFolder;
        return f;
    }
    // With the default relative path, "/usr/bin" becomes "/usr/bin/../share/morvelin" and then
    // "/usr/share/morvelin". The ".." is resolved in the text alone, without looking at the disk.
    f.shipped = withoutTrailingSeparator(
        (fs::path(programFolder) / MORVELIN_SHIPPED_FROM_PROGRAM).lexically_normal().string());
    f.user = JoinPath(dataHome, "morvelin");
    return f;
}

DataFolders CurrentDataFolders() {
    return DataFoldersFor(ProgramFolder(), XdgFolder("XDG_DATA_HOME", ".local/share"));
}

bool MakeFolder(const std::string& folder, std::string* reason) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // A folder that already exists is a success, because create_directories reports no error for
    // it.
    if (!ec && fs::is_directory(folder, ec)) return true;
    if (reason) *reason = ec ? ec.message() : std::string("not a folder");
    return false;
}

}  // namespace morvelin
