// The editor's interactive actions on the graphic view at 100, 1 000 and
// 10 000 modules, driven as a user drives them (events into the real
// widgets, offscreen) and measured with the paint they cause: a wheel
// step, a Page Down, a Ctrl+wheel zoom step, Zoom to Fit, re-Position and
// Select All from the menu, an area selection of the whole picture and
// the delete of a module that feeds others (with its undo). The scroll
// and zoom steps run at the zoom a program opens with (fit), at that zoom
// ×3.4 and at zoom 1.
//
// Each program is a grid of filters and delays fed by knobs, in its own
// window of 1000 x 800 (re-Position has copies of its own). The sizes and zooms run
// interleaved in random order, five times each (a fixed number of
// actions per run), and the medians are reported. Counters: "paints" and "painted_kpx" (thousands
// of device pixels painted) per action, so a step that paints the whole window shows.
//
// Runs offscreen: editor_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/commands/commands.h"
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

using namespace morvelin;

namespace {

constexpr int kSizes[] = {100, 1000, 10000};
constexpr int kWidth = 1000, kHeight = 800;

// n modules in a grid of 100 columns (20 below 1 000 modules) at 150
// units: a knob every third module, feeding the filter and the delay
// after it, the filters and delays in one chain from the head's input to
// its output.
std::string ProgramText(int n) {
    const int cols = n < 1000 ? 20 : 100;
    std::string body;
    std::string prev = "adc-left", knob = "adc-zero";
    for (int i = 0; i < n; ++i) {
        const std::string name = "m" + std::to_string(i);
        const std::string pos = " ;=" + std::to_string(100 + (i % cols) * 150) + "," +
                                std::to_string(100 + (i / cols) * 150) + ",100,0\r\n";
        switch (i % 3) {
        case 0:
            body += "KNOB " + name + " \"Knob " + std::to_string(i) + "\" 0 1 0.5 0" + pos;
            knob = name + "-out";
            break;
        case 1:
            body += "FILTER " + name + " " + prev + " 0 " + knob + " 0.707" + pos;
            prev = name + "-out";
            break;
        default:
            body += "DELAY " + name + " " + prev + " 1000 " + knob + " 0.3 0.5" + pos;
            prev = name + "-out";
            break;
        }
    }
    return "HEADM adc \"Bench\" bench 2 2 " + prev + " adc-null 4 adc-nullobj adc-nullobj\r\n" +
           body + "TAIL tail\r\n";
}

// Counts the paints of a viewport and the pixels they cover.
class PaintCounter : public QObject {
public:
    int paints = 0;
    double pixels = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region())
                pixels += double(r.width()) * r.height();
        }
        return false;
    }
};

struct Window {
    GrafView* view = nullptr;
    QMdiSubWindow* sub = nullptr;
    float fit = 1.0f;
    PaintCounter counter;
};

class Session {
public:
    // The window of n modules; `relaid`: the copy that re-Position lays out
    // again (the others keep their grid).
    Window& open(int n, bool relaid = false) {
        if (!m_App) start();
        Window& w = m_Windows.at(relaid ? -n : n);
        QMdiArea* area = m_App->MainFrame()->findChild<QMdiArea*>();
        if (area->activeSubWindow() != w.sub || !w.sub->isVisible()) {
            // One window shown at a time: the others would be painted
            // again whenever one over them changes.
            for (auto& [k, other] : m_Windows)
                if (other.sub != w.sub) other.sub->hide();
            w.sub->show();
            area->setActiveSubWindow(w.sub);
            settle();
        }
        return w;
    }
    void close() {
        if (!m_App) return;
        for (const auto& d : m_App->Documents()) d->SetModifiedFlag(false);
        m_App->MainFrame()->close();
        m_App.reset();
        m_Ui.reset();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

private:
    void start() {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / "morvelin-editor-bench";
        std::filesystem::create_directories(dir);
        QStringList files;
        for (const char* kind : {"grid", "relaid"})
            for (int n : kSizes) {
                const std::string file = (dir / (kind + std::to_string(n) + ".ndr")).string();
                std::ofstream(file, std::ios::binary) << ProgramText(n);
                files << QString::fromStdString(file);
            }
        m_Ui = std::make_unique<ScriptedUi>();
        m_App = std::make_unique<CMorvelinApp>(false);
        if (!m_App->InitInstance(files)) {
            std::fprintf(stderr, "the programs did not open\n");
            std::exit(1);
        }
        CMainFrame* frame = m_App->MainFrame();
        frame->resize(kWidth + 200, kHeight + 200);
        frame->show();
        settle();
        QMdiArea* area = frame->findChild<QMdiArea*>();
        for (QMdiSubWindow* sub : area->subWindowList()) {
            area->setActiveSubWindow(sub);
            ProgramView* shown = frame->ActiveView();
            if (!shown) continue;
            NdrFile* p = shown->GetDocument()->Program();
            const int n = int(p->Count()) - 2;
            sub->showNormal();
            sub->resize(kWidth + (sub->width() - shown->viewport()->width()),
                        kHeight + (sub->height() - shown->viewport()->height()));
            settle();
            // A program shown as text gets a graphic view in its window.
            frame->RouteCommand(cmd::kViewAsGraphic);
            auto* v = qobject_cast<GrafView*>(frame->ActiveView());
            if (!v) continue;
            frame->RouteCommand(cmd::kZoomToFit);
            settle();
            const bool relaid = QString::fromStdString(p->m_Path).contains(QLatin1String("relaid"),
                                                                           Qt::CaseInsensitive);
            Window& w = m_Windows[relaid ? -n : n];
            w.view = v;
            w.sub = sub;
            w.fit = v->Geometry().Ratio();
            v->viewport()->installEventFilter(&w.counter);
            std::fprintf(stderr, "%s: viewport %dx%d, fit zoom %.4f\n", p->m_Path.c_str(),
                         v->viewport()->width(), v->viewport()->height(), double(w.fit));
        }
        for (int n : kSizes)
            if (!m_Windows.count(n) || !m_Windows.count(-n)) {
                std::fprintf(stderr, "no graphic view for %d modules\n", n);
                std::exit(1);
            }
    }

    std::unique_ptr<ScriptedUi> m_Ui;
    std::unique_ptr<CMorvelinApp> m_App;
    std::map<int, Window> m_Windows;
};

Session& session() {
    static Session s;
    return s;
}

// The zooms a step runs at: 0 the fit, 1 the fit ×3.4 (three zoom steps
// in), 2 zoom 1.
Window& Prepare(benchmark::State& state) {
    Window& w = session().open(int(state.range(0)));
    GrafView* v = w.view;
    float* ratio = v->Geometry().RatioPointer();
    const int zoom = state.range(1);
    *ratio = zoom == 0 ? w.fit : zoom == 1 ? w.fit * 1.5f * 1.5f * 1.5f : 1.0f;
    v->ScrollTo(0, 0);
    v->viewport()->repaint();
    Session::settle();
    return w;
}

void Report(benchmark::State& state, Window& w, int paints0, double pixels0) {
    const double n = double(state.iterations());
    state.counters["paints"] = (w.counter.paints - paints0) / n;
    state.counters["painted_kpx"] = (w.counter.pixels - pixels0) / n / 1000.0;
    state.counters["modules"] = double(state.range(0));
}

void SendWheel(QWidget* target, int dy, Qt::KeyboardModifiers mods) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

// One step per iteration; the direction turns where the view cannot
// scroll further.
template <class Step>
void ScrollSteps(benchmark::State& state, Step step) {
    Window& w = Prepare(state);
    GrafView* v = w.view;
    const int paints0 = w.counter.paints;
    const double pixels0 = w.counter.pixels;
    int direction = 1;
    for (auto _ : state) {
        const int before = v->Geometry().ScrollY();
        step(v, direction);
        QApplication::processEvents();
        if (v->Geometry().ScrollY() == before) direction = -direction;
    }
    Report(state, w, paints0, pixels0);
}

void BM_WheelStep(benchmark::State& state) {
    ScrollSteps(state,
                [](GrafView* v, int dir) { SendWheel(v->viewport(), -120 * dir, Qt::NoModifier); });
}

void BM_PageStep(benchmark::State& state) {
    ScrollSteps(state, [](GrafView* v, int dir) {
        QKeyEvent press(QEvent::KeyPress, dir > 0 ? Qt::Key_PageDown : Qt::Key_PageUp,
                        Qt::NoModifier);
        QApplication::sendEvent(v, &press);
    });
}

// Ctrl+wheel at the centre, in and out by turns.
void BM_ZoomStep(benchmark::State& state) {
    Window& w = Prepare(state);
    GrafView* v = w.view;
    const int paints0 = w.counter.paints;
    const double pixels0 = w.counter.pixels;
    int i = 0;
    for (auto _ : state) {
        SendWheel(v->viewport(), (i++ & 1) ? -120 : 120, Qt::ControlModifier);
        QApplication::processEvents();
    }
    Report(state, w, paints0, pixels0);
}

template <class Action>
void MenuAction(benchmark::State& state, Action action, bool relaid = false) {
    Window& w = session().open(int(state.range(0)), relaid);
    CMainFrame* frame = CMorvelinApp::Instance()->MainFrame();
    frame->RouteCommand(cmd::kZoomToFit);
    Session::settle();
    const int paints0 = w.counter.paints;
    const double pixels0 = w.counter.pixels;
    for (auto _ : state) {
        action(frame, w.view);
        QApplication::processEvents();
    }
    Report(state, w, paints0, pixels0);
    w.view->Selection().Clear();
    w.view->viewport()->update();
    Session::settle();
}

void BM_ZoomToFitMenu(benchmark::State& state) {
    MenuAction(state, [](CMainFrame* f, GrafView*) { f->RouteCommand(cmd::kZoomToFit); });
}

void BM_RepositionMenu(benchmark::State& state) {
    MenuAction(
        state, [](CMainFrame* f, GrafView*) { f->RouteCommand(cmd::kReposition); }, true);
}

void BM_SelectAllMenu(benchmark::State& state) {
    MenuAction(state, [](CMainFrame* f, GrafView*) { f->RouteCommand(cmd::kSelectAll); });
}

void Mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), target->mapToGlobal(QPointF(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// Drags from the window's bottom right corner (empty at the fit) to its
// top left: every box is inside.
void BM_AreaSelectAll(benchmark::State& state) {
    MenuAction(state, [](CMainFrame*, GrafView* v) {
        QWidget* vp = v->viewport();
        const QPoint from(vp->width() - 2, vp->height() - 2), to(1, 1);
        Mouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton);
        Mouse(vp, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        Mouse(vp, QEvent::MouseMove, to, Qt::LeftButton);
        Mouse(vp, QEvent::MouseButtonRelease, to, Qt::NoButton);
    });
}

// Selects the knob in the middle of the program, deletes it, undoes.
void BM_DeleteFeedingAndUndo(benchmark::State& state) {
    MenuAction(state, [](CMainFrame* f, GrafView* v) {
        NdrFile* p = v->GetDocument()->Program();
        const size_t mid = (p->Count() / 2) / 3 * 3 + 1;  // m(3k): a knob
        v->Selection().SelectModule(p->At(mid), 0);
        f->RouteCommand(cmd::kDeleteKey);
        QApplication::processEvents();
        f->RouteCommand(cmd::kEditUndo);
    });
}

// A fixed number of steps: a step that cannot move costs nothing and one
// that moves a millisecond, so a count estimated from the first steps
// would run for minutes.
void Zooms(benchmark::internal::Benchmark* b) {
    for (int n : kSizes)
        for (int z = 0; z < 3; ++z) b->Args({n, z});
    b->ArgNames({"modules", "zoom"})->Unit(benchmark::kMicrosecond)->Iterations(50);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int n : kSizes) b->Args({n});
    b->ArgNames({"modules"})->Unit(benchmark::kMicrosecond)->Iterations(10);
}

BENCHMARK(BM_WheelStep)->Apply(Zooms);
BENCHMARK(BM_PageStep)->Apply(Zooms);
BENCHMARK(BM_ZoomStep)->Apply(Zooms);
BENCHMARK(BM_ZoomToFitMenu)->Apply(Sizes);
BENCHMARK(BM_RepositionMenu)->Apply(Sizes);
BENCHMARK(BM_SelectAllMenu)->Apply(Sizes);
BENCHMARK(BM_AreaSelectAll)->Apply(Sizes);
BENCHMARK(BM_DeleteFeedingAndUndo)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::filesystem::path ini =
        std::filesystem::temp_directory_path() / "morvelin-editor-bench.ini";
    // The device link writes to a file: no first-start transport question.
    std::ofstream(ini) << "[Drivers]\nCommName=2\n";
    SetSettingsPath(ini.string());
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    SetProgramFolder(QCoreApplication::applicationDirPath().toLocal8Bit().toStdString());
    InitializeInterleaved(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    session().close();
    benchmark::Shutdown();
    return 0;
}
