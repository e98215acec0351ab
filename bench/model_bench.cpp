// Whole-program operations of the model at several program sizes, as a
// cost per module: resolving references after reading, giving unique
// names to pasted modules, deleting modules, undoing the delete of all of
// them (with the memory the history takes), and one step of a module drag
// in the graphic picture. The cost per module must stay flat as programs
// grow; a drag step must not grow with the program at all.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/dbase/ndr_dbase.h"
#include "core/graphic/graphic_drag.h"
#include "core/graphic/graphic_edit.h"
#include "core/graphic/graphic_layout.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/module_build.h"
#include "core/nodrel/token_source.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/ui/scripted_ui.h"
#include "core/undo/undo.h"

using namespace morvelin;

namespace {

// A small database of three operators lets the benchmarks build programs in memory, without files.
// ReadProgram turns generated lines into modules through Tokens and BuildModule, and each
// benchmark then times one operation on the result. Building and destroying the program happen
// with the timer paused, so only the operation itself is counted. The order of the editable fields
// here fixes the order of the tokens in ReadProgram's lines: for FILT these are name, in, freq and
// gain.
const char* kDatabase = R"({
{
TYPE:OPERATOR
OPERATOR_NAME:HEADM
}
{
TYPE:ED_STRING
NAME:opstart_name
}
{
TYPE:ED_STRING
NAME:obj_desription
}
{
TYPE:SIGNAL
NAME:null
CONNECT_TAG:null
}
{
TYPE:CONTROL
NAME:zero
CONNECT_TAG:zero
}
{
TYPE:SIGNAL
NAME:left
CONNECT_TAG:left
}
{
TYPE:ED_SIGNAL
NAME:outl
}
{
TYPE:OPERATOREND
}
}
{
{
TYPE:OPERATOR
OPERATOR_NAME:TAIL
}
{
TYPE:ED_STRING
NAME:opstart_name
}
{
TYPE:OPERATOREND
}
}
{
{
TYPE:OPERATOR
OPERATOR_NAME:FILT
}
{
TYPE:ED_STRING
NAME:opstart_name
}
{
TYPE:SIGNAL
NAME:out
CONNECT_TAG:out
}
{
TYPE:CONTROL
NAME:level
CONNECT_TAG:level
}
{
TYPE:ED_SIGNAL
NAME:in
}
{
TYPE:ED_CONTROL
NAME:freq
DEFAULT:0.5
}
{
TYPE:ED_FLOAT
NAME:gain
DEFAULT:1
}
{
TYPE:OPERATOREND
}
}
)";

// Splits the text at white space up front and hands the pieces out one by one. The list does not
// change after construction, so the returned pointers stay valid as long as the object lives.
// Quoted text containing blanks would be split as well.
class Tokens : public TokenSource {
public:
    explicit Tokens(const std::string& text) {
        std::istringstream in(text);
        std::string t;
        while (in >> t) m_Tokens.push_back(t);
    }
    // Returns null at the end and leaves the position unchanged there.
    const char* NextToken() override {
        return m_Pos < m_Tokens.size() ? m_Tokens[m_Pos++].c_str() : nullptr;
    }
    void PushBack() override {
        if (m_Pos) --m_Pos;
    }
    // Nothing to skip, since the constructor has already dropped the white space.
    void SkipBlanks() override {}
    bool AtEnd() const override { return m_Pos >= m_Tokens.size(); }
    int LineNumber() const override { return 1; }

private:
    std::vector<std::string> m_Tokens;
    // Index of the next token to hand out; it equals the list's size at the end.
    size_t m_Pos = 0;
};

// Parsed once, on the first call, which ReadProgram makes while the timer is paused. The object is
// never freed, so it outlives every program that refers to it.
const NdrDbase& Database() {
    static NdrDbase* db = [] {
        auto* d = new NdrDbase();
        d->ParseText(kDatabase);
        return d;
    }();
    return *db;
}

// A program of n modules as the reader leaves it: each module's input
// names the module before it (the first the head), its control input the
// level output of a module far back.
std::unique_ptr<NdrFile> ReadProgram(int n) {
    auto p = std::make_unique<NdrFile>(Database());
    p->LoadNew("bench");
    std::string prev = "adc-left";
    for (int i = 0; i < n; ++i) {
        const std::string name = "f" + std::to_string(i);
        const std::string ctl = i >= 7 ? "f" + std::to_string(i - 7) + "-level" : "0.5";
        Tokens t("FILT " + name + " " + prev + " " + ctl + " 1");
        auto m = std::make_unique<Module>();
        ReadModule(Database(), t, *m);
        p->InsertAt(p->Count() - 1, std::move(m));
        prev = name + "-out";
    }
    p->FindHeadTail();
    return p;
}

void BM_ResolveConnections(benchmark::State& state) {
    ScriptedUi quiet;
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<NdrFile> p = ReadProgram(n);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ResolveConnections(*p, true));
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
    state.counters["per_module"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_MakeNameUniqueOfPastedModules(benchmark::State& state) {
    ScriptedUi quiet;
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<NdrFile> p = ReadProgram(n);
        ResolveConnections(*p, false);
        // Paste a copy of every module: each copy clashes with its model.
        std::vector<std::unique_ptr<Module>> copies;
        for (size_t i = 1; i + 1 < p->Count(); ++i) copies.push_back(p->At(i)->Clone());
        std::vector<Module*> pasted;
        for (auto& c : copies) pasted.push_back(c.get());
        p->AddModules(copies, p->At(p->Count() - 2), false);
        state.ResumeTiming();
        for (Module* m : pasted) p->MakeNameUnique(*m, 0);
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
    state.counters["per_module"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_DeleteModule(benchmark::State& state) {
    ScriptedUi quiet;
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<NdrFile> p = ReadProgram(n);
        ResolveConnections(*p, false);
        auto history = std::make_unique<UndoGroup>();
        std::vector<Module*> victims;
        // Every other module, spread over the whole program.
        for (size_t i = 1; i + 1 < p->Count(); i += 2) victims.push_back(p->At(i));
        state.ResumeTiming();
        {
            ScopedUndoGroup cmd("Delete Modules");
            for (Module* m : victims) p->DeleteModule(m);
            cmd.commit();
        }
        state.PauseTiming();
        history.reset();
        p.reset();
        state.ResumeTiming();
    }
    const double deleted = double(n / 2);
    state.counters["per_module"] = benchmark::Counter(
        deleted, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * int64_t(deleted));
}

// The resident size of the process now, in bytes.
double ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * 4096.0;
}

// Deletes every module as one command, then undoes it: the time of both,
// and what the memory grew by over the program itself once the command was
// recorded and once it was undone (kept for Redo).
void BM_DeleteAllThenUndo(benchmark::State& state) {
    ScriptedUi quiet;
    const int n = int(state.range(0));
    double program = 0, deleted = 0, undone = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double start = ResidentBytes();
        std::unique_ptr<NdrFile> p = ReadProgram(n);
        ResolveConnections(*p, false);
        auto history = std::make_unique<UndoGroup>();
        std::vector<Module*> victims;
        for (size_t i = 1; i + 1 < p->Count(); ++i) victims.push_back(p->At(i));
        const double loaded = ResidentBytes();
        state.ResumeTiming();
        {
            ScopedUndoGroup cmd("Delete Modules");
            for (Module* m : victims) p->DeleteModule(m);
            cmd.commit();
        }
        state.PauseTiming();
        const double afterDelete = ResidentBytes();
        state.ResumeTiming();
        history->UndoSteps(1);
        state.PauseTiming();
        if (p->Count() != size_t(n) + 2) state.SkipWithError("the undo gave back too few modules");
        program = loaded - start;
        deleted = afterDelete - loaded;
        undone = ResidentBytes() - loaded;
        history.reset();
        p.reset();
        state.ResumeTiming();
    }
    state.counters["program_MB"] = program / 1e6;
    state.counters["history_after_delete_MB"] = deleted / 1e6;
    state.counters["history_after_undo_MB"] = undone / 1e6;
    state.counters["per_module"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One mouse move of a one-module drag in the graphic picture: arg 1 with
// the picture rebuilt after the move (what the view did before), arg 0
// with GraphicDrag moving only the module's cells and wires.
void BM_DragStep(benchmark::State& state) {
    ScriptedUi quiet;
    const int n = int(state.range(0));
    const bool rebuild = state.range(1) != 0;
    std::unique_ptr<NdrFile> p = ReadProgram(n);
    ResolveConnections(*p, false);
    GraphicLayout layout;
    layout.Build(*p, GraphicOptions{});
    Module* m = p->At(size_t(n / 2));
    const LPoint grab{m->m_Box.left + 5, m->m_Box.top + 5};
    GraphicDrag drag;
    drag.BeginModules({m}, grab, nullptr);
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 200;
        const LPoint to{grab.x + 3 * step, grab.y + 2 * step};
        if (rebuild) {
            DragSelectionTo({m}, to.x - 5, to.y - 5);
            layout.Build(*p, GraphicOptions{});
        } else {
            drag.MoveModulesTo(to, &layout, GraphicOptions{});
        }
    }
    drag.Abandon();
}

}  // namespace

BENCHMARK(BM_DeleteAllThenUndo)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragStep)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}})
    ->ArgNames({"modules", "rebuild"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResolveConnections)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeNameUniqueOfPastedModules)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteModule)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
