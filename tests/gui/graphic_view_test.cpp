// The graphic view driven with real mouse events offscreen: connecting by
// drag from either end, Ctrl-drop adding a repetition, dragging modules
// into negative space, Delete at a connector, Shift-click, the rubber band,
// Undo of a move, re-Position answered No; the low-zoom picture after an
// edit and under the mouse, and a scroll that moves what is shown.
#include "gui/graphic/graphic_view.h"

#include <sys/stat.h>

#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QWindow>
#include <QtTest>
#include <filesystem>

#include "core/commands/commands.h"
#include "core/graphic/graphic_layout.h"
#include "core/prefs/colours.h"
#include "core/program/module.h"
#include "gui/dialogs/print_control_dialog.h"
#include "gui/graphic/graphic_painter.h"
#include "gui/graphic/graphic_print.h"
#include "gui/prefs/qt_prefs.h"
#include "gui/textview/bubble_window.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/when_modal.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

const char* kGraphicProgram =
    "HEADM adc \"Graphic test\" demo 2 2 mix-out mix-out 1 adc-nullobj adc-nullobj\r\n"
    "KNOB rate \"Rate\" 0.1 5 0.8 0\r\n"
    "KNOB depth \"Depth\" 0 1 0.4 0\r\n"
    "LOWPASS lp adc-in1 2000\r\n"
    "CHORUS cho lp-out 3 rate-out 0.5\r\n"
    "DELAY dly cho-out 1000 250 0.3 0.4\r\n"
    "MIXER mix 3 cho-out 0.7 dly-out 0.5 cho-out 0.5\r\n"
    "TAIL demo\r\n";

}  // namespace

// The title in a PDF's document information (Qt writes it as UTF-16).
QString pdfTitle(const std::string& pdf) {
    const std::string key = "/Title (\xfe\xff";
    const size_t start = pdf.find(key);
    if (start == std::string::npos) return QStringLiteral("(no title)");
    const size_t from = start + key.size();
    const size_t end = pdf.find(")\n", from);
    const std::string raw = pdf.substr(from, end - from);
    QString title;
    for (size_t i = 0; i + 1 < raw.size(); i += 2)
        title += QChar(char16_t((uint8_t(raw[i]) << 8) | uint8_t(raw[i + 1])));
    return title;
}

class GrafViewTest : public QObject {
    Q_OBJECT

    GuiFixture f;

    GrafView* view() const { return qobject_cast<GrafView*>(f.view()); }
    QWidget* port() const { return view()->viewport(); }

    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent e(type, QPointF(at), port()->mapToGlobal(QPointF(at)), button, buttons, mods);
        QApplication::sendEvent(port(), &e);
    }
    void press(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
        const int steps = 5;
        for (int i = 1; i <= steps; ++i)
            send(QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, Qt::LeftButton,
                 mods);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
    }
    QPoint centre(const Rect16& r) const {
        return view()->LogicalToDevice(LRect{r.left, r.top, r.right, r.bottom}).center();
    }
    QPoint conn(const char* m, const char* fld) {
        view()->Graphic();
        return centre(f.field(m, fld)->m_ConnRect);
    }
    // Inside the box, above the title (not on a label).
    QPoint boxPos(const char* m) {
        view()->Graphic();
        const Rect16& b = f.module(m)->m_Box;
        return centre(Rect16{b.left, b.top, b.right, int16_t(b.top + 20)});
    }

    // Shows the program at a zoom where boxes are a few pixels: the view
    // paints from its picture of the whole program from the second paint
    // at that zoom on.
    QImage lowZoom() {
        *view()->Geometry().RatioPointer() = 0.06f;
        view()->ScrollTo(0, 0);
        port()->grab();
        return port()->grab().toImage();
    }
    // Pixels whose colour differs by more than `shade` in a channel.
    int pixelsUnlike(const QImage& a, const QImage& b, int shade = 0) const {
        if (a.size() != b.size()) return -1;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                n += std::abs(qRed(p) - qRed(q)) > shade ||
                     std::abs(qGreen(p) - qGreen(q)) > shade ||
                     std::abs(qBlue(p) - qBlue(q)) > shade;
            }
        return n;
    }

private slots:
    void init() {
        f.start(QTest::currentTestFunction());
        WriteFile(f.path("graphic.ndr"), kGraphicProgram);
        QVERIFY(f.launch({f.qpath("graphic.ndr")}));
        QVERIFY(f.view() != nullptr);
        f.frame()->RouteCommand(cmd::kViewAsGraphic);
        QVERIFY(f.graphicShown());
        f.frame()->RouteCommand(cmd::kZoomToFit);
        QApplication::processEvents();
        f.scripted->boxes.clear();
    }

    void aLongTitleShrinksToTheRoomBetweenTheConnectors_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shrinks");
        QTest::newRow("short") << QStringLiteral("AMP") << false;
        QTest::newRow("SuperModule name") << QStringLiteral("ECHO_TONE") << true;
        QTest::newRow("twenty characters") << QStringLiteral("ABCDEFGHIJKLMNOPQRST") << true;
    }
    void aLongTitleShrinksToTheRoomBetweenTheConnectors() {
        QFETCH(QString, text);
        QFETCH(bool, shrinks);
        QFont font;
        font.setPixelSize(20);  // the graphics font in logical units
        const qreal room = 100 - 2 * (100 / 12) - 2;
        const QFont fitted = FontToFit(font, text, room);
        QVERIFY(QFontMetricsF(fitted).horizontalAdvance(text) <= room);
        QCOMPARE(fitted.pixelSize() < font.pixelSize(), shrinks);
    }
    void cleanup() { f.stop(); }

    // Assistive technology is told which module, and which field, has the
    // focus.
    void theFocusedModuleIsDescribed() {
        press(boxPos("dly"));
        QCOMPARE(view()->accessibleDescription(), QStringLiteral("DELAY dly"));
        press(conn("cho", "in"));
        QVERIFY2(view()->accessibleDescription().startsWith(QStringLiteral("CHORUS cho, field ")),
                 qPrintable(view()->accessibleDescription()));
    }

    void opensInTheStoredModeAndSwitches() {
        // The mode is stored with the program and in [Views] mode.
        QCOMPARE(f.doc()->Program()->GetViewMode(), ViewMode::kGraphic);
        QVERIFY(f.doc()->Program()->m_ZoomRatio > 0);
        f.frame()->RouteCommand(cmd::kViewAsNodrel);
        QVERIFY(!f.graphicShown());
        f.frame()->RouteCommand(cmd::kViewAsGraphic);
        QVERIFY(f.graphicShown());
        QCOMPARE(view()->Graphic().Modules().size(), size_t(6));
    }

    void programsOpenAsAGraphicUnlessTextOnly() {
        // Without a stored mode a program opens as a graphic.
        f.stop();
        f.start("defaultmode", "[Views]\nouts=0\n");
        WriteFile(f.path("graphic.ndr"), kGraphicProgram);
        QVERIFY(f.launch({f.qpath("graphic.ndr")}));
        QVERIFY(view() != nullptr);
        QVERIFY(f.graphicShown());
        // The pending fit of a freshly read plain file: the first paint fits.
        view()->viewport()->repaint();
        QVERIFY(f.doc()->Program()->m_ZoomRatio > 0);
        // [Mode] TextOnly: the Nodrel text view, whatever the mode.
        f.stop();
        f.start("textonly", "[Mode]\nTextOnly=1\n[Views]\nmode=2\n");
        WriteFile(f.path("graphic.ndr"), kGraphicProgram);
        QVERIFY(f.launch({f.qpath("graphic.ndr")}));
        QVERIFY(f.view() != nullptr);
        QCOMPARE(qobject_cast<GrafView*>(f.view()), nullptr);
        QVERIFY(!f.textView()->Layout().Lines().empty());
    }

    void dragConnects_data() {
        QTest::addColumn<QString>("fromModule");
        QTest::addColumn<QString>("fromField");
        QTest::addColumn<QString>("toModule");
        QTest::addColumn<QString>("toField");
        QTest::addColumn<bool>("connects");
        QTest::newRow("output onto input") << "depth"
                                           << "out"
                                           << "cho"
                                           << "depth" << true;
        QTest::newRow("input onto output") << "dly"
                                           << "time"
                                           << "rate"
                                           << "out" << true;
        QTest::newRow("output onto output") << "rate"
                                            << "out"
                                            << "depth"
                                            << "out" << false;
        QTest::newRow("signal onto control") << "lp"
                                             << "out"
                                             << "dly"
                                             << "feedback" << false;
    }
    void dragConnects() {
        QFETCH(QString, fromModule);
        QFETCH(QString, fromField);
        QFETCH(QString, toModule);
        QFETCH(QString, toField);
        QFETCH(bool, connects);
        const QByteArray fm = fromModule.toUtf8(), ff = fromField.toUtf8();
        const QByteArray tm = toModule.toUtf8(), tf = toField.toUtf8();
        ModuleField* from = f.field(fm, ff);
        ModuleField* to = f.field(tm, tf);
        QVERIFY(from && to);
        ModuleField* input = from->IsInput() ? from : to;
        ModuleField* output = from->IsInput() ? to : from;
        ModuleField* before = input->source();
        drag(conn(fm, ff), conn(tm, tf));
        if (connects) {
            QCOMPARE(input->source(), output);
            QVERIFY(f.doc()->IsModified());
        } else {
            QCOMPARE(input->source(), before);
        }
        QCOMPARE(view()->ConnectionTarget(), nullptr);
    }

    void ctrlDropAddsARepetition() {
        ModuleField* out = f.field("lp", "out");
        drag(conn("lp", "out"), conn("mix", "in3"), Qt::ControlModifier);
        ModuleField* added = f.field("mix", "in4");
        QVERIFY(added != nullptr);
        QCOMPARE(added->source(), out);
        // The input it was dropped on keeps its own source.
        QCOMPARE(f.field("mix", "in3")->source(), f.field("cho", "out"));
    }

    // A plain drop on a repeated input connects it; only Ctrl adds one.
    void plainDropOnARepeatedFieldAddsNoRepetition() {
        drag(conn("lp", "out"), conn("mix", "in1"));
        QCOMPARE(f.field("mix", "in1")->source(), f.field("lp", "out"));
        Module* mix = f.module("mix");
        QVERIFY(FindFieldByAttribute("in4", AttributeCode::NAME, *mix) == nullptr);
    }

    // Dragging the instance name moves the module: the label is no
    // connector to draw a wire from.
    void draggingTheNameLabelMovesTheModule() {
        const Rect16 before = f.module("lp")->m_Box;
        const QPoint from = conn("lp", "opstart_name");
        drag(from, from + QPoint(0, 80));
        QCOMPARE(view()->ConnectionTarget(), nullptr);
        QVERIFY(f.module("lp")->m_Box.top > before.top);
        QCOMPARE(f.module("lp")->m_Box.width(), before.width());
    }

    // Ctrl+arrows scroll by a whole module (the plain arrows go from module
    // to module); Ctrl with the wheel zooms about the pointer.
    void arrowKeysScrollAModuleAndTheWheelZoomsAboutThePointer() {
        for (int i = 0; i < 4; ++i) view()->Geometry().ZoomIn();
        view()->ScrollTo(0, 0);
        QApplication::processEvents();
        const int x = view()->Geometry().ScrollX(), y = view()->Geometry().ScrollY();
        QTest::keyClick(view(), Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(view()->Geometry().ScrollX(), x + 100);
        QTest::keyClick(view(), Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(view()->Geometry().ScrollX(), x);
        QCOMPARE(view()->Geometry().ScrollY(), y);

        const QPoint at(port()->width() / 3, port()->height() / 3);
        const LPoint under = view()->DeviceToLogical(at);
        const float ratio = view()->Geometry().Ratio();
        QWheelEvent wheel(QPointF(at), port()->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(port(), &wheel);
        QVERIFY(view()->Geometry().Ratio() > ratio);
        const LPoint after = view()->DeviceToLogical(at);
        QVERIFY2(std::abs(after.x - under.x) <= 2 && std::abs(after.y - under.y) <= 2,
                 qPrintable(QStringLiteral("%1,%2 -> %3,%4")
                                .arg(under.x)
                                .arg(under.y)
                                .arg(after.x)
                                .arg(after.y)));
    }

    void moduleDragIntoNegativeSpaceShiftsAndSnaps() {
        const QPoint from = boxPos("lp");
        const QPoint to(2, 2);
        drag(from, to - QPoint(200, 200));
        NdrFile* p = f.doc()->Program();
        int minLeft = 1 << 20, minTop = 1 << 20;
        for (Module* m : p->modules()) {
            if (m->m_Box.width() != 100 || m == p->m_Head || m == p->m_Tail) continue;
            QCOMPARE(m->m_Box.left % 25, 0);
            QCOMPARE(m->m_Box.top % 25, 0);
            minLeft = std::min(minLeft, int(m->m_Box.left));
            minTop = std::min(minTop, int(m->m_Box.top));
        }
        QCOMPARE(minLeft, 0);
        QCOMPARE(minTop, 0);
        QCOMPARE(int(f.module("lp")->m_Box.left), 0);
        QCOMPARE(int(f.module("lp")->m_Box.top), 0);
    }

    void undoOfAMove() {
        const Rect16 before = f.module("dly")->m_Box;
        drag(boxPos("dly"), boxPos("dly") + QPoint(60, 90));
        QVERIFY(!(f.module("dly")->m_Box == before));
        f.frame()->RouteCommand(cmd::kEditUndo);
        QCOMPARE(f.module("dly")->m_Box.left, before.left);
        QCOMPARE(f.module("dly")->m_Box.top, before.top);
    }

    // The caption's "*" follows the history: a drag marks the document, its
    // Undo unmarks it, Redo marks it again; an I/O box's move likewise.
    void theCaptionFollowsUndoAndRedoOfADrag() {
        f.doc()->SetModifiedFlag(false);  // as if saved here, after the fit
        QVERIFY(!f.doc()->GetTitle().ends_with('*'));
        const Rect16 before = f.module("dly")->m_Box;
        drag(boxPos("dly"), boxPos("dly") + QPoint(60, 90));
        QVERIFY(f.doc()->IsModified());
        QVERIFY(f.doc()->GetTitle().ends_with('*'));
        f.frame()->RouteCommand(cmd::kEditUndo);
        QVERIFY(!f.doc()->IsModified());
        QVERIFY(!f.doc()->GetTitle().ends_with('*'));
        f.frame()->RouteCommand(cmd::kEditRedo);
        QVERIFY(f.doc()->IsModified());
        QVERIFY(!(f.module("dly")->m_Box == before));
        f.frame()->RouteCommand(cmd::kEditUndo);
        QVERIFY(!f.doc()->IsModified());
        // The program's first I/O box, dragged down by its grip.
        const GraphicLayout& g = view()->Graphic();
        QVERIFY(!g.IoBoxes().empty());
        ModuleField* io = g.IoBoxes().front().field;
        const Rect16 r = io->m_ConnRect;
        const QPoint grip =
            view()->LogicalToDevice(LRect{r.left + 2, r.top, r.left + 4, r.bottom}).center();
        drag(grip, grip + QPoint(0, 80));
        QVERIFY(io->m_ConnRect.top != r.top);
        QVERIFY(f.doc()->IsModified());
        f.frame()->RouteCommand(cmd::kEditUndo);
        QCOMPARE(io->m_ConnRect, r);
        QVERIFY(!f.doc()->IsModified());
    }

    void deleteAtAnOutputAsksOnceForThree() {
        press(conn("cho", "out"));
        QCOMPARE(view()->Selection().SelectedField(), f.field("cho", "out"));
        f.scripted->answer(BoxAnswer::Ok);
        f.frame()->RouteCommand(cmd::kDeleteKey);
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        QCOMPARE(f.scripted->last().caption, std::string("Multiple Connections.."));
        QCOMPARE(f.scripted->last().text, std::string("delete them all ?"));
        NdrFile* p = f.doc()->Program();
        QCOMPARE(f.field("dly", "in")->source(), p->m_NullField);
        QCOMPARE(f.field("mix", "in1")->source(), p->m_NullField);
        QCOMPARE(f.field("mix", "in3")->source(), p->m_NullField);
        // One input: no question.
        press(conn("lp", "out"));
        f.frame()->RouteCommand(cmd::kDeleteKey);
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        QCOMPARE(f.field("cho", "in")->source(), p->m_NullField);
        // Every module is still there.
        QCOMPARE(view()->Graphic().Modules().size(), size_t(6));
    }

    void shiftClickAddsAndRemoves() {
        press(boxPos("rate"));
        press(boxPos("depth"), Qt::ShiftModifier);
        QCOMPARE(view()->Selection().Count(), 2);
        press(boxPos("depth"), Qt::ShiftModifier);
        QCOMPARE(view()->Selection().Count(), 1);
        QCOMPARE(view()->Selection().First(), f.module("rate"));
    }

    void rubberBandSelectsAnArea() {
        const Rect16 a = f.module("rate")->m_Box, b = f.module("depth")->m_Box;
        const int l = std::min(a.left, b.left) - 10, t = std::min(a.top, b.top) - 10;
        const int r = std::max(a.right, b.right) + 10, btm = std::max(a.bottom, b.bottom) + 10;
        const QPoint from = view()->LogicalToDevice(LRect{l, t, l + 1, t + 1}).topLeft();
        const QPoint to = view()->LogicalToDevice(LRect{r, btm, r + 1, btm + 1}).topLeft();
        // Start on empty space.
        ModuleSelection probe;
        probe.SetProgram(f.doc()->Program());
        QVERIFY(!HitTestGraphic(view()->Graphic(), *f.doc()->Program(), probe, LPoint{l, t}, 0));
        drag(from, to);
        QCOMPARE(view()->Selection().Count(), 2);
        QVERIFY(view()->Selection().Contains(f.module("rate")));
        QVERIFY(view()->Selection().Contains(f.module("depth")));
    }

    void repositionAnsweredNoChangesNothing() {
        std::vector<Rect16> before;
        for (Module* m : f.doc()->Program()->modules()) before.push_back(m->m_Box);
        f.scripted->answer(BoxAnswer::No);
        f.frame()->RouteCommand(cmd::kReposition);
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        QCOMPARE(f.scripted->last().caption, std::string("Reposition"));
        size_t i = 0;
        for (Module* m : f.doc()->Program()->modules()) QVERIFY(m->m_Box == before[i++]);
        // Yes lays the chain out in one row and fits it.
        f.scripted->answer(BoxAnswer::Yes);
        f.frame()->RouteCommand(cmd::kReposition);
        QCOMPARE(f.module("cho")->m_Box.top, f.module("lp")->m_Box.top);
        QVERIFY(f.module("cho")->m_Box.left > f.module("lp")->m_Box.left);
    }

    void exportPictureOffersTheProgramsNameInTheFolderUsedLast() {
        std::filesystem::create_directories(f.path("pictures"));
        f.scripted->saveAnswers.push_back(f.path("pictures/first.png"));
        f.frame()->RouteCommand(cmd::kExportPicture);
        QVERIFY(!f.scripted->offeredPaths.empty());
        QCOMPARE(
            QString::fromStdString(f.scripted->offeredPaths.back()).section(QLatin1Char('/'), -1),
            QStringLiteral("graphic.png"));
        QVERIFY(QFileInfo::exists(f.qpath("pictures/first.png")));
        // The next time: the same name, in the folder chosen.
        f.scripted->saveAnswers.push_back(std::nullopt);
        f.frame()->RouteCommand(cmd::kExportPicture);
        QCOMPARE(f.scripted->offeredPaths.back(), f.path("pictures/graphic.png"));
    }

    void exportWritesPictures_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << "demo.png";
        QTest::newRow("svg") << "demo.svg";
        QTest::newRow("pdf") << "demo.pdf";
    }
    void exportWritesPictures() {
        QFETCH(QString, name);
        const std::string out = f.path(name.toUtf8().constData());
        QVERIFY(view()->ExportPicture(out));
        const std::string data = ReadFile(out);
        QVERIFY(data.size() > 100);
        if (name.endsWith(QLatin1String(".png"))) {
            const QImage image(QString::fromStdString(out));
            QVERIFY(!image.isNull());
            // Everything fits: wider than the modules' row at half a pixel a unit.
            QVERIFY(image.width() >= view()->Graphic().ExtentX());
        } else if (name.endsWith(QLatin1String(".svg"))) {
            QVERIFY(data.find("<svg") != std::string::npos);
        } else {
            QCOMPARE(data.substr(0, 5), std::string("%PDF-"));
            QCOMPARE(pdfTitle(data), QString::fromStdString(f.doc()->Program()->Title()));
        }
        QVERIFY(f.scripted->boxes.empty());
    }

    // Without a printer, Print writes a PDF titled as the program.
    void printedPdfCarriesTheProgramsTitle() {
        if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("a printer is installed");
        const std::string out = f.path("titled.pdf");
        f.scripted->saveAnswers.push_back(out);
        bool asked = false;
        whenModal<PrintControlDialog>(asked, [](PrintControlDialog* d) { d->accept(); });
        QVERIFY(view()->OnCommand(cmd::kFilePrint));
        QVERIFY(asked);
        QCOMPARE(pdfTitle(ReadFile(out)), QStringLiteral("Graphic test"));
    }

    // A FIFO or a folder as the picture's file: the box says why at once
    // (a FIFO never blocks), and a read-only file keeps its content.
    void exportRefusesWhatIsNoWritableFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("fifo") << "fifo"
                              << "it is not a regular file";
        QTest::newRow("folder") << "folder"
                                << "it is a folder";
        QTest::newRow("read-only") << "read-only"
                                   << "the file is read-only";
    }
    void exportRefusesWhatIsNoWritableFile() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const std::string out = f.path((kind + ".png").toUtf8().constData());
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(out.c_str(), 0600), 0);
        } else if (kind == "folder") {
            std::filesystem::create_directory(out);
        } else {
            WriteFile(out, "kept");
            std::filesystem::permissions(out, std::filesystem::perms::owner_read);
        }
        QVERIFY(!view()->ExportPicture(out));
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        QCOMPARE(f.scripted->last().caption, std::string("Export Picture"));
        QCOMPARE(f.scripted->last().text, "Cannot write to file \"" + out + "\"");
        QCOMPARE(f.scripted->last().detail, reason.toStdString());
        if (kind == "read-only") QCOMPARE(ReadFile(out), std::string("kept"));
    }

    // Without a printer, Print writes a PDF file: a FIFO chosen for it is
    // refused with the reason before the printer would block on it.
    void printToAFifoIsRefusedWithTheReason() {
        if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("a printer is installed");
        const std::string out = f.path("print.pdf");
        QCOMPARE(::mkfifo(out.c_str(), 0600), 0);
        f.scripted->saveAnswers.push_back(out);
        QVERIFY(view()->OnCommand(cmd::kFilePrint));
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        QCOMPARE(f.scripted->last().text, out);
        QCOMPARE(f.scripted->last().caption, std::string("Cannot write to file"));
        QCOMPARE(f.scripted->last().detail, std::string("it is not a regular file"));
        QVERIFY(std::filesystem::is_fifo(out));
    }

    void exportRefusesAnotherExtension() {
        QVERIFY(!view()->ExportPicture(f.path("demo.gif")));
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        QCOMPARE(f.scripted->last().caption, std::string("Export Picture"));
    }

    void printsPagesToPdfWithoutAPrinter() {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(f.qpath("print.pdf"));
        GraphicPrintJob job;
        QVERIFY(PrepareGraphicPrint(*view(), printer, false, job));
        QVERIFY(job.pageW > 0 && job.pageH > 0);
        QVERIFY(job.pagesAcross >= 1 && job.pagesDown >= 1);
        PrintGraphicPages(*view(), printer, job);
        QCOMPARE(ReadFile(f.path("print.pdf")).substr(0, 5), std::string("%PDF-"));

        // Every row of pages is printed: two across, two down, four pages.
        job.pagesAcross = 2;
        job.pagesDown = 2;
        printer.setOutputFileName(f.qpath("four.pdf"));
        PrintGraphicPages(*view(), printer, job);
        const QString pdf = QString::fromLatin1(ReadFile(f.path("four.pdf")));
        QCOMPARE(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), 4);
    }

    // The page overlap chosen for one job is offered for the next.
    void theOverlapIsKeptBetweenJobs() {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(f.qpath("print.pdf"));
        auto job = [&](int set) {
            int shown = -1;
            bool seen = false;
            whenModal<PrintControlDialog>(seen, [&](PrintControlDialog* d) {
                QSpinBox* across = d->findChild<QSpinBox*>(QStringLiteral("1017"));
                QSpinBox* overlap = d->findChild<QSpinBox*>(QStringLiteral("1023"));
                QVERIFY(across && overlap);
                across->setValue(2);
                shown = overlap->value();
                if (set >= 0) overlap->setValue(set);
                d->accept();
            });
            GraphicPrintJob j;
            PrepareGraphicPrint(*view(), printer, true, j);
            return seen ? shown : -2;
        };
        job(20);
        QCOMPARE(job(-1), 20);
    }

    void textViewKeepsItsLayoutUntilTheProgramChanges() {
        f.frame()->RouteCommand(cmd::kViewAsNodrel);
        f.textView()->viewport()->repaint();
        auto nameOf = [this](const char* instance) {
            for (const TextLine& l : f.textView()->Layout().Lines())
                if (l.module.get() == f.module(instance))
                    for (const TextItem& i : l.items)
                        if (i.kind == TextItemKind::Name) return i.text;
            return std::string();
        };
        QCOMPARE(nameOf("rate"), std::string("KNOB"));
        // The marker is no change the layout watches: repaints and a new
        // selection keep the layout as it was.
        f.module("rate")->m_Marker = 1;
        f.textView()->Selection().SelectModule(f.module("rate"), 0);
        f.textView()->viewport()->repaint();
        QCOMPARE(nameOf("rate"), std::string("KNOB"));
        // A change of the program is laid out again.
        f.textView()->ModelChanged();
        f.textView()->viewport()->repaint();
        QCOMPARE(nameOf("rate"), std::string("KNOB*"));
        SetCurrentUndoGroup(f.doc()->UndoHistory());
        f.field("rate", "label")->ChangeText("Speed");
        f.textView()->viewport()->repaint();
        bool found = false;
        for (const TextLine& l : f.textView()->Layout().Lines())
            for (const TextItem& i : l.items) found = found || i.text == "\"Speed\"";
        QVERIFY(found);
        f.module("rate")->m_Marker = 0;
    }

    void showFlagsHideAKindAndShrinkBoxes() {
        // The knobs have only control connectors: with control hidden they
        // vanish from the picture; the delay loses its three control inputs.
        const int before = f.module("dly")->m_Box.height();
        f.frame()->RouteCommand(cmd::kShowControl);
        QCOMPARE(f.doc()->Program()->m_ShowFlags & 0x1, 0);
        view()->Graphic();
        QCOMPARE(int(f.module("rate")->m_Rows), 0);
        QCOMPARE(f.module("dly")->m_Box.height(), 100);
        QCOMPARE(before, 125);
        QCOMPARE(f.field("cho", "rate")->m_Slot, int16_t(0));
        f.frame()->RouteCommand(cmd::kShowControl);
        view()->Graphic();
        QCOMPARE(f.module("dly")->m_Box.height(), before);
    }

    void alignLeftAndTop() {
        press(boxPos("dly"));
        press(boxPos("rate"), Qt::ControlModifier);
        f.frame()->RouteCommand(cmd::kAlignLeft);
        QCOMPARE(f.module("rate")->m_Box.left, f.module("dly")->m_Box.left);
        f.frame()->RouteCommand(cmd::kAlignTop);
        QCOMPARE(f.module("rate")->m_Box.top, f.module("dly")->m_Box.top);
    }

    void zoomSelectedFitsOneModuleWithoutMovingIt() {
        const Rect16 before = f.module("cho")->m_Box;
        press(boxPos("cho"));
        const float r = f.doc()->Program()->m_ZoomRatio;
        f.frame()->RouteCommand(cmd::kZoomSelected);
        QVERIFY(f.doc()->Program()->m_ZoomRatio > r);
        QVERIFY(f.module("cho")->m_Box == before);
        // The module fills the window's height and stands in the middle
        // across (the view does not scroll above the drawing's top edge).
        const QRect d =
            view()->LogicalToDevice(LRect{before.left, before.top, before.right, before.bottom});
        QVERIFY(port()->rect().contains(d));
        QVERIFY(d.height() > port()->height() / 2);
        QVERIFY(qAbs(d.center().x() - port()->width() / 2) < 4);
    }

    void ioBoxMovesByItsGripOnTheGrid() {
        const IoBox& box = view()->Graphic().IoBoxes().front();  // a source, left column
        ModuleField* io = box.field;
        const Rect16 r = io->m_ConnRect;
        const QPoint grip =
            centre(Rect16{r.left, r.top, int16_t(r.left + r.width() / 3), r.bottom});
        drag(grip, grip + QPoint(0, 120));
        QVERIFY(io->m_ConnRect.top > r.top);
        QCOMPARE((io->m_ConnRect.top + r.height() / 2) % 5, 0);
        QCOMPARE(io->m_ConnRect.height(), r.height());
        QVERIFY(f.doc()->IsModified());
    }

    void hoverBubbleNamesTheConnector() {
        const QPoint at = conn("cho", "rate");
        QCursor::setPos(port()->mapToGlobal(at));
        QApplication::processEvents();  // the pointer enters the window
        view()->BubbleTick();           // moved since the last tick: stays hidden
        view()->BubbleTick();
        QVERIFY(view()->Bubble()->isVisible());
        QCOMPARE(view()->Bubble()->Text(), QStringLiteral("rate"));
        QCOMPARE(f.scripted->statusTexts.back(), std::string("CHORUS: cho:rate from rate-out"));
    }

    void zoomInOutIsStoredInTheProgram() {
        const float r = f.doc()->Program()->m_ZoomRatio;
        f.frame()->RouteCommand(cmd::kZoomIn);
        QCOMPARE(f.doc()->Program()->m_ZoomRatio, r * 1.5f);
        f.frame()->RouteCommand(cmd::kZoomOut);
        QCOMPARE(f.doc()->Program()->m_ZoomRatio, r);
    }

    // The low-zoom picture is made again after an edit: what the window
    // shows is what a paint without the picture draws, and the edit shows.
    void theLowZoomPictureFollowsAnEdit() {
        const QImage before = lowZoom();
        QVERIFY(view()->LastPaintCopied());
        view()->Selection().SelectModule(f.module("dly"), 0);
        f.frame()->RouteCommand(cmd::kDeleteKey);
        QCOMPARE(f.maybeModule("dly"), nullptr);
        const QImage cached = lowZoom();
        QVERIFY(view()->LastPaintCopied());
        QVERIFY(pixelsUnlike(before, cached) > 0);
        view()->SetPictureCaching(false);
        const QImage direct = lowZoom();
        QVERIFY(!view()->LastPaintCopied());
        QCOMPARE(pixelsUnlike(cached, direct), 0);
    }

    // At a low zoom each box is drawn where a click finds it, and the
    // selected one shows in the selection's colour over the picture.
    void aLowZoomBoxIsHitWhereItIsDrawn() {
        const QImage shown = lowZoom();
        const QRgb background = shown.pixel(shown.width() - 1, shown.height() - 1);
        const QColor selection = ToQColor(DrawColour(kSelectionColour));
        for (const char* name : {"rate", "lp", "cho", "mix"}) {
            const Rect16& b = f.module(name)->m_Box;
            const QRect box = view()->LogicalToDevice(LRect{b.left, b.top, b.right, b.bottom});
            QVERIFY2(box.width() >= 2 && box.width() < 10, name);
            auto drawn = [&](const QImage& img, auto&& test) {
                for (int y = box.top(); y <= box.bottom(); ++y)
                    for (int x = box.left(); x <= box.right(); ++x)
                        if (test(img.pixel(x, y))) return true;
                return false;
            };
            QVERIFY2(drawn(shown, [&](QRgb c) { return c != background; }), name);
            press(box.center());
            QCOMPARE(view()->Selection().Modules(), std::vector<Module*>{f.module(name)});
            const QImage selected = port()->grab().toImage();
            QVERIFY(view()->LastPaintCopied());
            QVERIFY2(drawn(selected, [&](QRgb c) { return QColor(c) == selection; }), name);
        }
    }

    // A scroll at the same zoom moves the pixels shown and paints the
    // strip uncovered: what the window shows then is what a whole paint
    // at the new position draws.
    void aScrollShowsWhatAWholePaintDraws() {
        *view()->Geometry().RatioPointer() = 4.0f;
        view()->ScrollTo(0, 0);
        port()->repaint();
        QApplication::processEvents();
        QWidget* top = port()->window();
        QVERIFY(top->windowHandle() != nullptr);
        const QRect inWindow(port()->mapTo(top, QPoint(0, 0)), port()->size());
        // What the window holds (offscreen: its backing store).
        auto shownNow = [&] {
            return top->windowHandle()
                ->screen()
                ->grabWindow(top->winId(), inWindow.x(), inWindow.y(), inWindow.width(),
                             inWindow.height())
                .toImage();
        };
        for (const QPoint& step : {QPoint(0, 37), QPoint(45, 0), QPoint(-20, -11)}) {
            const int x = view()->Geometry().ScrollX(), y = view()->Geometry().ScrollY();
            view()->ScrollTo(x + step.x(), y + step.y());
            QVERIFY(view()->Geometry().ScrollX() != x || view()->Geometry().ScrollY() != y);
            QApplication::processEvents();
            const QImage shown = shownNow();
            QCOMPARE(shown.size(), port()->size());
            const QImage whole = port()->grab().toImage().convertToFormat(shown.format());
            // Antialiased lines clipped at the old edge may differ by a
            // shade; nothing may be missing or out of place.
            QCOMPARE(pixelsUnlike(shown, whole, 8), 0);
        }
    }
};

QTEST_MAIN(GrafViewTest)
#include "graphic_view_test.moc"
