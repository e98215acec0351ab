// Settings reads are made from paint code: a read of an unchanged file must
// cost no more than one stat, whatever the file's size. Writes go to disk
// at once and are measured per write.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/settings/settings.h"

using namespace morvelin;

namespace {

// A settings file of `keys` keys in sections of 20, outside the user's own.
std::string makeFile(int keys) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("morvelin-settings-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / ("MORVELIN-" + std::to_string(keys) + ".INI")).string();
    std::ofstream out(path, std::ios::trunc);
    for (int k = 0; k < keys; ++k) {
        if (k % 20 == 0) out << "[Section" << k / 20 << "]\n";
        out << "Key" << k % 20 << "=" << k << "\n";
    }
    out.close();
    SetSettingsPath(path);
    ReadIntSetting("Section0", "Key0", 0);
    // Past the moment when a just-written file is still compared byte for byte.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return path;
}

void BM_ReadIntUnchangedFile(benchmark::State& state) {
    const int keys = int(state.range(0));
    const std::string path = makeFile(keys);
    const std::string section = "section" + std::to_string((keys - 1) / 20);
    long sum = 0;
    for (auto _ : state) sum += ReadIntSetting(section, "KEY3", 0);
    benchmark::DoNotOptimize(sum);
    SetSettingsPath("");
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_ReadIntUnchangedFile)->Arg(20)->Arg(300)->Arg(2000);

void BM_WriteInt(benchmark::State& state) {
    const int keys = int(state.range(0));
    const std::string path = makeFile(keys);
    int v = 0;
    for (auto _ : state) WriteIntSetting("Section0", "Key1", ++v);
    SetSettingsPath("");
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_WriteInt)->Arg(20)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
