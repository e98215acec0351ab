// Gives each test process a settings file of its own.
//
// ctest runs every test of a binary as a separate process, many at once,
// and each binary's MORVELIN_INI names one file. A test that writes a
// setting (and restores it afterwards) would otherwise be seen by the
// tests running beside it. Before any test runs, MORVELIN_INI is pointed
// at "<that file>.<process id>", which starts empty and is removed when
// the process ends.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct PerProcessSettings {
    PerProcessSettings() {
        const char* base = std::getenv("MORVELIN_INI");
        if (!base || !*base) return;
        path = std::string(base) + "." + std::to_string(getpid());
        std::error_code ec;
        std::filesystem::remove(path, ec);  // a file left by an earlier process of that id
        setenv("MORVELIN_INI", path.c_str(), 1);
    }
    ~PerProcessSettings() {
        if (path.empty()) return;
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    std::string path;
};

PerProcessSettings g_PerProcessSettings;

}  // namespace
