// Faults found by using the editor: a drop on another module's field, a
// Ctrl+double-click, a program received into a changed document.
#include "core/commands/commands.h"
#include "core/settings/setting_names.h"
#include "tests/gui/gui_fixture.h"

using namespace morvelin;
using namespace morvelin::testing;

// Each test drives the real editor on a fresh demo.ndr, which init launches and cleanup takes
// down, so no test depends on what another left. Mouse tests take device positions from the
// fixture, push events into the view's viewport, then compare program order or selection with
// literal lists. The other tests call the document or route a command and check titles, flags and
// geometry. Tests that expect no message box look at the scripted UI's list.
class QaTest : public QObject {
    Q_OBJECT
    GuiFixture f;

    // Delivers one event synchronously, so its effect can be checked on return. The buttons
    // argument is the state after the event: left while held, none on release. A time of 0 leaves
    // the timestamp unset; the double-click test passes real values because the gap between
    // presses matters there.
    void send(QEvent::Type type, const QPoint& p, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods, quint64 time = 0) {
        QWidget* vp = f.view()->viewport();
        QMouseEvent e(type, QPointF(p), vp->mapToGlobal(QPointF(p)), Qt::LeftButton, buttons, mods);
        if (time) e.setTimestamp(time);
        QApplication::sendEvent(vp, &e);
    }
    // The names come in the selection's own order, not program order: lp stands before dly in the
    // program, yet clicking dly and then lp is expected to give dly, lp.
    std::vector<std::string> selected() const {
        std::vector<std::string> out;
        for (Module* m : f.view()->Selection().Modules()) out.push_back(InstanceName(*m));
        return out;
    }

private slots:
    void init() {
        f.start(QTest::currentTestFunction());
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        QVERIFY(f.view());
    }
    void cleanup() { f.stop(); }

    void dropOnAFieldMovesAfterItsModule() {
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier, f.namePos("rate"));
        const QPoint from = f.namePos("rate");
        const QPoint to = f.fieldPos("dly", "maxtime");
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::NoModifier);
        // The halfway move gives the drag an intermediate step with the button held, instead of
        // one jump from press to drop.
        send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton, Qt::NoModifier);
        send(QEvent::MouseMove, to, Qt::LeftButton, Qt::NoModifier);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton, Qt::NoModifier);
        // rate leaves its place before depth and lands directly after dly, although the drop point
        // was a field inside dly's line.
        QCOMPARE(f.order(), (std::vector<std::string>{"adc", "", "depth", "lfo1", "", "lp", "cho",
                                                      "dly", "rate", "mix", "rev", "demo"}));
        QVERIFY(f.doc()->IsModified());
        QVERIFY(f.scripted->boxes.empty());
    }

    // Both ways a double-click reaches the widget: after a press and
    // release only, and after a second press of its own (same time).
    void ctrlDoubleClickKeepsWhatTheFirstClickSelected() {
        const QPoint dly = f.namePos("dly");
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier, dly);
        const QPoint lp = f.namePos("lp");
        send(QEvent::MouseButtonPress, lp, Qt::LeftButton, ctrl, 40000);
        send(QEvent::MouseButtonRelease, lp, Qt::NoButton, ctrl, 40010);
        send(QEvent::MouseButtonDblClick, lp, Qt::LeftButton, ctrl, 40100);
        send(QEvent::MouseButtonRelease, lp, Qt::NoButton, ctrl, 40110);
        // If the double-click toggled lp as a second Ctrl+click would, lp would drop out and only
        // dly remain.
        QCOMPARE(selected(), (std::vector<std::string>{"dly", "lp"}));

        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier, dly);
        const QPoint rev = f.namePos("rev");
        send(QEvent::MouseButtonPress, rev, Qt::LeftButton, ctrl, 50000);
        send(QEvent::MouseButtonRelease, rev, Qt::NoButton, ctrl, 50010);
        send(QEvent::MouseButtonPress, rev, Qt::LeftButton, ctrl, 50100);
        // It shares time 50100 with the press before it, which marks the two as one physical
        // click. Together they must leave rev selected.
        send(QEvent::MouseButtonDblClick, rev, Qt::LeftButton, ctrl, 50100);
        send(QEvent::MouseButtonRelease, rev, Qt::NoButton, ctrl, 50110);
        QCOMPARE(selected(), (std::vector<std::string>{"dly", "rev"}));
        // A double-click with no press before it selects as a press does.
        QTest::mouseDClick(f.view()->viewport(), Qt::LeftButton, ctrl, f.namePos("mix"));
        // No plain click resets the selection here, so mix joins dly and rev from the step above.
        QCOMPARE(selected(), (std::vector<std::string>{"dly", "rev", "mix"}));
        QVERIFY(f.scripted->boxes.empty());
    }

    void receivedIntoAChangedDocumentKeepsItsMarks() {
        // Sets the flag directly in place of an edit; receiving must then keep it.
        f.doc()->SetModifiedFlag(true);
        QVERIFY(f.doc()->LoadReceivedText(kDemoProgram));
        QVERIFY(f.doc()->IsModified());
        const std::string title = f.doc()->GetTitle();
        QVERIFY2(!title.empty() && title.back() == '*', title.c_str());
        QCOMPARE(f.doc()->GetPathName().substr(0, 1), std::string("~"));
        // The child window's title stands in brackets in the frame caption, so the asterisk comes
        // just before the closing bracket.
        QVERIFY(f.frame()->windowTitle().endsWith(QStringLiteral("*]")));
        // A fetched program has no file: it never enters the recent list.
        const QStringList recent = f.app->RecentFiles();
        QVERIFY(!recent.join(QLatin1Char('|')).contains(QLatin1String("untitled.ndr")));
        // The newest recent entry is still the file init opened.
        QCOMPARE(ReadTextSetting(kRecentFileSection, "File1", ""), f.path("demo.ndr"));
        // Saving takes the marks off again.
        f.doc()->SetModifiedFlag(false);
        QVERIFY(f.doc()->GetTitle().back() != '*');
        QVERIFY(f.doc()->GetPathName().front() != '~');

        // An unchanged document receives without marks.
        QVERIFY(f.doc()->LoadReceivedText(kDemoProgram));
        // Receiving carries the earlier flag over in both directions: it neither clears a set one
        // nor sets a clear one.
        QVERIFY(!f.doc()->IsModified());
        QVERIFY(f.doc()->GetTitle().back() != '*');
        QVERIFY(f.doc()->GetPathName().front() != '~');
    }

    // A second window of the program opens inside the window area, not
    // reaching past its right edge.
    void newWindowStaysInsideTheArea() {
        f.frame()->showNormal();
        f.frame()->resize(1000, 700);
        QMdiSubWindow* first = f.frame()->MdiArea()->activeSubWindow();
        QVERIFY(first);
        // The window must leave any maximized state first, so that the 460 by 300 geometry set
        // next is its real size.
        first->showNormal();
        first->setGeometry(0, 0, 460, 300);
        QApplication::processEvents();
        f.frame()->RouteCommand(cmd::kWindowNew);
        QApplication::processEvents();
        const QList<QMdiSubWindow*> windows = f.frame()->MdiArea()->subWindowList();
        QCOMPARE(windows.size(), qsizetype(2));
        QMdiSubWindow* second = f.frame()->MdiArea()->activeSubWindow();
        QVERIFY(second && second != first);
        const QRect area = f.frame()->MdiArea()->viewport()->rect();
        // Containment covers all four edges, and the area is read after the events have run, so it
        // reflects the resized frame.
        QVERIFY2(area.contains(second->geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                .arg(second->x())
                                .arg(second->y())
                                .arg(second->width())
                                .arg(second->height())
                                .arg(area.width())
                                .arg(area.height())));
        // Keyboard focus must follow to the new window's view, or typing would go elsewhere.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.view()));
    }
};

QTEST_MAIN(QaTest)
#include "qa_test.moc"
