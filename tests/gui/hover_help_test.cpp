// The hover bubble with real pointer moves and the views' own timer: every
// connector of a module gets its bubble in a view opened as a graphic, at
// any zoom and scroll position, and in the text view; the bubble goes as
// soon as the pointer leaves its item, leaves the window, the picture
// moves under a still pointer or a modal window opens.
#include <QDialog>
#include <QScrollBar>
#include <QStatusBar>
#include <QtTest>
#include <filesystem>

#include "core/commands/commands.h"
#include "core/graphic/graphic_layout.h"
#include "core/program/module.h"
#include "gui/graphic/graphic_view.h"
#include "gui/textview/bubble_window.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/when_modal.h"

using namespace morvelin;
using namespace morvelin::testing;

class HoverHelpTest : public QObject {
    Q_OBJECT

    GuiFixture f;

    GrafView* view() const { return qobject_cast<GrafView*>(f.view()); }
    QWidget* port() const { return f.view()->viewport(); }
    BubbleWind* bubble() const { return f.view()->Bubble(); }

    // The connectors of a module as the graphic shows them.
    std::vector<ModuleField*> connectors(const char* instance) {
        view()->Graphic();
        std::vector<ModuleField*> out;
        for (ModuleField* fld : f.module(instance)->fields())
            if (fld->m_Slot != 0 && fld->m_ConnRect.width() > 0) out.push_back(fld);
        return out;
    }
    QPoint centre(const Rect16& r) const {
        return f.view()->LogicalToDevice(LRect{r.left, r.top, r.right, r.bottom}).center();
    }
    // Moves the pointer there and waits (at most a few ticks) for the
    // bubble with that text, inside the window.
    bool hover(QPoint at, const QString& text) {
        QTest::mouseMove(port(), at);
        if (!QTest::qWaitFor([&] { return bubble()->isVisible() && bubble()->Text() == text; },
                             1600)) {
            qWarning() << "no bubble" << text << "at" << at << "shown:" << bubble()->isVisible()
                       << bubble()->Text();
            return false;
        }
        return port()->rect().contains(bubble()->geometry());
    }
    // The bubble does not come back while the pointer rests (three ticks).
    bool staysHidden() {
        return !QTest::qWaitFor([&] { return bubble()->isVisible(); }, 1600);
    }

private slots:
    void init() {
        // Opened straight into the graphic: the view never draws text.
        f.start(QTest::currentTestFunction(), "[Views]\nmode=2\n");
        std::filesystem::copy_file(std::filesystem::path(MORVELIN_BINARY_DIR) / "demo.ndx",
                                   f.path("demo.ndx"));
        QVERIFY(f.launch({f.qpath("demo.ndx")}));
        QVERIFY(f.graphicShown());
    }
    void cleanup() { f.stop(); }

    void everyConnectorGetsItsBubble_data() {
        QTest::addColumn<int>("zoomIns");
        QTest::addColumn<QString>("place");
        QTest::newRow("as opened") << 0 << "";
        QTest::newRow("zoomed in, the module at the top left") << 2 << "top left";
        QTest::newRow("the module at the window's bottom right") << 0 << "bottom right";
        QTest::newRow("zoomed out") << -2 << "";
        QTest::newRow("after a drag of the module") << 0 << "dragged";
        QTest::newRow("after a drag and its Undo") << 0 << "undone";
    }
    void everyConnectorGetsItsBubble() {
        QFETCH(int, zoomIns);
        QFETCH(QString, place);
        QVERIFY(f.view()->BubbleTimerActive());
        for (int i = 0; i < std::abs(zoomIns); ++i)
            f.frame()->RouteCommand(zoomIns > 0 ? cmd::kZoomIn : cmd::kZoomOut);
        port()->repaint();
        const Rect16& b = f.module("dly")->m_Box;
        if (place == "top left") view()->ScrollTo(b.left - 30, b.top - 30);
        if (place == "dragged" || place == "undone") {
            // The connectors move with the box: what the bubble finds is
            // where they are drawn now.
            view()->Graphic();
            const QPoint from = centre(Rect16{b.left, b.top, b.right, int16_t(b.top + 20)});
            const Rect16 before = b;
            QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, from);
            for (int i = 1; i <= 5; ++i) QTest::mouseMove(port(), from + QPoint(12 * i, 40 * i));
            QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, from + QPoint(60, 200));
            QVERIFY(!(f.module("dly")->m_Box == before));
            if (place == "undone") {
                f.frame()->RouteCommand(cmd::kEditUndo);
                QVERIFY(f.module("dly")->m_Box == before);
            }
        }
        if (place == "bottom right") {
            // A window just big enough for the module: the bubbles of the
            // lowest connectors and of the output would fall outside it.
            QMdiSubWindow* w = f.frame()->MdiArea()->activeSubWindow();
            w->showNormal();
            // (Twice: the scroll bars that come with the smaller window
            // take room of their own.)
            QRect d;
            for (int i = 0; i < 2; ++i) {
                d = f.view()->LogicalToDevice(LRect{b.left, b.top, b.right, b.bottom});
                w->resize(w->size() + QSize(d.right() + 12 - port()->width(),
                                            d.bottom() + 6 - port()->height()));
                QApplication::processEvents();
                port()->repaint();
            }
            d = f.view()->LogicalToDevice(LRect{b.left, b.top, b.right, b.bottom});
            QCOMPARE(port()->height(), d.bottom() + 6);
        }
        port()->repaint();
        const std::vector<ModuleField*> conns = connectors("dly");
        QCOMPARE(conns.size(), size_t(5));  // four inputs and the output
        for (ModuleField* c : conns) {
            const QPoint at = centre(c->m_ConnRect);
            QVERIFY2(port()->rect().contains(at), "the connector is in the window");
            QVERIFY(hover(at, QString::fromStdString(FieldAttribute(*c, AttributeCode::NAME))));
        }
    }

    void everyFieldOfALineGetsItsBubbleInTheText() {
        f.frame()->RouteCommand(cmd::kViewAsNodrel);
        QVERIFY(!f.graphicShown());
        for (const char* name : {"in", "maxtime", "time", "feedback", "mix"})
            QVERIFY(hover(f.fieldPos("dly", name), QString::fromLatin1(name)));
    }

    void theBubbleGoesWhenThePointerLeavesItsItem_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("moved off the connector") << "off";
        QTest::newRow("out of the window") << "out";
        QTest::newRow("a scroll under the pointer") << "scroll";
        QTest::newRow("a zoom under the pointer") << "zoom";
        QTest::newRow("a modal dialog") << "modal";
    }
    void theBubbleGoesWhenThePointerLeavesItsItem() {
        QFETCH(QString, how);
        for (int i = 0; i < 3; ++i) f.frame()->RouteCommand(cmd::kZoomIn);  // room to scroll
        view()->ScrollTo(f.module("dly")->m_Box.left - 30, f.module("dly")->m_Box.top - 30);
        port()->repaint();
        ModuleField* in = f.field("dly", "in");
        view()->Graphic();
        const QPoint at = centre(in->m_ConnRect);
        QVERIFY(hover(at, QStringLiteral("in")));
        if (how == "off") {
            // Left of the input, inside the window: on nothing.
            QTest::mouseMove(port(),
                             at - QPoint(f.view()->LogicalToDevice(LRect{0, 0, 20, 1}).width(), 0));
            QVERIFY(!bubble()->isVisible());
            QVERIFY(staysHidden());
        } else if (how == "out") {
            QTest::mouseMove(f.frame()->statusBar(), f.frame()->statusBar()->rect().center());
            QVERIFY(!bubble()->isVisible());
            QVERIFY(staysHidden());
        } else if (how == "scroll" || how == "zoom") {
            if (how == "scroll") {
                QScrollBar* bar = f.view()->verticalScrollBar();
                QVERIFY(bar->maximum() > bar->minimum());
                bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            } else {
                f.frame()->RouteCommand(cmd::kZoomOut);
            }
            QApplication::processEvents();
            QVERIFY(!bubble()->isVisible());
            // What comes next names what is under the pointer now.
            view()->Graphic();
            if (QTest::qWaitFor([&] { return bubble()->isVisible(); }, 1200))
                QVERIFY(bubble()->Text() != QStringLiteral("in") ||
                        f.view()
                            ->LogicalToDevice(LRect{in->m_ConnRect.left, in->m_ConnRect.top,
                                                    in->m_ConnRect.right, in->m_ConnRect.bottom})
                            .contains(at));
        } else {
            QDialog dialog(f.frame());
            bool seen = false, hidden = false, stayed = false;
            whenModal<QDialog>(seen, [&](QDialog* d) {
                hidden = QTest::qWaitFor([&] { return !bubble()->isVisible(); }, 600);
                stayed = staysHidden();
                d->accept();
            });
            dialog.exec();
            QVERIFY(seen);
            QVERIFY(hidden);
            QVERIFY(stayed);
        }
    }
};

QTEST_MAIN(HoverHelpTest)
#include "hover_help_test.moc"
