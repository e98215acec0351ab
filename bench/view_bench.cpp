// The program views at several program sizes, per call: one repaint of a
// fixed 1000 x 800 viewport, one scroll step (a page down and its repaint),
// one hit-test and one mouse move of a module drag with its repaint, in
// the graphic view (laid out by re-Position) and in the Nodrel text view. A repaint or a scroll
// step should cost the same whatever the number of modules off screen.
//
// Runs offscreen: view_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/commands/commands.h"
#include "core/graphic/graphic_layout.h"
#include "core/graphic/placement.h"
#include "core/io/program_folder.h"
#include "core/program/ndr_file.h"
#include "core/settings/settings.h"
#include "core/textview/module_selection.h"
#include "core/ui/scripted_ui.h"
#include "core/undo/undo.h"
#include "gui/app/main_frame.h"
#include "gui/app/morvelin_app.h"
#include "gui/app/morvelin_doc.h"
#include "gui/graphic/graphic_view.h"
#include "gui/textview/morvelin_view.h"

using namespace morvelin;

namespace {

// A program of n modules of the demo database: one chain of filters fed
// by the head, a knob in the chain's place every fourth module.
std::string ProgramText(int n) {
    std::string t = "HEADM adc \"Bench\" demo 2 2 m0-out m0-out 1 adc-nullobj adc-nullobj\r\n";
    for (int i = 0; i < n; ++i) {
        // Knobs have no signal input, so the chain steps over them. A filter reads module i - 1,
        // or i - 2 when i is a multiple of four: m5 reads m4-out, but m4 reads m2-out because m3
        // is a knob. The first filter reads the head's adc-in1.
        if (i % 4 == 3)
            t += "KNOB m" + std::to_string(i) + " \"K\" 0 1 0.5 0\r\n";
        else
            t += "LOWPASS m" + std::to_string(i) + " " +
                 (i == 0 ? std::string("adc-in1")
                         : "m" + std::to_string(i - 1 - (i % 4 == 0)) + "-out") +
                 " 2000\r\n";
    }
    return t + "TAIL demo\r\n";
}

struct Session {
    // Declared before app, so that it is also destroyed after it; close() keeps the same order.
    std::unique_ptr<ScriptedUi> ui;
    std::unique_ptr<CMorvelinApp> app;
    std::filesystem::path dir;
    // Module count of the loaded program, or -1 before the first one has opened.
    int size = -1;

    ProgramView* open(int n, bool graphic) {
        if (size != n || !app) {
            close();
            dir = std::filesystem::temp_directory_path() / "morvelin-view-bench";
            std::filesystem::create_directories(dir);
            const std::string file = (dir / ("bench" + std::to_string(n) + ".ndr")).string();
            std::ofstream(file, std::ios::binary) << ProgramText(n);
            ui = std::make_unique<ScriptedUi>();
            app = std::make_unique<CMorvelinApp>(false);
            if (!app->InitInstance({QString::fromStdString(file)})) return nullptr;
            size = n;
            app->MainFrame()->show();
            QApplication::processEvents();
            ProgramView* v = view();
            v->parentWidget()->showNormal();
            v->parentWidget()->resize(1000 + 40, 800 + 60);
            v->viewport()->resize(1000, 800);
            app->MainFrame()->RouteCommand(cmd::kViewAsGraphic);
            v = view();
            SuppressUndo quiet;
            Reposition(*v->GetDocument()->Program());
            v->GetDocument()->Program()->m_ZoomRatio = 1.0f;
            v->ModelChanged();
        }
        NdrFile* p = view()->GetDocument()->Program();
        const bool isGraphic = p->GetViewMode() == ViewMode::kGraphic;
        // A change of mode puts a view of the other kind in the window.
        if (graphic != isGraphic)
            app->MainFrame()->RouteCommand(graphic ? cmd::kViewAsGraphic : cmd::kViewAsNodrel);
        ProgramView* v = view();
        if (graphic) p->m_ZoomRatio = 1.0f;
        v->ScrollTo(0, 0);
        v->viewport()->repaint();
        QApplication::processEvents();
        if (!v->viewport()->isVisible()) std::fprintf(stderr, "the view is not shown\n");
        return v;
    }
    ProgramView* view() const { return app->MainFrame()->ActiveView(); }
    void close() {
        if (app) {
            for (const auto& d : app->Documents()) d->SetModifiedFlag(false);
            app->MainFrame()->close();
            app.reset();
        }
        ui.reset();
    }
};

Session& session() {
    static Session s;
    return s;
}

void Repaint(benchmark::State& state, bool graphic) {
    ProgramView* v = session().open(int(state.range(0)), graphic);
    for (auto _ : state) v->viewport()->repaint();
    state.counters["modules"] = double(state.range(0));
}

void Scroll(benchmark::State& state, bool graphic) {
    ProgramView* v = session().open(int(state.range(0)), graphic);
    int y = 0;
    for (auto _ : state) {
        y += 400;
        if (y > 20000) y = 0;
        v->ScrollTo(0, y);
        v->viewport()->repaint();
    }
}

void HitTest(benchmark::State& state, bool graphic) {
    ProgramView* v = session().open(int(state.range(0)), graphic);
    NdrFile* p = v->GetDocument()->Program();
    auto* g = qobject_cast<GrafView*>(v);
    auto* t = qobject_cast<CMorvelinView*>(v);
    ModuleSelection sel;
    sel.SetProgram(p);
    for (auto _ : state) {
        sel.Clear();
        if (g)
            benchmark::DoNotOptimize(HitTestGraphic(g->Graphic(), *p, sel, LPoint{275, 125}, 0));
        else
            benchmark::DoNotOptimize(t->Layout().HitTest(sel, LPoint{40, 60}, 0));
    }
}

void BM_GraphicRepaint(benchmark::State& s) { Repaint(s, true); }
void BM_GraphicScroll(benchmark::State& s) { Scroll(s, true); }
void BM_GraphicHitTest(benchmark::State& s) { HitTest(s, true); }
void BM_TextRepaint(benchmark::State& s) { Repaint(s, false); }
void BM_TextScroll(benchmark::State& s) { Scroll(s, false); }
void BM_TextHitTest(benchmark::State& s) { HitTest(s, false); }

void BM_Reposition(benchmark::State& state) {
    ProgramView* v = session().open(int(state.range(0)), true);
    NdrFile* p = v->GetDocument()->Program();
    SuppressUndo quiet;
    for (auto _ : state) Reposition(*p);
    state.counters["per_module"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

// One mouse move of a drag of one module, as the mouse sends it, and the
// repaint it asks for. The drag is held for the whole run and released
// (one Move command) at the end.
void BM_GraphicDragStep(benchmark::State& state) {
    ProgramView* v = session().open(int(state.range(0)), true);
    QWidget* port = v->viewport();
    const Rect16& b = v->GetDocument()->Program()->At(1)->m_Box;
    const QPoint from = v->LogicalToDevice(LRect{b.left, b.top, b.right, b.top + 20}).center();
    auto send = [port](QEvent::Type type, QPoint at, Qt::MouseButton button,
                       Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), port->mapToGlobal(QPointF(at)), button, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(port, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 100;
        send(QEvent::MouseMove, from + QPoint(2 * step + 1, step + 1), Qt::NoButton,
             Qt::LeftButton);
        port->repaint();
    }
    send(QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
}

}  // namespace

BENCHMARK(BM_GraphicDragStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraphicRepaint)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraphicScroll)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraphicHitTest)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextRepaint)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextScroll)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextHitTest)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reposition)->RangeMultiplier(10)->Range(1000, 10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Only a default: a platform already set in the environment wins. It has to be in place before
    // QApplication is constructed.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::filesystem::path ini =
        std::filesystem::temp_directory_path() / "morvelin-view-bench.ini";
    // The device link writes to a file: no first-start transport question.
    std::ofstream(ini) << "[Drivers]\nCommName=2\n";
    SetSettingsPath(ini.string());
    QApplication app(argc, argv);
    // On Unix, QApplication adopts the locale of the environment. With a decimal comma, C number
    // functions would misread texts such as 0.5, so this must follow the constructor.
    std::setlocale(LC_NUMERIC, "C");
    SetProgramFolder(QCoreApplication::applicationDirPath().toLocal8Bit().toStdString());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The session is a function-local static, destroyed only after main returns. Its widgets must
    // go while the QApplication still exists.
    session().close();
    benchmark::Shutdown();
    return 0;
}
