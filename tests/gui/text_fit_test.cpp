// No text of a dialog, box or table is cut: every window the editor opens
// is as wide as its title needs with the title bar's icon and buttons, and
// every label, button, group title, table header, table cell and column of
// the specifier display is as wide as its text, at the default font (and,
// as a second test, with every size doubled by QT_SCALE_FACTOR=2).
#include <QLabel>
#include <QMessageBox>
#include <functional>

#include "core/commands/commands.h"
#include "core/device/device_receiver.h"
#include "core/link/monitor_log.h"
#include "core/moduleeditors/point_table.h"
#include "core/moduleeditors/specifier_grid.h"
#include "gui/app/qt_ui.h"
#include "gui/comms/device_controller.h"
#include "gui/comms/serial_dialog.h"
#include "gui/dialogs/input_dialog.h"
#include "gui/dialogs/save_to_library_dialog.h"
#include "gui/moduleeditors/grid_window.h"
#include "gui/moduleeditors/point_editor.h"
#include "gui/moduleeditors/specifier_dialog.h"
#include "gui/textdoc/text_document.h"
#include "gui/textdoc/text_view.h"
#include "tests/gui/cut_texts.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/when_modal.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

// Supplies a module for each dialog opened through one: nm for the remote editor, wave for the
// point editor, tb for the text block, lp and dly together for combining. Renaming a module here
// means changing the rows that select it.
std::string FitProgram() {
    std::string wave = "WAVEFORM wave";
    for (int i = 0; i < 32; ++i) wave += " 0";
    return "HEADM adc \"Fit\" fit 2 2 rev-outl rev-outr 1 adc-nullobj adc-nullobj\r\n"
           "KNOB k1 \"K\" 0 1 0.5 0\r\n"
           "LOWPASS lp adc-in1 2000\r\n"
           "DELAY dly lp-out 1000 250 0.3 0.4\r\n"
           "MIXER mix 2 lp-out 0.7 dly-out 0.5\r\n"
           "REVERB rev mix-out mix-out 0.6 0.5 0.3 20 0.25 0.5\r\n"
           "N_EXTCONTROL nm k1-out 2.5 3845 1792\r\n" +
           wave +
           "\r\n"
           "TEXTBLOCK tb 2 \"line one\" \"line two\"\r\n"
           "TAIL fit\r\n";
}

// The cut texts of the modal dialog that `open` shows, which is then closed.
QStringList CutInModal(const std::function<void()>& open, QString* title = nullptr) {
    // The callback is set up before open() because a modal dialog runs its own event loop and
    // open() returns only once it is closed. The locals captured by reference are still alive
    // then, as open() is called from this same function.
    bool seen = false;
    QStringList cut;
    whenModal<QDialog>(seen, [&](QDialog* d) {
        if (title) *title = d->windowTitle();
        cut = CutTexts(d);
    });
    open();
    // An absent dialog would otherwise give an empty list, the same answer as a dialog with
    // nothing cut.
    if (!seen) cut << QStringLiteral("no dialog showed");
    return cut;
}

// The cut texts of the windows `open` shows without waiting, which are
// then closed.
QStringList CutInNewWindows(const std::function<void()>& open, QStringList* titles = nullptr) {
    // Windows already visible, the main window among them, are remembered so that only those
    // open() adds are measured and closed.
    QList<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) before << w;
    open();
    QApplication::processEvents();
    QStringList cut;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Tooltips are passed over because they can pop up on their own and are no window of the
        // row.
        if (!w->isVisible() || before.contains(w) || w->windowType() == Qt::ToolTip) continue;
        if (!QTest::qWaitForWindowExposed(w))
            cut << QStringLiteral("not exposed: ") + w->windowTitle();
        // Title and cut texts are read before close(), since a window set to delete itself on
        // closing may not be used after it.
        if (titles) *titles << w->windowTitle();
        cut << CutTexts(w);
        w->close();
    }
    // Runs only when the caller asked for titles; without that list, a missing window goes
    // unreported.
    if (titles && titles->isEmpty()) cut << QStringLiteral("no window showed");
    return cut;
}

}  // namespace

// Starts the application on the program of FitProgram for each test, opens window after window and
// collects the texts found cut. An empty list is a pass, so the helpers add an entry of their own
// when nothing was shown.
class TextFitTest : public QObject {
    Q_OBJECT
    GuiFixture f;

    // These windows are shown without waiting and are measured after the row's function has
    // returned, so they are held here and not as locals of that function. The view points to the
    // document and has to be released before it.
    std::unique_ptr<CTextDocument> m_TextDoc;
    std::unique_ptr<CTextVw> m_TextView;
    std::unique_ptr<PointEditor> m_Points;

    void select(const char* module, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, mods, f.namePos(module));
    }

private slots:
    void init() {
        f.start(QTest::currentTestFunction());
        // The file has to be on disk before launch, which gets its path as an argument.
        WriteFile(f.path("fit.ndr"), FitProgram());
        QVERIFY(f.launch({f.qpath("fit.ndr")}));
    }
    void cleanup() {
        // Order matters: the point editor is made over the frame, so it goes before f.stop() ends
        // the application, and the view goes before the document it shows. Resetting an empty
        // pointer does nothing, so tests that open neither are fine.
        m_Points.reset();
        m_TextView.reset();
        m_TextDoc.reset();
        f.stop();
    }

    void dialogsFitTheirTexts() {
        struct Row {
            const char* name;
            std::function<void()> open;
        };
        // Returns a function and copies id into it, because the argument is gone by the time the
        // row is run.
        const auto command = [this](int id) { return [this, id] { f.frame()->RouteCommand(id); }; };
        const auto onModule = [this](const char* module, int id) {
            return [this, module, id] {
                select(module);
                f.frame()->RouteCommand(id);
            };
        };
        // All rows run in one launched application without a fresh start between them, so a dialog
        // that changed the program would affect the rows after it.
        const Row rows[] = {
            {"Add Operator", command(cmd::kAddModule)},
            {"Go to module", command(cmd::kGoToModule)},
            {"Set Program Name", command(cmd::kSetTitleAuthor)},
            {"Print Setup", command(cmd::kFilePrintSetup)},
            {"User Setup", command(cmd::kUserConfig)},
            {"Keyboard Shortcuts", command(cmd::kKeyboardShortcuts)},
            {"Comms Type", command(cmd::kCommsType)},
            {"About", command(cmd::kAppAbout)},
            {"Undo Tree", command(cmd::kUndoTree)},
            {"*remote*", onModule("nm", cmd::kEditRemote)},
            {"point editor", onModule("wave", cmd::kModuleSpecific)},
            {"text block editor", onModule("tb", cmd::kModuleSpecific)},
            {"naming a SuperModule",
             [this] {
                 select("lp");
                 select("dly", Qt::ShiftModifier);
                 f.frame()->RouteCommand(cmd::kCombineModules);
             }},
            {"Save to Library",
             [this] {
                 // Built here and not by a command; exec() waits until the callback of CutInModal
                 // has closed the dialog, and only then is the local destroyed.
                 SaveToLibraryDialog d({"delays", "filters"}, f.frame());
                 d.exec();
             }},
            {"Serial config",
             [this] {
                 SerialDialog d(f.frame());
                 d.exec();
             }},
            {"Edit Input Connection",
             [this] {
                 InputDlg d(*f.doc()->Program(), *f.field("dly", "in"), f.frame());
                 d.exec();
             }},
        };
        // QVERIFY2 leaves the test at the first failure, so later rows stay unchecked until it
        // passes. The message names the row, then the window's title, then the cut texts parted by
        // bars.
        for (const Row& r : rows) {
            QString title;
            const QStringList cut = CutInModal(r.open, &title);
            QVERIFY2(cut.isEmpty(), qPrintable(QString::fromLatin1(r.name) + QStringLiteral(" (") +
                                               title + QStringLiteral("): ") + cut.join(" | ")));
        }
    }

    void windowsFitTheirTexts() {
        struct Row {
            const char* name;
            std::function<void()> open;
        };
        // Each of these calls returns while its window is still open, which is why they go through
        // CutInNewWindows and not through CutInModal.
        const Row rows[] = {
            {"Module Info",
             [this] {
                 select("dly");
                 f.frame()->RouteCommand(cmd::kOnModules);
             }},
            {"MIDI Monitor",
             [this] {
                 // A message longer than a line of the dump, and one cut short.
                 f.frame()->Device()->Log().Add(0, true, std::string(40, 'x'));
                 f.frame()->RouteCommand(cmd::kMidiMonitor);
             }},
            {"Vortan Error", [this] { f.frame()->Device()->ShowDeviceError("Bad thing"); }},
            {"point editor with its Harmonics",
             [this] {
                 m_Points = std::make_unique<PointEditor>(
                     MakePointSource(*f.module("wave"), nullptr), f.frame());
                 m_Points->show();
                 // The click is part of open(), so anything it shows counts as new and is measured
                 // along with the editor.
                 clickButton(m_Points.get(), QStringLiteral("Harmonics"));
             }},
            {"Midi Controller", [this] { f.frame()->RouteCommand(cmd::kAddController); }},
            {"MIDI Data", [this] { f.frame()->Device()->ShowText(34, "Hello from the Vortan"); }},
            {"Find and Replace",
             [this] {
                 // Over a text document's view, which stays open while the
                 // dialog shows.
                 m_TextDoc = std::make_unique<CTextDocument>();
                 m_TextDoc->TextDocument()->setPlainText(QStringLiteral("KNOB \"k1\" 0.25"));
                 m_TextView = std::make_unique<CTextVw>(m_TextDoc.get());
                 m_TextView->ShowFindDialog(true);
             }},
        };
        for (const Row& r : rows) {
            QStringList titles;
            const QStringList cut = CutInNewWindows(r.open, &titles);
            QVERIFY2(cut.isEmpty(),
                     qPrintable(QString::fromLatin1(r.name) + QStringLiteral(" (") +
                                titles.join(", ") + QStringLiteral("): ") + cut.join(" | ")));
        }
    }

    void messageBoxesFitTheirCaptionsAndDetails() {
        struct Row {
            const char* caption;
            const char* text;
            const char* detail;
        };
        const Row rows[] = {
            {kUploadCompleteCaption, kUploadOkText,
             "The previous database is kept as "
             "/home/me/.local/share/ndrdbase-old.SBS."},
            {kDeviceErrorCaption, "Bad thing", ""},
            {"Data Entry Error", "Maximum value is: 1", ""},
            {"Module name already used", "?", ""},
        };
        // The real message boxes are needed here, as a scripted answer would have no widget to
        // measure.
        QtUi qt;
        for (const Row& r : rows) {
            QString title;
            const QStringList cut = CutInModal(
                [&] {
                    // Mind the order: detailBox takes the text before the caption, while Row lists
                    // the caption first.
                    qt.detailBox(r.text, r.caption, r.detail, BoxIcon::Warning, BoxButtons::Ok);
                },
                &title);
            QCOMPARE(title, QString::fromLatin1(r.caption));
            QVERIFY2(cut.isEmpty(), qPrintable(title + QStringLiteral(": ") + cut.join(" | ")));
        }
        // The detail is not broken over lines where the box can be wider
        // (it is narrower than the width at which a box wraps).
        bool seen = false;
        // Both start at 0, and 0 <= 0 would pass if no box came up; the check of seen below rules
        // that out.
        int detailHeight = 0, oneLine = 0;
        whenModal<QMessageBox>(seen, [&](QMessageBox* box) {
            // QMessageBox gives its informative text label this object name, and the detail is
            // expected in that label.
            const auto* l = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
            QVERIFY(l);
            detailHeight = l->height();
            // At a width of 10000 pixels the detail needs no wrapping, so this is the height of
            // one unbroken line. A detail wrapped into two lines would be taller and fail the
            // comparison.
            oneLine = l->heightForWidth(10000);
        });
        qt.detailBox(kUploadOkText, kUploadCompleteCaption, rows[0].detail, BoxIcon::Information,
                     BoxButtons::Ok);
        QVERIFY(seen);
        QVERIFY2(detailHeight <= oneLine,
                 qPrintable(QStringLiteral("%1 > %2").arg(detailHeight).arg(oneLine)));
    }

    void specifierDisplayColumnsFitTheirTexts() {
        QTest::mouseDClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier, f.namePos("dly"));
        SpecDialog* display = f.view()->SpecifierDisplay();
        QVERIFY(display->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(display));
        QVERIFY2(CutTexts(display).isEmpty(), qPrintable(CutTexts(display).join(" | ")));
        SpecGrid& grid = display->Grid();
        GridWind* window = display->GridWindow();
        const QFontMetrics fm = window->fontMetrics();
        int total = 0;
        bool sawLongDescription = false;
        for (int c = 0; c < grid.ColumnCount(); ++c) {
            const int width = grid.GetColumnWidth(c);
            total += width;
            for (int r = 0; r < grid.RowCount(); ++r) {
                // GetCellText takes no row or column and reads the current cell, so the cell has
                // to be made current first.
                grid.SetCurrent(r, c);
                std::string text;
                int16_t state = 0;
                grid.GetCellText(text, state);
                // The text needs the edge zone free on both sides: with an edge zone of 3, a text
                // 100 pixels wide needs 100 + 2 * 3 = 106.
                const int need = fm.horizontalAdvance(toQ(text)) + 2 * grid.m_EdgeZone;
                sawLongDescription = sawLongDescription || text == "longest delay in ms";
                QVERIFY2(width >= need,
                         qPrintable(QStringLiteral("column %1 \"%2\" needs %3, has %4")
                                        .arg(c)
                                        .arg(toQ(text))
                                        .arg(need)
                                        .arg(width)));
            }
        }
        // The loops check nothing when the grid is empty or lacks its descriptions. Meeting this
        // long text proves that the widest kind of cell was measured.
        QVERIFY(sawLongDescription);
        // The display opens with every column in sight.
        QVERIFY2(window->viewport()->width() >= total,
                 qPrintable(QStringLiteral("%1 < %2").arg(window->viewport()->width()).arg(total)));
        display->close();
    }
};

// The scale factor is read from the environment when the QApplication is made, so the doubled
// sizes need a run of their own.
QTEST_MAIN(TextFitTest)
#include "text_fit_test.moc"
