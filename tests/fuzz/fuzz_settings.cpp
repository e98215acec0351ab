// Fuzz entry for the settings parser: any file content is read, a value
// written reads back as written, and the keys it did not write keep their
// values.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/settings/settings.h"
#include "core/ui/scripted_ui.h"
#include "tests/fuzz/fuzz_targets.h"

namespace {

using namespace morvelin;

const std::string& FuzzSettingsPath() {
    static const std::string path = [] {
        char name[] = "/tmp/morvelin-fuzz-settings-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) std::abort();
        close(fd);
        SetSettingsPath(name);
        return std::string(name);
    }();
    return path;
}

// Keys whose values the write must leave alone, found or not.
const char* const kOthers[][2] = {{"Mode", "TextOnly"}, {"Views", "mode"}, {"Fuzz", "other"}};

}  // namespace

int FuzzSettings(const uint8_t* data, size_t size) {
    const std::string& path = FuzzSettingsPath();
    ScriptedUi ui;
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) std::abort();
        if (size && std::fwrite(data, 1, size, f) != size) std::abort();
        std::fclose(f);
    }
    // Seen as changed even within the same clock tick.
    SetSettingsPath("");
    SetSettingsPath(path);
    std::string before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = ReadTextSetting(kOthers[i][0], kOthers[i][1], "\x01none");
    // A printable value made of the input's first bytes.
    std::string value;
    for (size_t i = 0; i < size && value.size() < 40; ++i) value += char(0x20 + (data[i] % 0x5F));
    if (!WriteTextSetting("Fuzz", "written", value)) return 0;  // e.g. a file that cannot be read
    if (ReadTextSetting("Fuzz", "written", "\x01none") != value) {
        std::fprintf(stderr, "written value \"%s\" does not read back\n", value.c_str());
        std::abort();
    }
    for (int i = 0; i < 3; ++i)
        if (ReadTextSetting(kOthers[i][0], kOthers[i][1], "\x01none") != before[i]) {
            std::fprintf(stderr, "writing changed [%s] %s\n", kOthers[i][0], kOthers[i][1]);
            std::abort();
        }
    return 0;
}
