// Finding one's way in a big graphic with real key events: Find and Find
// Next show a module off screen at a readable zoom, Go to module completes
// and goes, the arrows go to the nearest module, Tab through program
// order, Shift+arrows move the selection as one "Move", Enter opens the
// specifier display, Escape clears, and the focused module is described.
#include "core/graphic/graphic_navigation.h"

#include <QCompleter>
#include <QLineEdit>
#include <QtTest>

#include "core/commands/commands.h"
#include "core/graphic/graphic_geometry.h"
#include "core/program/module.h"
#include "core/undo/undo.h"
#include "gui/dialogs/go_to_module_dialog.h"
#include "gui/graphic/graphic_view.h"
#include "gui/graphic/overview_window.h"
#include "gui/moduleeditors/specifier_dialog.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/when_modal.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

// Two knobs first, the modules that use them after 120 others, far away.
std::string bigProgram() {
    std::string t = "HEADM adc \"Big\" demo 2 2 mix-out mix-out 1 adc-nullobj adc-nullobj\r\n";
    t += "KNOB rate \"Speed\" 0.1 5 0.8 0\r\nKNOB depth \"Depth\" 0 1 0.4 0\r\n";
    t += "LOWPASS lp adc-in1 2000\r\n";
    for (int i = 0; i < 120; ++i) t += "KNOB k" + std::to_string(i) + " \"K\" 0 1 0.5 0\r\n";
    t += "CHORUS cho lp-out 3 rate-out 0.5\r\nDELAY dly cho-out 1000 250 0.3 0.4\r\n"
         "MIXER mix 3 cho-out 0.7 dly-out rate-out cho-out 0.5\r\nTAIL demo\r\n";
    return t;
}

}  // namespace

class GraphicNavigationTest : public QObject {
    Q_OBJECT

    GuiFixture f;

    GrafView* view() const { return qobject_cast<GrafView*>(f.view()); }
    QRect deviceBox(const Module* m) const {
        const Rect16& b = m->m_Box;
        return view()->LogicalToDevice(LRect{b.left, b.top, b.right, b.bottom});
    }
    bool onScreen(const Module* m) const {
        return view()->viewport()->rect().contains(deviceBox(m));
    }
    // Zoomed out past reading, at the top-left: the far modules are off screen.
    void lookAtTheStart() {
        *view()->Geometry().RatioPointer() = 0.25f;
        view()->ScrollTo(0, 0);
        QApplication::processEvents();
    }
    void select(const char* name) {
        view()->Selection().SelectModule(f.module(name), 0);
        view()->viewport()->update();
        f.frame()->UpdateCommandStates();  // as a click does: Find is enabled
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Back in the frame after a dialog, as the window manager does.
        QApplication::setActiveWindow(f.frame());
        QTest::keyClick(view(), Qt::Key(k), mods);
    }
    std::string selected() const {
        const Module* m = view()->FocusModule();
        return m ? InstanceName(*m) : "-";
    }

private slots:
    void init() {
        f.start(QTest::currentTestFunction());
        WriteFile(f.path("big.ndr"), bigProgram());
        QVERIFY(f.launch({f.qpath("big.ndr")}));
        QVERIFY(f.view() != nullptr);
        f.frame()->RouteCommand(cmd::kViewAsGraphic);
        QVERIFY(f.graphicShown());
        f.frame()->RouteCommand(cmd::kZoomToFit);
        view()->setFocus();
        QApplication::processEvents();
        f.scripted->boxes.clear();
    }
    void cleanup() { f.stop(); }

    // Ctrl+F, F2 and F3 in the graphic: the module that uses the selected
    // one is selected, brought into the window at a readable zoom and
    // marked for a moment; a search with nothing more leaves the view.
    void findShowsAModuleOffScreen() {
        lookAtTheStart();
        Module* cho = f.module("cho");
        Module* mix = f.module("mix");
        QVERIFY(!onScreen(cho));
        select("rate");
        key(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(selected(), std::string("cho"));
        QVERIFY(view()->Geometry().Ratio() >= kReadableRatio);
        QVERIFY2(onScreen(cho), "the found module is in the window");
        QCOMPARE(view()->FlashedModule(), cho);
        QTRY_COMPARE_WITH_TIMEOUT(view()->FlashedModule(), nullptr, 3000);
        // F3: the next use of rate, in the mixer.
        lookAtTheStart();
        key(Qt::Key_F3);
        QCOMPARE(selected(), std::string("mix"));
        QVERIFY(onScreen(mix));
        // Nothing after it: the view stays where it is.
        const int x = view()->Geometry().ScrollX();
        key(Qt::Key_F3);
        QCOMPARE(selected(), std::string("mix"));
        QCOMPARE(view()->Geometry().ScrollX(), x);
        // F2 starts a new search from the selected module.
        select("rate");
        lookAtTheStart();
        key(Qt::Key_F2);
        QCOMPARE(selected(), std::string("cho"));
        QVERIFY(onScreen(cho));
    }

    // The box shows in the Edit menu with its key, completes instance and
    // operator names, and goes to the module; an operator name walks
    // through its modules; an unknown name says so.
    void goToModuleCompletesAndGoes() {
        QAction* a = f.frame()->Action(cmd::kGoToModule);
        QVERIFY(a != nullptr);
        QVERIFY(a->text().contains(QStringLiteral("Ctrl+M")) ||
                a->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+M"))));
        lookAtTheStart();
        bool seen = false;
        QStringList offered;
        whenModal<GoToModuleDialog>(seen, [&](GoToModuleDialog* d) {
            QTest::keyClicks(d->NameEdit(), QStringLiteral("de"));
            d->Completer()->setCompletionPrefix(d->NameEdit()->text());

            for (int i = 0; d->Completer()->setCurrentRow(i); ++i)
                offered << d->Completer()->currentCompletion();
            d->NameEdit()->setText(QStringLiteral("dl"));  // only dly holds it
            QTest::keyClick(d->NameEdit(), Qt::Key_Return);
        });
        key(Qt::Key_M, Qt::ControlModifier);
        QVERIFY(seen);
        // The operator and the instance whose names hold "de", any case.
        QCOMPARE(offered, QStringList({QStringLiteral("DELAY"), QStringLiteral("depth")}));
        QCOMPARE(selected(), std::string("dly"));
        QVERIFY(onScreen(f.module("dly")));
        QCOMPARE(view()->FlashedModule(), f.module("dly"));

        for (const char* want : {"rate", "depth"}) {
            whenModal<GoToModuleDialog>(seen, [](GoToModuleDialog* d) {
                d->NameEdit()->setText(QStringLiteral("knob"));
                QTest::keyClick(d->NameEdit(), Qt::Key_Return);
            });
            key(Qt::Key_M, Qt::ControlModifier);
            QVERIFY(seen);
            QCOMPARE(selected(), std::string(want));
        }

        whenModal<GoToModuleDialog>(seen, [](GoToModuleDialog* d) {
            d->NameEdit()->setText(QStringLiteral("nosuch"));
            QTest::keyClick(d->NameEdit(), Qt::Key_Return);
        });
        key(Qt::Key_M, Qt::ControlModifier);
        QVERIFY(seen);
        QVERIFY(!f.scripted->boxes.empty());
        QVERIFY(f.scripted->last().text.find("nosuch") != std::string::npos);
        QCOMPARE(selected(), std::string("depth"));
    }

    // Arrows go to the nearest module that way, or stay; Tab and
    // Shift+Tab go through program order; Escape clears; assistive
    // technology hears the focused module each time.
    void arrowsTabAndEscapeMoveTheFocus() {
        Module* lp = f.module("lp");
        Module* k0 = f.module("k0");
        key(Qt::Key_Right);  // nothing selected: the first module
        QCOMPARE(selected(), std::string("rate"));
        select("lp");
        const Module* expected =
            NearestInDirection(NavigableModules(*f.doc()->Program()), *lp, StepDirection::Right);
        QVERIFY(expected != nullptr);
        key(Qt::Key_Right);
        QCOMPARE(view()->FocusModule(), expected);
        QCOMPARE(view()->accessibleDescription().toStdString(),
                 expected->TypeName() + " " + InstanceName(*expected));
        key(Qt::Key_Left);
        QCOMPARE(view()->FocusModule(), NearestInDirection(NavigableModules(*f.doc()->Program()),
                                                           *expected, StepDirection::Left));

        select("lp");
        key(Qt::Key_Tab);
        QCOMPARE(view()->FocusModule(), k0);
        QCOMPARE(view()->accessibleDescription(), QStringLiteral("KNOB k0"));
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(selected(), std::string("lp"));
        select("mix");
        key(Qt::Key_Tab);  // wraps round
        QCOMPARE(selected(), std::string("rate"));

        key(Qt::Key_Escape);
        QCOMPARE(view()->Selection().Count(), 0u);
        QCOMPARE(view()->FocusModule(), nullptr);
    }

    // Shift+arrows with Shift held down: every press moves the selected
    // modules one grid step; the run is one "Move", undone at once.
    void aRunOfShiftArrowsIsOneMove() {
        Module* a = f.module("k3");
        Module* b = f.module("k4");
        view()->Selection().SelectModule(a, 0);
        view()->Selection().SelectModule(b, kKeyShift);
        QCOMPARE(view()->Selection().Count(), 2u);
        const Rect16 ba = a->m_Box, bb = b->m_Box;
        UndoGroup* history = f.doc()->UndoHistory();
        const size_t entries = history->StepCount();

        QTest::keyPress(view(), Qt::Key_Shift);
        const int presses[] = {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Right};
        for (int k : presses) {
            QKeyEvent down(QEvent::KeyPress, k, Qt::ShiftModifier);
            QApplication::sendEvent(view(), &down);
            QKeyEvent up(QEvent::KeyRelease, k, Qt::ShiftModifier);
            QApplication::sendEvent(view(), &up);
        }
        QCOMPARE(int(a->m_Box.left), ba.left + 3 * kGridStep);
        QCOMPARE(int(a->m_Box.top), ba.top + kGridStep);
        QCOMPARE(int(b->m_Box.left), bb.left + 3 * kGridStep);
        QTest::keyRelease(view(), Qt::Key_Shift);
        QCOMPARE(history->StepCount(), entries + 1);
        QCOMPARE(history->StepAt(history->StepCount() - 1)->GetName(), std::string("Move"));
        QVERIFY(f.doc()->IsModified());

        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(a->m_Box, ba);
        QCOMPARE(b->m_Box, bb);
        // A second run is a command of its own.
        view()->Selection().SelectModule(a, 0);
        key(Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(int(a->m_Box.left), ba.left - kGridStep);
        QCOMPARE(history->StepAt(history->StepCount() - 1)->GetName(), std::string("Move"));
    }

    // View > Overview: dragging its rectangle moves the view, a click
    // elsewhere centres the view there; it follows the active document.
    void theOverviewDragMovesTheView() {
        *view()->Geometry().RatioPointer() = 1.0f;
        view()->ScrollTo(0, 0);
        f.frame()->RouteCommand(cmd::kViewOverview);
        OverviewWindow* o = OverviewWindow::Existing();
        QVERIFY(o != nullptr);
        QVERIFY(o->isVisible());
        o->Follow();
        QCOMPARE(o->Shown(), view());
        const auto mouse = [o](QEvent::Type t, QPointF at, Qt::MouseButtons held) {
            QMouseEvent e(t, at, o->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(o, &e);
        };
        const QRectF before = o->VisibleRect();
        QVERIFY(!before.isEmpty());
        const int x0 = view()->Geometry().ScrollX();
        const QPointF grab = before.center();
        mouse(QEvent::MouseButtonPress, grab, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            mouse(QEvent::MouseMove, grab + QPointF(10 * i, 0), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, grab + QPointF(40, 0), Qt::NoButton);
        QVERIFY(view()->Geometry().ScrollX() > x0);
        QVERIFY(qAbs(o->VisibleRect().center().x() - (grab.x() + 40)) < 3);

        // A click to the right of the rectangle: the view is centred there.
        const QPointF at(o->VisibleRect().right() + 60, o->VisibleRect().center().y());
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
        QVERIFY2(qAbs(o->VisibleRect().center().x() - at.x()) < 3,
                 qPrintable(QString::number(o->VisibleRect().center().x())));

        // Another document in front: the overview shows its graphic, or none.
        GrafView* first = view();
        f.frame()->RouteCommand(cmd::kFileNew);
        QApplication::processEvents();
        QVERIFY(f.view() != first);
        o->Follow();
        QVERIFY(o->Shown() != first);
        QCOMPARE(o->Shown(), f.graphicShown() ? qobject_cast<GrafView*>(f.view()) : nullptr);
    }

    // Enter opens the specifier display on the selected module.
    void enterOpensTheSpecifierDisplay() {
        select("dly");
        key(Qt::Key_Return);
        SpecDialog* display = view()->SpecifierDisplay();
        QVERIFY(display != nullptr);
        QVERIFY(display->isVisible());
    }
};

QTEST_MAIN(GraphicNavigationTest)
#include "graphic_navigation_test.moc"
