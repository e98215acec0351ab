// Where modules land and how layout undoes, through the real widgets: a
// module added from Add Operator, a library component and a pasted block
// land on free space in the window; re-Position and Align are each one
// command that Ctrl+Z gives back whole.
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QtTest>
#include <set>

#include "core/commands/commands.h"
#include "core/graphic/free_place.h"
#include "core/graphic/graphic_layout.h"
#include "core/program/module.h"
#include "gui/dialogs/op_dialog.h"
#include "gui/graphic/graphic_view.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/when_modal.h"

using namespace morvelin;
using namespace morvelin::testing;

class LayoutTest : public QObject {
    Q_OBJECT

    GuiFixture f;

    GrafView* view() const { return qobject_cast<GrafView*>(f.view()); }
    NdrFile& program() const { return *f.doc()->Program(); }

    void click(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, mods, at);
    }
    QPoint boxPos(Module* m) {
        view()->Graphic();
        const Rect16& b = m->m_Box;
        return view()->LogicalToDevice(LRect{b.left, b.top, b.right, b.top + 20}).center();
    }
    LRect visible() {
        const LPoint a = view()->DeviceToLogical(QPoint(0, 0));
        const LPoint b = view()->DeviceToLogical(
            QPoint(view()->viewport()->width(), view()->viewport()->height()));
        return LRect{a.x, a.y, b.x, b.y};
    }
    static Rect16 footprint(Module* m, const NdrFile& p) {
        return ModulesBounds({m}, p.m_ShowFlags, nullptr);
    }
    // What the module's footprint lies on of the input and output columns
    // or of negative space ("" for none).
    QString onColumns(Module* placed) {
        const GraphicLayout& g = view()->Graphic();
        const Rect16 r = footprint(placed, program());
        if (r.top < 0) return QStringLiteral("negative space");
        if (r.left < InputColumnRight()) return QStringLiteral("the input column");
        for (const IoBox& io : g.IoBoxes())
            if (RectsMeet(io.rect, r.left, r.top, r.right, r.bottom))
                return QString::fromStdString("the I/O box " + io.label);
        return QString();
    }
    // What the module's footprint lies on ("" for free space in the window).
    QString landing(Module* placed) {
        const GraphicLayout& g = view()->Graphic();
        const Rect16 r = footprint(placed, program());
        const LRect v = visible();
        if (r.left < v.left || r.top < v.top || r.right > v.right || r.bottom > v.bottom)
            return QStringLiteral("outside the window");
        if (const QString on = onColumns(placed); !on.isEmpty()) return on;
        for (Module* m : g.Modules()) {
            if (m == placed) continue;
            const Rect16 o = footprint(m, program());
            if (RectsMeet(o, r.left, r.top, r.right, r.bottom))
                return QString::fromStdString(InstanceName(*m));
        }
        return QString();
    }
    // The window in front again after a dialog closed, as a user has it.
    void frontAgain() {
        f.frame()->activateWindow();
        view()->setFocus();
        QApplication::processEvents();
    }
    // Add Operator by its key, choosing the operator in the group.
    Module* addByKey(const QString& group, const QString& name) {
        bool seen = false;
        whenModal<OpDialog>(seen, [group, name](OpDialog* d) {
            const auto g = d->GroupList()->findItems(group, Qt::MatchExactly);
            QVERIFY(!g.isEmpty());
            d->GroupList()->setCurrentItem(g.front());
            const auto o = d->OperatorList()->findItems(name, Qt::MatchExactly);
            QVERIFY(!o.isEmpty());
            d->OperatorList()->setCurrentItem(o.front());
            clickButton(d, QStringLiteral("OK"));
        });
        frontAgain();
        QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier);
        if (!seen)
            QTest::qFail(
                ("Add Operator did not show" +
                 (f.scripted->boxes.empty() ? std::string() : ": " + f.scripted->last().text))
                    .c_str(),
                __FILE__, __LINE__);
        return view()->Selection().First();
    }
    std::vector<Rect16> boxes() const {
        std::vector<Rect16> out;
        for (const auto& m : program().modules()) out.push_back(m->m_Box);
        return out;
    }

private slots:
    void init() { f.start(QTest::currentTestFunction(), "[Views]\nmode=2\n"); }
    void cleanup() { f.stop(); }

    void addedModulesLandOnFreeSpace() {
        QVERIFY(f.launch({}));
        f.frame()->RouteCommand(cmd::kFileNew);
        QVERIFY(f.graphicShown());
        view()->setFocus();
        // A new program's first module: clear of the input boxes.
        Module* first = addByKey(QStringLiteral("MONO"), QStringLiteral("DELAY"));
        QVERIFY(first && first->TypeName() == "DELAY");
        QCOMPARE(landing(first), QString());
        // The next ones beside it, not on it: an operator and a library component.
        Module* second = addByKey(QStringLiteral("MONO"), QStringLiteral("DELAY"));
        QVERIFY(second && second != first);
        QCOMPARE(landing(second), QString());
        Module* component = addByKey(QStringLiteral("delays"), QStringLiteral("STEREO_ECHO"));
        QVERIFY(component && component->IsSuperModule());
        QCOMPARE(landing(component), QString());
        QCOMPARE(landing(first), QString());
        // One Undo takes the module away with its place.
        frontAgain();
        f.frame()->UpdateCommandStates();
        QCOMPARE(f.frame()->Action(cmd::kEditUndo)->text(),
                 QStringLiteral("Undo Add Module\tCtl+Z"));
        QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!program().Contains(component));
        QCOMPARE(landing(second), QString());
    }

    void addOperatorsSearchFiltersAsOneTypes() {
        QVERIFY(f.launch({}));
        f.frame()->RouteCommand(cmd::kFileNew);
        QVERIFY(view());
        bool seen = false;
        whenModal<OpDialog>(seen, [](OpDialog* d) {
            QLineEdit* search = d->SearchField();
            QVERIFY(search);
            QTest::keyClicks(search, QStringLiteral("ech"));
            QStringList shown;
            for (int i = 0; i < d->OperatorList()->count(); ++i)
                shown << d->OperatorList()->item(i)->text();
            QVERIFY2(shown.contains(QStringLiteral("STEREO_ECHO")), qPrintable(shown.join(',')));
            QVERIFY(!shown.contains(QStringLiteral("C_ADD")));
            d->OperatorList()->setCurrentRow(int(shown.indexOf(QStringLiteral("STEREO_ECHO"))));
            clickButton(d, QStringLiteral("OK"));
        });
        frontAgain();
        QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(seen);
        Module* m = view()->Selection().First();
        QVERIFY(m && m->TypeName() == "STEREO_ECHO");
    }

    void aPastedBlockLandsOnFreeSpace() {
        WriteFile(f.path("demo.ndr"), kDemoProgram);
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        f.frame()->RouteCommand(cmd::kZoomToFit);
        f.frame()->RouteCommand(cmd::kZoomOut);  // room beside the program
        click(boxPos(f.module("dly")));
        click(boxPos(f.module("mix")), Qt::ShiftModifier);
        QCOMPARE(view()->Selection().Count(), 2);
        const int apart = f.module("mix")->m_Box.left - f.module("dly")->m_Box.left;
        QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
        const std::vector<Module*> pasted = view()->Selection().Modules();
        QCOMPARE(pasted.size(), size_t(2));
        QVERIFY(pasted[0] != f.module("dly"));
        QCOMPARE(pasted[1]->m_Box.left - pasted[0]->m_Box.left, apart);
        for (Module* m : pasted) {
            const QString on = landing(m);
            // The two pasted ones may lie close to each other, never on the rest.
            QVERIFY2(on.isEmpty() || on.startsWith(QLatin1String("dly_")) ||
                         on.startsWith(QLatin1String("mix_")),
                     qPrintable(on));
        }
    }

    // A program written without places (the user chose "as Nodrel" for
    // another one before): it opens as a graphic, laid out by re-Position
    // in bands that give it about the window's shape; re-Position after a
    // resize follows the new shape, and one Undo gives the old layout back.
    void aProgramWithoutPlacesOpensAsAGraphicOfTheWindowsShape() {
        f.stop();
        f.start(QTest::currentTestFunction(), "[Views]\nmode=0\n");
        f.asText = false;  // opened as a user opens it, with nothing chosen after
        std::string text =
            "HEADM adc \"Long chain\" chain 2 2 f179-out f179-out 1 adc-nullobj adc-nullobj\r\n";
        for (int i = 0; i < 180; ++i)
            text += "LOWPASS f" + std::to_string(i) + " " +
                    (i == 0 ? std::string("adc-in1") : "f" + std::to_string(i - 1) + "-out") +
                    " 2000\r\n";
        WriteFile(f.path("chain.ndr"), text + "TAIL chain\r\n");
        QVERIFY(f.launch({f.qpath("chain.ndr")}));
        QVERIFY(f.scripted->boxes.empty());
        QVERIFY(f.graphicShown());
        view()->viewport()->repaint();
        QVERIFY(program().m_ZoomRatio > 0);
        auto shapeOf = [this] {
            const GraphicLayout& g = view()->Graphic();
            return double(g.ExtentX()) / g.ExtentY();
        };
        auto windowShape = [this] {
            return double(view()->viewport()->width()) / view()->viewport()->height();
        };
        // The fit fills the window one way: the picture is measured after
        // the boxes moved, not with the output column where it stood.
        auto fills = [this] {
            const GraphicLayout& g = view()->Graphic();
            const double r = program().m_ZoomRatio;
            return std::max(g.ExtentX() * r / view()->viewport()->width(),
                            g.ExtentY() * r / view()->viewport()->height()) > 0.85;
        };
        auto rows = [this] {
            std::set<int> tops;
            for (Module* m : view()->Graphic().Modules()) tops.insert(m->m_Box.top);
            return tops.size();
        };
        QCOMPARE(view()->Graphic().Modules().size(), size_t(180));
        QVERIFY(rows() > 1);
        QVERIFY2(
            shapeOf() > windowShape() / 2 && shapeOf() < windowShape() * 2,
            qPrintable(QStringLiteral("%1 in a window of %2").arg(shapeOf()).arg(windowShape())));
        QVERIFY(fills());
        for (Module* m : view()->Graphic().Modules()) QCOMPARE(landing(m), QString());
        // Opening changed nothing the user made.
        QVERIFY(!f.doc()->IsModified());
        f.frame()->UpdateCommandStates();
        QVERIFY(!f.frame()->Action(cmd::kEditUndo)->isEnabled());

        // A tall window: re-Position lays the chain out for it.
        const double wideShape = shapeOf();
        QMdiSubWindow* w = f.frame()->MdiArea()->activeSubWindow();
        w->showNormal();
        w->resize(420, 640);
        QApplication::processEvents();
        QVERIFY(windowShape() < 1);
        const std::vector<Rect16> before = boxes();
        f.scripted->answer(BoxAnswer::Yes);
        f.frame()->RouteCommand(cmd::kReposition);
        QVERIFY2(
            shapeOf() > windowShape() / 2 && shapeOf() < windowShape() * 2,
            qPrintable(QStringLiteral("%1 in a window of %2").arg(shapeOf()).arg(windowShape())));
        QVERIFY(shapeOf() < wideShape);
        QVERIFY(fills());
        for (Module* m : view()->Graphic().Modules()) QCOMPARE(landing(m), QString());
        f.frame()->UpdateCommandStates();
        QCOMPARE(f.frame()->Action(cmd::kEditUndo)->text(),
                 QStringLiteral("Undo re-Position\tCtl+Z"));
        QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(boxes() == before);
    }

    void repositionAndAlignUndoWhole() {
        WriteFile(f.path("demo.ndr"), kDemoProgram);
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        f.frame()->RouteCommand(cmd::kZoomToFit);
        view()->setFocus();
        // The program opened laid out by re-Position: a module moved away
        // gives the command something to change.
        click(boxPos(f.module("dly")));
        QTest::keyClick(view(), Qt::Key_Down, Qt::ShiftModifier);
        const std::vector<Rect16> placed = boxes();
        const bool modified = f.doc()->IsModified();
        f.scripted->answer(BoxAnswer::Yes);
        f.frame()->RouteCommand(cmd::kReposition);
        QCOMPARE(f.scripted->last().caption, std::string("Reposition"));
        QVERIFY(f.scripted->last().text.find("cannot be undone") == std::string::npos);
        QVERIFY(boxes() != placed);
        f.frame()->UpdateCommandStates();
        QCOMPARE(f.frame()->Action(cmd::kEditUndo)->text(),
                 QStringLiteral("Undo re-Position\tCtl+Z"));
        QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(boxes() == placed);
        QCOMPARE(f.doc()->IsModified(), modified);
        for (Module* m : view()->Graphic().Modules()) QCOMPARE(onColumns(m), QString());
        // Redo lays it out again, Undo gives it back once more.
        QTest::keyClick(view(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(boxes() != placed);
        QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(boxes() == placed);

        // Align Left on two modules chosen with the mouse.
        click(boxPos(f.module("rev")));
        click(boxPos(f.module("lp")), Qt::ShiftModifier);
        QCOMPARE(view()->Selection().Count(), 2);
        f.frame()->RouteCommand(cmd::kAlignLeft);
        QCOMPARE(f.module("lp")->m_Box.left, f.module("rev")->m_Box.left);
        f.frame()->UpdateCommandStates();
        QCOMPARE(f.frame()->Action(cmd::kEditUndo)->text(), QStringLiteral("Undo Align\tCtl+Z"));
        QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(boxes() == placed);
        QCOMPARE(f.doc()->IsModified(), modified);
        for (Module* m : view()->Graphic().Modules()) QCOMPARE(onColumns(m), QString());
    }
};

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
