// How the model's whole-program actions scale, from 1 000 to 100 000
// modules of the real database, as a cost per module ("per_module",
// seconds): selecting everything (Select All, and an area selection of
// the whole picture), deleting a module that feeds others (per delete and undo), resolving the
// references of a freshly read program, re-Position and building the
// graphic view's picture. Each should cost the same per module at every
// size.
//
// The sizes run interleaved in random order, five times each, and the
// medians are reported (pass other --benchmark_* flags to change that).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/dbase/database_file.h"
#include "core/dbase/ndr_dbase.h"
#include "core/graphic/graphic_edit.h"
#include "core/graphic/graphic_layout.h"
#include "core/graphic/placement.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/settings/settings.h"
#include "core/textview/module_selection.h"
#include "core/ui/scripted_ui.h"
#include "core/undo/undo.h"

namespace {

using namespace morvelin;

const NdrDbase& Database() { return ShippedDatabase(); }

std::string ProgramOf(int n) { return ChainProgram(n, false); }

const std::string& TextOf(int n) {
    static std::map<int, std::string> texts;
    auto it = texts.find(n);
    if (it == texts.end()) it = texts.emplace(n, ProgramOf(n)).first;
    return it->second;
}

std::unique_ptr<NdrFile> Read(int n, bool resolve) {
    auto p = std::make_unique<NdrFile>(Database());
    if (ReadProgramText(TextOf(n), &Database(), true, *p) == 0) std::exit(1);
    if (resolve) ResolveConnections(*p, false);
    return p;
}

// One program per size, read once, laid out by re-Position: the actions
// that leave the program as it was share it.
NdrFile& Shared(int n) {
    static std::map<int, std::unique_ptr<NdrFile>> programs;
    auto it = programs.find(n);
    if (it == programs.end()) {
        SuppressUndo quiet;
        auto p = Read(n, true);
        Reposition(*p);
        it = programs.emplace(n, std::move(p)).first;
    }
    return *it->second;
}

void PerModule(benchmark::State& state, double modules) {
    state.counters["per_module"] = benchmark::Counter(
        modules, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SelectAll(benchmark::State& state) {
    const int n = int(state.range(0));
    NdrFile& p = Shared(n);
    ModuleSelection sel;
    sel.SetProgram(&p);
    for (auto _ : state) {
        sel.SelectAll(&p);
        benchmark::DoNotOptimize(sel.First());
    }
    PerModule(state, n);
}

// What the graphic view does when an area around the whole picture is
// dragged: the boxes inside, gathered as the hit, then applied to the
// selection (which holds the previous area selection, as a second drag
// would find it).
void BM_AreaSelectAll(benchmark::State& state) {
    const int n = int(state.range(0));
    NdrFile& p = Shared(n);
    GraphicLayout layout;
    layout.Build(p, GraphicOptions{});
    const LRect all{-10, -10, layout.ExtentX() + 10, layout.ExtentY() + 10};
    ModuleSelection sel;
    sel.SetProgram(&p);
    for (auto _ : state) {
        ModuleSelection scratch;
        scratch.SetProgram(&p);
        for (Module* m : ModulesInside(layout, all)) scratch.SelectModule(m, kKeyControl);
        ApplyPress(sel, scratch, 0, true);
        benchmark::DoNotOptimize(sel.First());
    }
    PerModule(state, n);
}

// Deletes a knob in the middle of the program, which feeds two inputs,
// as the Delete command does, and undoes it: the delete follows an
// insertion (the undo's), as it does in an edited program.
void BM_DeleteFeedingAndUndo(benchmark::State& state) {
    ScriptedUi ui;
    const int n = int(state.range(0));
    std::unique_ptr<NdrFile> p;
    {
        SuppressUndo quiet;
        p = Read(n, true);
    }
    auto history = std::make_unique<UndoGroup>();
    SetCurrentUndoGroup(history.get());
    const size_t mid = (p->Count() / 2) / 3 * 3 + 1;  // m(3k): a knob
    for (auto _ : state) {
        Module* victim = p->At(mid);
        p->DeleteModules({victim});
        history->UndoSteps(1);
        history->ClearRedo();
    }
    SetCurrentUndoGroup(nullptr);
    if (p->At(mid)->UseCount() == 0) state.SkipWithError("the knob feeds nothing");
    state.counters["modules"] = n;
}

void BM_Resolve(benchmark::State& state) {
    ScriptedUi ui;
    SuppressUndo quiet;
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<NdrFile> p = Read(n, false);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ResolveConnections(*p, false));
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
    PerModule(state, n);
}

void BM_Reposition(benchmark::State& state) {
    SuppressUndo quiet;
    const int n = int(state.range(0));
    NdrFile& p = Shared(n);
    for (auto _ : state) Reposition(p);
    PerModule(state, n);
}

// The graphic view's picture, built again as after any edit.
void BM_LayoutBuild(benchmark::State& state) {
    const int n = int(state.range(0));
    NdrFile& p = Shared(n);
    GraphicLayout layout;
    for (auto _ : state) {
        layout.Build(p, GraphicOptions{});
        benchmark::DoNotOptimize(layout.Wires().size());
    }
    PerModule(state, n);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SelectAll)->Apply(Sizes);
BENCHMARK(BM_AreaSelectAll)->Apply(Sizes);
BENCHMARK(BM_DeleteFeedingAndUndo)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Resolve)->Apply(Sizes);
BENCHMARK(BM_Reposition)->Apply(Sizes);
BENCHMARK(BM_LayoutBuild)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
    SetSettingsPath("/dev/null");
    // "--write-program N FILE" writes the program of N modules the
    // benchmarks read, for timing the command-line tool on it
    // (bench/convert_bench.sh).
    if (argc == 4 && std::string(argv[1]) == "--write-program") {
        const std::string& text = TextOf(std::atoi(argv[2]));
        std::FILE* f = std::fopen(argv[3], "wb");
        const bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (f && std::fclose(f) != 0) return 1;
        return ok ? 0 : 1;
    }
    InitializeInterleaved(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
