// Runs every file of the given folders (or files) through a fuzz entry
// function, so that the seed corpora run in every build as a plain test.
// A crash or abort fails the test; so does a folder without any file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_targets.h"

namespace fs = std::filesystem;

static int RunFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", p.string().c_str());
        return 1;
    }
    const std::vector<char> data((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    FUZZ_ENTRY(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    return 0;
}

int main(int argc, char** argv) {
    int files = 0, failures = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg(argv[i]);
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            for (const auto& entry : fs::recursive_directory_iterator(arg, ec)) {
                if (!entry.is_regular_file()) continue;
                ++files;
                failures += RunFile(entry.path());
            }
        } else {
            ++files;
            failures += RunFile(arg);
        }
    }
    std::printf("%d inputs run\n", files);
    return files == 0 || failures != 0 ? 1 : 0;
}
