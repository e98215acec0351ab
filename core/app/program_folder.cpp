#include "core/app/program_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/app/database_file.h"
#include "core/settings/settings.h"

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

// The size test keeps the root folder: "/data//" becomes "/data", but "/" stays "/".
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
    if (!ec && fs::is_directory(folder, ec)) return true;
    if (reason) *reason = ec ? ec.message() : std::string("not a folder");
    return false;
}

std::string DataLocationsText() {
    const DataFolders f = CurrentDataFolders();
    std::string s = "Files:\n";
    s += "  settings           " + SettingsPath() + "\n";
    if (f.buildTree) {
        s += "  data (build tree)  " + f.shipped +
             "\n"
             "                     (module database, demo programs, library)\n";
    } else {
        s += "  shipped data       " + f.shipped +
             "\n"
             "                     (module database, demo programs, demo library)\n";
        s += "  user data          " + f.user +
             "\n"
             "                     (SuperModule library, an uploaded module database\n"
             "                      and its backup, used before the shipped one)\n";
    }
    s += "  module database    " + DatabaseFileName(-1).path + "\n";
    s += "  recovery copies    " +
         JoinPath(XdgFolder("XDG_STATE_HOME", ".local/state"), "morvelin/recovery") + "\n";
    return s;
}

}  // namespace morvelin
