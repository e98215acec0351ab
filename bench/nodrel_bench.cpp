// Reading and writing Nodrel programs of 100, 1 000 and 10 000 modules in
// both forms. Each benchmark reports its cost per module ("per_module",
// seconds); it should stay flat as the program grows.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "core/dbase/database_file.h"
#include "core/dbase/ndr_dbase.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/ndr_file.h"
#include "core/settings/settings.h"
#include "core/ui/scripted_ui.h"
#include "core/undo/undo.h"

namespace {

using namespace morvelin;

// Times the conversion of a module program between its in-memory NdrFile and its plain or extended
// form. Each benchmark prepares its input before the timed loop: the reads start from finished
// text or bytes and build a new NdrFile on every pass, while the writes convert one loaded program
// again and again. All of them share the one database that ShippedDatabase loads on its first
// call.
const NdrDbase& Database() { return ShippedDatabase(); }

std::string ProgramOf(int n) { return ChainProgram(n, true); }

// Reading and resolving are separate steps, and the connections can only be resolved once the
// modules have been read. A result of 0 from the reader ends the whole run, since timings of an
// unread program would mean nothing.
std::unique_ptr<NdrFile> Loaded(const std::string& text) {
    auto p = std::make_unique<NdrFile>(Database());
    if (ReadProgramText(text, &Database(), true, *p) == 0) std::exit(1);
    ResolveConnections(*p, false);
    return p;
}

void PerModule(benchmark::State& state, int modules) {
    // The rate is modules times iterations over time, and kInvert turns it into time per module:
    // 50 passes over 1000 modules in 0.5 s give 0.5 / 50000 = 10 microseconds.
    state.counters["per_module"] =
        benchmark::Counter(double(modules), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}

void BM_ReadPlain(benchmark::State& state) {
    ScriptedUi ui;
    SuppressUndo quiet;
    const int n = int(state.range(0));
    const std::string text = ProgramOf(n);
    for (auto _ : state) {
        // The program is made and destroyed inside the loop, so the cost of both counts along with
        // reading and resolving.
        NdrFile p(Database());
        ReadProgramText(text, &Database(), true, p);
        ResolveConnections(p, false);
        benchmark::DoNotOptimize(p.Count());
    }
    PerModule(state, n);
}

void BM_WritePlain(benchmark::State& state) {
    ScriptedUi ui;
    SuppressUndo quiet;
    const int n = int(state.range(0));
    auto p = Loaded(ProgramOf(n));
    for (auto _ : state) benchmark::DoNotOptimize(ProgramText(*p));
    PerModule(state, n);
}

void BM_WriteExtended(benchmark::State& state) {
    ScriptedUi ui;
    SuppressUndo quiet;
    const int n = int(state.range(0));
    auto p = Loaded(ProgramOf(n));
    std::string out, error;
    for (auto _ : state) {
        if (!ProgramArchive(*p, out, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(out);
    }
    PerModule(state, n);
}

void BM_ReadExtended(benchmark::State& state) {
    ScriptedUi ui;
    SuppressUndo quiet;
    const int n = int(state.range(0));
    auto p = Loaded(ProgramOf(n));
    std::string bytes, error;
    ProgramArchive(*p, bytes, error);
    for (auto _ : state) {
        NdrFile back(Database());
        if (!ReadProgramArchive(bytes, "bench.ndx", back)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(back.Count());
    }
    PerModule(state, n);
}

BENCHMARK(BM_ReadPlain)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePlain)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// The extended form numbers every module and field object it holds, at
// most 32766 of them: a program of these modules fits up to about 4 000
// modules, so 3 000 is its largest size here.
BENCHMARK(BM_WriteExtended)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadExtended)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Set before any benchmark runs, because the database is loaded on first use; settings then
    // come from an empty file.
    SetSettingsPath("/dev/null");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
