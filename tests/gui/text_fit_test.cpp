// No text of a dialog, box or table is cut: every window the editor opens
// is as wide as its title needs with the title bar's icon and buttons, and
// every label, button, group title, table header, table cell and column of
// the specifier display is as wide as its text, at the default font (and,
// as a second test, with every size doubled by QT_SCALE_FACTOR=2).
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTreeView>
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
#include "tests/gui/gui_fixture.h"
#include "tests/gui/when_modal.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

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

QString plainText(const QLabel* l) {
    const bool rich = l->textFormat() == Qt::RichText ||
                      (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    QString t = rich ? QTextDocumentFragment::fromHtml(l->text()).toPlainText() : l->text();
    // A label with a buddy shows its mnemonic's '&' as an underline.
    if (l->buddy())
        t.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove('&').replace('\x01', '&');
    return t;
}

int widest(const QFontMetrics& fm, const QString& text) {
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// What is cut in a window: each entry names the text and the widths.
QStringList CutTexts(QWidget* window) {
    QStringList cut;
    const auto report = [&cut](const QString& what, const QString& text, int need, int has) {
        cut << QStringLiteral("%1 \"%2\" needs %3, has %4").arg(what, text).arg(need).arg(has);
    };
    // The title in a bold title-bar font, with room for the bar's icon and
    // buttons and its margins: six times the font's height, as a window
    // manager's bar takes beside its title.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics titleFm(bold);
    const int screen = window->screen()->availableGeometry().width();
    const int titleNeed =
        std::min(screen, titleFm.horizontalAdvance(window->windowTitle()) + 6 * titleFm.height());
    if (window->width() < titleNeed)
        report("title", window->windowTitle(), titleNeed, window->width());

    for (QLabel* l : window->findChildren<QLabel*>()) {
        const QString text = plainText(l);
        if (!l->isVisibleTo(window) || text.isEmpty()) continue;
        if (l->wordWrap()) {
            // Wrapped text is cut when its lines need more height.
            const int need = l->heightForWidth(l->width());
            if (l->height() < need) report("wrapped label (height)", text, need, l->height());
            continue;
        }
        const int need = widest(l->fontMetrics(), text);
        const int has = l->contentsRect().width() - 2 * l->margin();
        if (has < need) report("label", text, need, has);
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        QString text = b->text();
        text.remove(QLatin1Char('&'));
        if (!b->isVisibleTo(window) || text.isEmpty()) continue;
        int need = b->fontMetrics().horizontalAdvance(text);
        if (!b->icon().isNull()) need += b->iconSize().width() + 4;
        if (qobject_cast<QCheckBox*>(b))
            need += b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
                    b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
        else if (qobject_cast<QRadioButton*>(b))
            need += b->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, b) +
                    b->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
        else if (qobject_cast<QPushButton*>(b))
            need += b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        if (b->width() < need) report("button", text, need, b->width());
    }
    for (QGroupBox* g : window->findChildren<QGroupBox*>()) {
        if (!g->isVisibleTo(window) || g->title().isEmpty()) continue;
        const int need = g->fontMetrics().horizontalAdvance(QString(g->title()).remove('&')) + 8;
        if (g->width() < need) report("group", g->title(), need, g->width());
    }
    for (QComboBox* c : window->findChildren<QComboBox*>()) {
        if (!c->isVisibleTo(window) || c->isEditable() || c->currentText().isEmpty()) continue;
        // The text beside the arrow, which is about as wide as a line is high.
        const QFontMetrics fm = c->fontMetrics();
        const int need = fm.horizontalAdvance(c->currentText()) + 2 * fm.height();
        if (c->width() < need) report("combo", c->currentText(), need, c->width());
    }
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        // A text shown and not typed (a path) is whole in its box, or in
        // the box's tool tip.
        if (!e->isVisibleTo(window) || e->text().isEmpty() || (e->isEnabled() && !e->isReadOnly()))
            continue;
        const int need = e->fontMetrics().horizontalAdvance(e->text());
        const int has = e->width() - 2 * e->fontMetrics().averageCharWidth();
        if (has < need && e->toolTip() != e->text()) report("shown text", e->text(), need, has);
    }
    for (QPlainTextEdit* e : window->findChildren<QPlainTextEdit*>()) {
        // A pane of fixed-pitch lines (a byte dump) shows each line whole.
        const QFontMetrics fm = e->fontMetrics();
        const bool fixedPitch = fm.horizontalAdvance('i') == fm.horizontalAdvance('W');
        if (!e->isVisibleTo(window) || !fixedPitch) continue;
        const QTextDocument* d = e->document();
        if (d->lineCount() > d->blockCount())
            report("lines wrapped in", e->toPlainText().section('\n', 0, 0), d->lineCount(),
                   d->blockCount());
    }
    for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>()) {
        if (!v->isVisibleTo(window) || !v->model()) continue;
        QHeaderView* header = nullptr;
        if (auto* t = qobject_cast<QTableView*>(v)) header = t->horizontalHeader();
        if (auto* t = qobject_cast<QTreeView*>(v)) header = t->header();
        if (!header || header->isHidden()) continue;
        const QAbstractItemModel* m = v->model();
        const int margin = 2 * v->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 0; c < m->columnCount(); ++c) {
            if (header->isSectionHidden(c)) continue;
            const QString title = m->headerData(c, Qt::Horizontal).toString();
            const int need = header->fontMetrics().horizontalAdvance(title) + margin;
            if (header->sectionSize(c) < need)
                report("column title", title, need, header->sectionSize(c));
            for (int r = 0; r < m->rowCount(); ++r) {
                const QString text = m->index(r, c).data().toString();
                const int textNeed = v->fontMetrics().horizontalAdvance(text);
                if (header->sectionSize(c) < textNeed)
                    report("cell", text, textNeed, header->sectionSize(c));
            }
        }
        // Every column in sight: a table the window could show whole
        // needs no scrolling to read.
        if (header->length() > v->viewport()->width() &&
            window->width() < window->screen()->availableGeometry().width() * 2 / 3)
            report("columns of", v->objectName(), header->length(), v->viewport()->width());
    }
    return cut;
}

// The cut texts of the modal dialog that `open` shows, which is then closed.
QStringList CutInModal(const std::function<void()>& open, QString* title = nullptr) {
    bool seen = false;
    QStringList cut;
    whenModal<QDialog>(seen, [&](QDialog* d) {
        if (title) *title = d->windowTitle();
        cut = CutTexts(d);
    });
    open();
    if (!seen) cut << QStringLiteral("no dialog showed");
    return cut;
}

// The cut texts of the windows `open` shows without waiting, which are
// then closed.
QStringList CutInNewWindows(const std::function<void()>& open, QStringList* titles = nullptr) {
    QList<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) before << w;
    open();
    QApplication::processEvents();
    QStringList cut;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || before.contains(w) || w->windowType() == Qt::ToolTip) continue;
        if (!QTest::qWaitForWindowExposed(w))
            cut << QStringLiteral("not exposed: ") + w->windowTitle();
        if (titles) *titles << w->windowTitle();
        cut << CutTexts(w);
        w->close();
    }
    if (titles && titles->isEmpty()) cut << QStringLiteral("no window showed");
    return cut;
}

}  // namespace

class TextFitTest : public QObject {
    Q_OBJECT
    GuiFixture f;

    std::unique_ptr<CTextDocument> m_TextDoc;
    std::unique_ptr<CTextVw> m_TextView;
    std::unique_ptr<PointEditor> m_Points;

    void select(const char* module, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, mods, f.namePos(module));
    }

private slots:
    void init() {
        f.start(QTest::currentTestFunction());
        WriteFile(f.path("fit.ndr"), FitProgram());
        QVERIFY(f.launch({f.qpath("fit.ndr")}));
    }
    void cleanup() {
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
        const auto command = [this](int id) { return [this, id] { f.frame()->RouteCommand(id); }; };
        const auto onModule = [this](const char* module, int id) {
            return [this, module, id] {
                select(module);
                f.frame()->RouteCommand(id);
            };
        };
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
        QtUi qt;
        for (const Row& r : rows) {
            QString title;
            const QStringList cut = CutInModal(
                [&] {
                    qt.detailBox(r.text, r.caption, r.detail, BoxIcon::Warning, BoxButtons::Ok);
                },
                &title);
            QCOMPARE(title, QString::fromLatin1(r.caption));
            QVERIFY2(cut.isEmpty(), qPrintable(title + QStringLiteral(": ") + cut.join(" | ")));
        }
        // The detail is not broken over lines where the box can be wider
        // (it is narrower than the width at which a box wraps).
        bool seen = false;
        int detailHeight = 0, oneLine = 0;
        whenModal<QMessageBox>(seen, [&](QMessageBox* box) {
            const auto* l = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
            QVERIFY(l);
            detailHeight = l->height();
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
                grid.SetCurrent(r, c);
                std::string text;
                int16_t state = 0;
                grid.GetCellText(text, state);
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
        QVERIFY(sawLongDescription);
        // The display opens with every column in sight.
        QVERIFY2(window->viewport()->width() >= total,
                 qPrintable(QStringLiteral("%1 < %2").arg(window->viewport()->width()).arg(total)));
        display->close();
    }
};

QTEST_MAIN(TextFitTest)
#include "text_fit_test.moc"
