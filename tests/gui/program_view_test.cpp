// The program views as the document's windows hold them: a change of view
// mode puts a view of the other kind in every window of the document, with
// the selection, the focus, the module in view and the specifier display
// carried over; Undo reaches across the change, the overview follows the
// view in front, a SuperModule window keeps its parent, and the old view
// goes without leaving anything pointing at it (also when the change
// comes from the old view's own context menu), and a program received in
// Nodrel mode is shown as text.
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QtTest>

#include "core/commands/commands.h"
#include "core/program/module.h"
#include "gui/app/child_frame.h"
#include "gui/dialogs/super_module_dialog.h"
#include "gui/graphic/graphic_view.h"
#include "gui/graphic/overview_window.h"
#include "gui/moduleeditors/specifier_dialog.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/when_modal.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

// Two knobs and a chain after 60 more knobs: the end of the program is
// off screen in both renderings at a readable size.
std::string longProgram() {
    std::string t = "HEADM adc \"Long\" demo 2 2 mix-out mix-out 1 adc-nullobj adc-nullobj\r\n";
    t += "KNOB rate \"Speed\" 0.1 5 0.8 0\r\nKNOB depth \"Depth\" 0 1 0.4 0\r\n";
    for (int i = 0; i < 60; ++i) t += "KNOB k" + std::to_string(i) + " \"K\" 0 1 0.5 0\r\n";
    t += "LOWPASS lp adc-in1 2000\r\nCHORUS cho lp-out 3 rate-out 0.5\r\n"
         "DELAY dly cho-out 1000 250 0.3 0.4\r\nMIXER mix 2 cho-out 0.7 dly-out 0.5\r\n"
         "TAIL demo\r\n";
    return t;
}

}  // namespace

class ProgramViewTest : public QObject {
    Q_OBJECT

    GuiFixture f;

    void run(int id) {
        f.frame()->UpdateCommandStates();
        QAction* a = f.frame()->Action(id);
        QVERIFY2(a && a->isEnabled(), qPrintable(QString::number(id)));
        a->trigger();
    }
    // The views retired by a change of mode go once the event loop runs.
    static void letRetiredViewsGo() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // Whether the module can be seen in the view: its box in the graphic,
    // its line in the text.
    static bool inView(ProgramView* v, Module* m) {
        if (auto* g = qobject_cast<GrafView*>(v)) {
            g->Graphic();
            const Rect16& b = m->m_Box;
            return v->viewport()->rect().contains(
                v->LogicalToDevice(LRect{b.left, b.top, b.right, b.bottom}));
        }
        auto* t = qobject_cast<CMorvelinView*>(v);
        t->RefreshLayout();
        const TextLine* l = t->Layout().LineOf(m);
        return l && v->viewport()->rect().contains(v->LogicalToDevice(l->nameRect));
    }
    static QList<CChildFrame*> windowsOf(CMorvelinDoc* doc) {
        QList<CChildFrame*> out;
        for (ProgramView* v : doc->Views()) out << qobject_cast<CChildFrame*>(v->parentWidget());
        return out;
    }

private slots:
    void init() { f.start(QTest::currentTestFunction(), "[Views]\nmode=2\n"); }
    void cleanup() { f.stop(); }

    void aModeChangeSwapsEveryWindowAndCarriesTheirState() {
        WriteFile(f.path("long.ndr"), longProgram());
        QVERIFY(f.launch({f.qpath("long.ndr")}));
        QVERIFY(f.graphicShown());
        CMorvelinDoc* doc = f.doc();
        // A second window on the document, in front, which shows its own part.
        run(cmd::kWindowNew);
        QApplication::processEvents();
        QCOMPARE(doc->Views().size(), qsizetype(2));
        const QList<CChildFrame*> windows = windowsOf(doc);
        QPointer<ProgramView> back = doc->Views().front(), front = f.view();
        QCOMPARE(front.data(), doc->Views().back());
        QVERIFY(front != back);
        *front->Geometry().RatioPointer() = 1.0f;
        static_cast<GrafView*>(back.data())->ShowFound(f.module("rate"));
        back->Selection().SelectModule(f.module("rate"), 0);
        // An edit in the graphic, to be undone in the text.
        front->Selection().SelectModule(f.module("k7"), 0);
        run(cmd::kDeleteKey);
        QVERIFY(f.maybeModule("k7") == nullptr);
        // The front view: the far delay selected and shown, its display up.
        static_cast<GrafView*>(front.data())->ShowFound(f.module("dly"));
        front->Selection().SelectModule(f.module("dly"), 0);
        front->setFocus();
        QTest::keyClick(front, Qt::Key_Return);
        QVERIFY(front->SpecifierDisplay()->isVisible());
        const QRect displayAt = front->SpecifierDisplay()->geometry();
        QVERIFY(inView(front, f.module("dly")));
        run(cmd::kViewOverview);
        OverviewWindow* o = OverviewWindow::Existing();
        QVERIFY(o && o->isVisible());
        o->Follow();
        QCOMPARE(o->Shown(), qobject_cast<GrafView*>(front.data()));

        run(cmd::kViewAsNodrel);
        QCOMPARE(f.doc()->Program()->GetViewMode(), ViewMode::kNodrel);
        // Both windows stay, each with a text view of its own in place.
        QCOMPARE(windowsOf(doc), windows);
        auto* text = qobject_cast<CMorvelinView*>(f.view());
        QVERIFY(text != nullptr);
        QCOMPARE(windows.back()->widget(), static_cast<QWidget*>(text));
        QVERIFY(qobject_cast<CMorvelinView*>(doc->Views().front()));
        // Their titles keep their numbers.
        QVERIFY(windows.front()->windowTitle().endsWith(QLatin1String(":1")));
        QVERIFY(windows.back()->windowTitle().endsWith(QLatin1String(":2")));
        // The selection, the module in view, the focus and the display.
        QCOMPARE(text->Selection().Count(), 1);
        QCOMPARE(text->Selection().First(), f.module("dly"));
        QCOMPARE(doc->Views().front()->Selection().First(), f.module("rate"));
        QVERIFY(inView(text, f.module("dly")));
        QVERIFY(inView(doc->Views().front(), f.module("rate")));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(text));
        QVERIFY(text->SpecifierDisplay()->isVisible());
        QCOMPARE(text->SpecifierDisplay()->geometry(), displayAt);
        QCOMPARE(text->SpecifierDisplay()->Grid().ShownModule(), f.module("dly"));
        // The overview shows no text.
        QCOMPARE(o->Shown(), nullptr);
        // Undo takes back the edit made in the graphic.
        run(cmd::kEditUndo);
        QVERIFY(f.maybeModule("k7") != nullptr);
        // The old views go; nothing holds them.
        QVERIFY(back && front);
        letRetiredViewsGo();
        QVERIFY(!back && !front);

        // An edit in the text, then back to the graphic.
        text->Selection().SelectModule(f.module("k8"), 0);
        run(cmd::kDeleteKey);
        QVERIFY(f.maybeModule("k8") == nullptr);
        // The delay selected, its line at the top of the window.
        text->RevealModule(f.module("dly"));
        QVERIFY(inView(text, f.module("dly")));
        // The display up again for the delay.
        QTest::keyClick(text, Qt::Key_Return);
        QVERIFY(text->SpecifierDisplay()->isVisible());
        QPointer<ProgramView> wasText = text;
        run(cmd::kViewAsGraphic);
        QVERIFY(f.graphicShown());
        auto* graf = qobject_cast<GrafView*>(f.view());
        QCOMPARE(windows.back()->widget(), static_cast<QWidget*>(graf));
        QVERIFY(qobject_cast<GrafView*>(doc->Views().front()));
        QCOMPARE(graf->Selection().First(), f.module("dly"));
        QVERIFY(inView(graf, f.module("dly")));
        QCOMPARE(graf->SpecifierDisplay()->geometry(), displayAt);
        QVERIFY(graf->SpecifierDisplay()->isVisible());
        o->Follow();
        QCOMPARE(o->Shown(), graf);
        run(cmd::kEditUndo);
        QVERIFY(f.maybeModule("k8") != nullptr);
        letRetiredViewsGo();
        QVERIFY(!wasText);
        // The new view works as any: a drag moves the box, one Undo puts
        // it back.
        const Rect16 box = f.module("dly")->m_Box;
        const QPoint at =
            graf->LogicalToDevice(LRect{box.left, box.top, box.right, box.top + 20}).center();
        QTest::mousePress(graf->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        for (int i = 1; i <= 4; ++i) QTest::mouseMove(graf->viewport(), at + QPoint(10 * i, 0));
        QTest::mouseRelease(graf->viewport(), Qt::LeftButton, Qt::NoModifier, at + QPoint(40, 0));
        QVERIFY(f.module("dly")->m_Box.left > box.left);
        run(cmd::kEditUndo);
        QCOMPARE(f.module("dly")->m_Box.left, box.left);
    }

    // "View as Nodrel" chosen from the graphic's own context menu: the view
    // is replaced while its menu is still open, and goes only after.
    void theContextMenuCanReplaceItsOwnView() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        QPointer<ProgramView> graf = qobject_cast<GrafView*>(f.view());
        QVERIFY(graf);
        bool chosen = false;
        QTimer::singleShot(0, [&chosen] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                for (QAction* a : menu->actions())
                    if (a->data().toInt() == cmd::kViewAsNodrel) {
                        chosen = true;
                        a->trigger();
                        menu->close();
                    }
        });
        const QPoint at(5, 5);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, graf->viewport()->mapToGlobal(at));
        QApplication::sendEvent(graf->viewport(), &e);
        QVERIFY(chosen);
        QVERIFY(qobject_cast<CMorvelinView*>(f.view()));
        QVERIFY(f.view() != graf.data());
        letRetiredViewsGo();
        QVERIFY(!graf);
        QCOMPARE(f.doc()->Views().size(), qsizetype(1));
    }

    // The text shows no boxes: fitting them there moved places nobody saw
    // and left the program modified. The text view offers no fit.
    void theTextViewDoesNotFitBoxesItDoesNotShow() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        run(cmd::kViewAsNodrel);
        QVERIFY(f.textView() != nullptr);
        const Rect16 box = f.module("lp")->m_Box;
        f.frame()->UpdateCommandStates();
        for (int id : {int(cmd::kZoomToFit), int(cmd::kZoomSelected)}) {
            QAction* a = f.frame()->Action(id);
            QVERIFY(a && !a->isEnabled());
            a->trigger();
        }
        QCOMPARE(f.module("lp")->m_Box.left, box.left);
        QCOMPARE(f.module("lp")->m_Box.top, box.top);
        QVERIFY(!f.doc()->IsModified());
    }

    // A program from the device whose signals cannot all be found is read
    // in Nodrel mode: the graphic gives its place to the text view.
    void aReceivedProgramReadAsTextIsShownAsText() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        QVERIFY(f.graphicShown());
        f.view()->OnDeviceReply(
            8,
            "HEADM adc \"Got\" demo 2 2 lp-out lp-out 1 adc-nullobj adc-nullobj\r\n"
            "LOWPASS lp nowhere-out 2000\r\nTAIL demo\r\n");
        QCOMPARE(f.doc()->Program()->GetViewMode(), ViewMode::kNodrel);
        QVERIFY(f.textView() != nullptr);
        QVERIFY(f.maybeModule("lp") != nullptr);
    }

    // A SuperModule editing window opened from a view keeps its parent
    // when that view is swapped: the window still leaves out the head and
    // the tail, and its changes still go back into the parent program.
    void aSuperModuleWindowFollowsItsParentView() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        CMorvelinDoc* parent = f.doc();
        f.view()->Selection().SelectModule(f.module("lp"), 0);
        f.view()->Selection().SelectModule(f.module("cho"), kKeyControl);
        bool seen = false;
        whenModal<SuperModuleDialog>(seen, [](SuperModuleDialog* d) {
            d->NameEdit()->setText(QStringLiteral("FRONT"));
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        });
        run(cmd::kCombineModules);
        QVERIFY(seen);
        run(cmd::kEditSuperModule);
        CMorvelinDoc* editor = f.doc();
        QVERIFY(editor != parent);
        QCOMPARE(editor->ParentView(), parent->Views().front());
        // The parent in front again, shown as text.
        f.frame()->MdiArea()->setActiveSubWindow(windowsOf(parent).front());
        QApplication::processEvents();
        QCOMPARE(f.doc(), parent);
        QPointer<ProgramView> before = parent->Views().front();
        run(cmd::kViewAsNodrel);
        QVERIFY(parent->Views().front() != before.data());
        QCOMPARE(editor->ParentView(), parent->Views().front());
        letRetiredViewsGo();
        QVERIFY(!before);
        QCOMPARE(editor->ParentView(), parent->Views().front());
    }
};

QTEST_MAIN(ProgramViewTest)
#include "program_view_test.moc"
