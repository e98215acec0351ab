// The specifier display, the point editor with its Harmonics panel and the
// text block editor, driven through their real widgets.
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "core/commands/commands.h"
#include "core/moduleeditors/point_table.h"
#include "core/moduleeditors/text_block.h"
#include "gui/app/command_target.h"
#include "gui/graphic/graphic_view.h"
#include "gui/moduleeditors/grid_window.h"
#include "gui/moduleeditors/point_editor.h"
#include "gui/moduleeditors/specifier_dialog.h"
#include "gui/moduleeditors/text_block_editor.h"
#include "tests/gui/gui_fixture.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

// The program that init() writes and launches for each test. The tests lean on its values: amp2's
// gain is 1, tb has two lines, and the 32 points of wave read "0". Nothing here has three
// decimals, while the point editors store "0.000" or "1.000", so a field that still reads "0"
// shows that no editor wrote to it.
std::string EditorsProgram() {
    std::string wave = "WAVEFORM wave";
    for (int i = 0; i < 32; ++i) wave += " 0";
    return "HEADM adc \"Editors\" ed 2 2 amp2-out amp2-out 1 adc-nullobj adc-nullobj\r\n"
           "AMP amp adc-left 1\r\n"
           "AMP amp2 amp-out 1\r\n" +
           wave +
           "\r\n"
           "CURVE crv adc-left 1 0.5\r\n"
           "TEXTBLOCK tb 2 \"line one\" \"line two\"\r\n"
           "MULTITAP mt adc-left 2 2000 100 0.5 200 0.5\r\n"
           "MULTIKNOB mk 0 2 0.25 0.75\r\n"
           "C_CURVE cc 0 2 0 1\r\n"
           "M_CURVE mc 2 -1 1\r\n"
           "M_UCURVE mu 3 0 0.5 1\r\n"
           "MULTITAP2 mt2 adc-left adc-right 1 100 0.5 0 0\r\n"
           "TAIL tail\r\n";
}

// Stops a WhenModal that found no dialog, so its function never runs
// after the test that set it up.
struct ModalDriver {
    // Becomes null when the timer is destroyed. After a dialog has been driven, deleteLater() may
    // already have removed the timer, and the destructor then deletes a null pointer, which does
    // nothing.
    QPointer<QTimer> timer;
    ~ModalDriver() { delete timer.data(); }
};

// Runs `drive` on the modal dialog that the next step opens, while the
// returned driver lives.
[[nodiscard]] ModalDriver WhenModal(std::function<void(QWidget*)> drive) {
    // The command that opens a dialog does not return until the dialog closes, so the test cannot
    // act on it from the next statement. This timer ticks inside the dialog's own event loop,
    // which is why WhenModal has to be called before RouteCommand.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, drive] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // Stopped before `drive` runs: the clicks in it may turn the event loop again, and
            // another tick would start `drive` a second time on the same dialog. The timer goes by
            // deleteLater() because its own signal is still running this lambda, and deleting it
            // at once would destroy the captured `drive` during the call.
            timer->stop();
            timer->deleteLater();
            drive(w);
        }
    });
    timer->start();
    // Built in the return statement itself, so no temporary is destroyed here. Do not copy a
    // ModalDriver: the copy's destructor would delete the timer that the other one still needs.
    return ModalDriver{timer};
}

// Delivers one left-button event straight to the widget and returns when it has been handled.
// `buttons` is the state after the event: the left button for a press or a drag, none for a
// release. Separate steps let a test drag across a graph or look at the state halfway through.
void SendMouse(QWidget* w, QEvent::Type type, const QPoint& p, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace

// Each private slot is a test with a program of its own, since init() and cleanup() run around
// each one. The helpers above the slots read from three places: cell() from the display's grid,
// value() from the document and lineText() from the text view. Comparing them shows whether a
// change reached all three. Helpers must stay out of the slots section, or Qt Test would run those
// without arguments as tests.
class ModuleEditorsTest : public QObject {
    Q_OBJECT
    GuiFixture f;

    // Asks the view in front on each call, so the answer changes when another document comes
    // forward. A test that switches documents has to keep the pointer it got before.
    SpecDialog* display() const { return f.view()->SpecifierDisplay(); }
    // Opens the display on a module by a double click on its name.
    void openDisplay(const char* module) {
        QTest::mouseDClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier, f.namePos(module));
        QVERIFY(display()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(display()));
        display()->resize(900, 400);
        // Lets the resize and the layout it causes finish before a test asks for cell positions.
        QApplication::processEvents();
    }
    // The middle of a cell of the display's table.
    QPoint cellPos(int row, int column) {
        // repaint() paints at once, where update() would wait for the event loop, so the rectangle
        // is read after a paint at the present size and contents. The result is in viewport
        // coordinates, ready for a mouse click there.
        GridWind* g = display()->GridWindow();
        g->viewport()->repaint();
        const GridRect r = g->Model()->CellRect(row, column);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Finds a field's row by the name in column 0, or gives -1. The search starts at row 1 because
    // row 0 holds the module's type, such as "AMP". It works by moving the grid's current cell and
    // leaves it on the row found, so call it before reading a selection that matters.
    int rowOf(const char* name) {
        SpecGrid& grid = display()->Grid();
        for (int r = 1; r < grid.RowCount(); ++r) {
            grid.SetCurrent(r, 0);
            std::string t;
            int16_t s = 0;
            grid.GetCellText(t, s);
            if (t == name) return r;
        }
        return -1;
    }
    // Reads a cell's text by making it the current cell first, so this too moves the grid's
    // position.
    std::string cell(int row, int column) {
        SpecGrid& grid = display()->Grid();
        grid.SetCurrent(row, column);
        std::string t;
        int16_t s = 0;
        grid.GetCellText(t, s);
        return t;
    }
    // The text view's line for a module, its items joined with a space after each one. The layout
    // is refreshed first so that a change just made to the document is in it. A module without a
    // line gives an empty string, in which a search for a value finds nothing.
    std::string lineText(const char* module) {
        f.view()->RefreshLayout();
        for (const TextLine& l : f.textView()->Layout().Lines()) {
            Module* m = l.module.get();
            if (!m || InstanceName(*m) != module) continue;
            std::string out;
            for (const TextItem& i : l.items) out += i.text + " ";
            return out;
        }
        return std::string();
    }
    void select(const char* module) {
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier, f.namePos(module));
    }
    // The field, or none (without failing the test).
    ModuleField* find(const char* module, const char* field) {
        Module* m = f.doc()->Program()->FindModule(module);
        return m ? FindFieldByAttribute(field, AttributeCode::NAME, *m) : nullptr;
    }
    std::string value(const char* module, const char* field) {
        ModuleField* fl = find(module, field);
        return fl ? fl->value() : std::string("<none>");
    }

private slots:
    void init() {
        // The test's name goes to the fixture before f.path() is used for the file, and the file
        // has to exist before launch() is given its path.
        f.start(QTest::currentTestFunction());
        WriteFile(f.path("editors.ndr"), EditorsProgram());
        QVERIFY(f.launch({f.qpath("editors.ndr")}));
        QVERIFY(f.view());
    }
    // Qt Test calls this after each test and each data row, also when a check failed and the test
    // returned early.
    void cleanup() { f.stop(); }

    void doubleClickOpensTheDisplayAndNothingSelectedHidesIt() {
        QVERIFY(!display()->isVisible());
        openDisplay("amp");
        QCOMPARE(display()->objectName(), QStringLiteral("110"));
        QCOMPARE(display()->windowTitle(), QStringLiteral("Morvelin Specifier Display"));
        QCOMPARE(cell(0, 1), std::string("AMP"));
        QCOMPARE(display()->Grid().RowCount(), 5);
        // Another module: the display follows the selection.
        select("crv");
        QCOMPARE(cell(0, 1), std::string("CURVE"));
        // Nothing selected: hidden, and a new selection leaves it hidden.
        QTest::mouseClick(
            f.view()->viewport(), Qt::LeftButton, Qt::NoModifier,
            QPoint(f.view()->viewport()->width() - 5, f.view()->viewport()->height() - 5));
        // The click 5 pixels in from the lower right corner hits no module name, and that clears
        // the selection.
        QVERIFY(!display()->isVisible());
        select("amp");
        QVERIFY(!display()->isVisible());
    }

    // Follows one value from the cell editor to the field, the modified flag and the text line,
    // then through a refused entry and an undo.
    void typingIntoTheDisplayChangesTheTextViewAndUndoes() {
        openDisplay("amp2");
        const int row = rowOf("gain");
        QVERIFY(row > 0);
        GridWind* g = display()->GridWindow();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cellPos(row, 1));
        QLineEdit* ed = g->CellEditor();
        QVERIFY(ed && ed->isVisible());
        QCOMPARE(ed->text(), QStringLiteral("1"));
        ed->selectAll();
        QTest::keyClicks(ed, QStringLiteral("2.5"));
        QTest::keyClick(ed, Qt::Key_Return);
        QCOMPARE(value("amp2", "gain"), std::string("2.5"));
        QVERIFY(f.doc()->IsModified());
        QVERIFY(lineText("amp2").find("2.5") != std::string::npos);
        // Enter opened the editor again on the same cell.
        QVERIFY(ed->isVisible());
        QCOMPARE(ed->text(), QStringLiteral("2.5"));
        // A value out of range: the box, and the value stays.
        ed->selectAll();
        QTest::keyClicks(ed, QStringLiteral("7"));
        QTest::keyClick(ed, Qt::Key_Return);
        // The refused 7 shows up as the last message that f.scripted recorded, and the field keeps
        // the 2.5 from before.
        QCOMPARE(f.scripted->last().text, std::string("Maximum value is: 4"));
        QCOMPARE(value("amp2", "gain"), std::string("2.5"));
        // A single undo goes from 2.5 straight back to 1, so the refused 7 left no undo step of
        // its own.
        f.frame()->RouteCommand(cmd::kEditUndo);
        QCOMPARE(value("amp2", "gain"), std::string("1"));
    }

    void theDisplayFollowsTheDocumentInFront() {
        openDisplay("amp2");
        // Both pointers are kept because display() and f.doc() follow the front document and give
        // other objects after File New.
        SpecDialog* first = display();
        CMorvelinDoc* firstDoc = f.doc();
        // A new program in front: the old program's display goes; nothing
        // is selected in the new one, so nothing shows.
        f.frame()->RouteCommand(cmd::kFileNew);
        QApplication::processEvents();
        QVERIFY(f.doc() != firstDoc);
        QVERIFY(!first->isVisible());
        QVERIFY(!display()->isVisible());
        // Back to the first program: its display comes back with its module.
        f.frame()->MdiArea()->setActiveSubWindow(f.frame()->MdiArea()->subWindowList().front());
        // The window list is in creation order by default, so its front is the program that init()
        // launched. Pending events run here so that the change of the active window has taken
        // effect before the checks.
        QApplication::processEvents();
        QCOMPARE(f.doc(), firstDoc);
        QVERIFY(first->isVisible());
        QCOMPARE(cell(0, 1), std::string("AMP"));

        // Ctrl+Z typed in the display undoes in its document.
        const int row = rowOf("gain");
        GridWind* g = first->GridWindow();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cellPos(row, 1));
        QLineEdit* ed = g->CellEditor();
        QVERIFY(ed && ed->isVisible());
        ed->selectAll();
        QTest::keyClicks(ed, QStringLiteral("2.5"));
        QTest::keyClick(ed, Qt::Key_Return);
        // Enter stored the value and opened the editor again on the same cell. Escape closes it,
        // so Ctrl+Z does not meet an open line edit, which has an undo of its own. The next check
        // shows that Escape did not take back the stored 2.5.
        QTest::keyClick(ed, Qt::Key_Escape);
        QCOMPARE(value("amp2", "gain"), std::string("2.5"));
        first->activateWindow();
        // A window becomes active only when the window system says so, and shortcuts are matched
        // against the active window, so the key has to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(first));
        QTest::keyClick(g->viewport(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(value("amp2", "gain"), std::string("1"));
        // Undoing the one change brings the document back to its unmodified state.
        QVERIFY(!firstDoc->IsModified());
        // Undo leaves nothing selected: the display shows nothing.
        QVERIFY(!first->isVisible());
    }

    void aValueTypedButNotEnteredIsSaved() {
        openDisplay("amp2");
        GridWind* g = display()->GridWindow();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cellPos(rowOf("gain"), 1));
        QLineEdit* ed = g->CellEditor();
        QVERIFY(ed && ed->isVisible());
        ed->selectAll();
        QTest::keyClicks(ed, QStringLiteral("3.5"));
        // No Enter was pressed, so 3.5 is still just text in the open editor. Saving has to store
        // it in the field before the file is written; the two checks below look at the field and
        // at the file in turn.
        QVERIFY(f.frame()->RouteCommand(cmd::kFileSave));
        QCOMPARE(value("amp2", "gain"), std::string("3.5"));
        QVERIFY(ReadFile(f.path("editors.ndr")).find("\"amp2\" amp-out 3.5") != std::string::npos);
    }

    void holdingAnArrowInTheCellEditorMovesOneRow() {
        openDisplay("amp2");
        GridWind* g = display()->GridWindow();
        // Looked up before the click, since rowOf() moves the current row that SelFirstRow() is
        // compared with below.
        const int row = rowOf("in");
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cellPos(rowOf("gain"), 1));
        QLineEdit* ed = g->CellEditor();
        QVERIFY(ed && ed->isVisible());
        const int start = display()->Grid().SelFirstRow();
        // The "in" row lies above "gain", so there is a row for the Up key to move to.
        QVERIFY(start > row);
        // The desktop's key repeat: presses with releases marked as repeats.
        for (int i = 0; i < 4; ++i) {
            // The first press is a real one and the next three are marked as repeats. Each release
            // in the loop is marked as a repeat too, so the key counts as held throughout: four
            // presses move one row, from start to start - 1.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), i > 0);
            // The editor is asked for again at each step, because a move to another row may change
            // which widget is being edited.
            QApplication::sendEvent(g->CellEditor(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(g->CellEditor(), &release);
        }
        QCOMPARE(display()->Grid().SelFirstRow(), start - 1);
        // Let go, and the next press moves again.
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
        // This release carries no repeat mark, so it ends the hold, and the next press takes the
        // row from start - 1 to start - 2.
        QApplication::sendEvent(g->CellEditor(), &up);
        QTest::keyClick(g->CellEditor(), Qt::Key_Up);
        QCOMPARE(display()->Grid().SelFirstRow(), start - 2);
    }

    void theVisibleColumnTogglesAField() {
        openDisplay("amp2");
        const int row = rowOf("gain");
        // The state is read first, so the test holds whether gain starts hidden or shown. If it
        // starts hidden, the first click shows it and column 5 reads "yes"; the second click hides
        // it again.
        const bool hidden = IsFieldHidden(*f.field("amp2", "gain"));
        GridWind* g = display()->GridWindow();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cellPos(row, 5));
        QCOMPARE(IsFieldHidden(*f.field("amp2", "gain")), !hidden);
        QCOMPARE(cell(row, 5), std::string(hidden ? "yes" : "no"));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cellPos(row, 5));
        QCOMPARE(IsFieldHidden(*f.field("amp2", "gain")), hidden);
        // A connected input's cell stays.
        const int in = rowOf("in");
        // amp2's "in" is connected to amp-out in the program, and for such an input a click must
        // leave the cell as it was.
        const std::string before = cell(in, 5);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cellPos(in, 5));
        QCOMPARE(cell(in, 5), before);
    }

    void plusAddsARepeatAndTheRowsFollow() {
        openDisplay("mt");
        const int rows = display()->Grid().RowCount();
        // The module has repeats, but the button stays hidden until a cell of a repeated field,
        // here obj2_delay, is chosen.
        QVERIFY(!display()->PlusButton()->isVisible());
        GridWind* g = display()->GridWindow();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier,
                          cellPos(rowOf("obj2_delay"), 1));
        QVERIFY(display()->PlusButton()->isVisible());
        QVERIFY(display()->MinusButton()->isVisible());
        QTest::mouseClick(display()->PlusButton(), Qt::LeftButton);
        // The program gives mt two taps, each a delay and a gain such as "100 0.5". One more tap
        // makes the count 3 and adds two rows to the grid.
        QCOMPARE(value("mt", "taps"), std::string("3"));
        QCOMPARE(display()->Grid().RowCount(), rows + 2);
        QVERIFY(rowOf("obj3_delay") > 0);
    }

    void moduleSpecificMenuText() {
        struct Case {
            const char* module;
            const char* text;
        };
        const Case cases[] = {{"wave", "edit WAVEFORM"},
                              {"mt", "edit MULTITAP(delay)"},
                              {"tb", "edit TEXTBLOCK"},
                              {"amp", "Module Specific.."}};
        for (const Case& c : cases) {
            select(c.module);
            // A fresh state for each module, so that text or an enabled flag from the case before
            // cannot carry over.
            CommandState st;
            QVERIFY(f.view()->OnUpdateCommand(cmd::kModuleSpecific, st));
            QCOMPARE(st.text, QString::fromLatin1(c.text));
            // amp has no editor of its own: it gets the general menu text, and the command is
            // disabled.
            QCOMPARE(st.enabled, std::string(c.module) != "amp");
        }
    }

    // One row for each module type that opens the point editor. The name of the first point's
    // field differs by type: point1, obj1_delay or val1. `stored` is the top of that type's range
    // with three decimals, a form the program text does not use, so a match shows that OK wrote
    // the field. init() runs again for each row, so the rows share no program.
    void everyPointTypeOpensItsEditorAndOkStores_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::newRow("WAVEFORM") << "wave"
                                  << "Editing WAVEFORM"
                                  << "point1"
                                  << "1.000";
        QTest::newRow("CURVE") << "crv"
                               << "Editing CURVE"
                               << "point1"
                               << "1.000";
        QTest::newRow("C_CURVE") << "cc"
                                 << "Editing C_CURVE"
                                 << "point1"
                                 << "1.000";
        QTest::newRow("M_CURVE") << "mc"
                                 << "Editing M_CURVE"
                                 << "point1"
                                 << "1.000";
        QTest::newRow("M_UCURVE") << "mu"
                                  << "Editing M_UCURVE"
                                  << "point1"
                                  << "1.000";
        // The top of the range, 2000.000, matches the 2000 in mt's line of the program.
        QTest::newRow("MULTITAP") << "mt"
                                  << "Editing MULTITAP delay"
                                  << "obj1_delay"
                                  << "2000.000";
        QTest::newRow("MULTIKNOB") << "mk"
                                   << "Editing MULTIKNOB"
                                   << "val1"
                                   << "1.000";
        QTest::newRow("MULTITAP2") << "mt2"
                                   << "Editing MULTITAP2 delay"
                                   << "obj1_delay"
                                   << "5000.000";
    }
    // Point 1 pulled to the top of the graph is the range's maximum.
    void everyPointTypeOpensItsEditorAndOkStores() {
        QFETCH(QString, module);
        QFETCH(QString, title);
        QFETCH(QString, field);
        QFETCH(QString, stored);
        const std::string name = module.toStdString();
        select(name.c_str());
        // Declared before the driver, whose lambda refers to it, so that it outlives the driver.
        // It is set after the cast has succeeded, so it also proves that a dialog of the right
        // type opened.
        bool ran = false;
        const ModalDriver driver1 = WhenModal([&](QWidget* w) {
            auto* ed = qobject_cast<PointEditor*>(w);
            QVERIFY(ed);
            ran = true;
            QCOMPARE(ed->windowTitle(), title);
            WaveformGraph* g = ed->Graph();
            const GraphGeometry geo = g->Geometry();
            // X(0) is the first point, as the graph counts from 0 and the field names from 1. The
            // press lies 20 pixels above the height that gives 1.0 in the waveform test below, so
            // the value has to be held at the range's maximum.
            SendMouse(g, QEvent::MouseButtonPress, QPoint(geo.X(0), geo.m - 20), Qt::LeftButton);
            SendMouse(g, QEvent::MouseButtonRelease, QPoint(geo.X(0), geo.m - 20), Qt::NoButton);
            // OK closes the dialog, and that lets the RouteCommand below return.
            QTest::mouseClick(ed->OkButton(), Qt::LeftButton);
        });
        f.frame()->RouteCommand(cmd::kModuleSpecific);
        QVERIFY(ran);
        QCOMPARE(QString::fromStdString(value(name.c_str(), field.toLatin1().constData())), stored);
    }

    void drawAWaveformPointPressOkThenUndo() {
        select("wave");
        bool ran = false;
        const ModalDriver driver2 = WhenModal([&ran](QWidget* w) {
            auto* ed = qobject_cast<PointEditor*>(w);
            QVERIFY(ed);
            ran = true;
            QCOMPARE(ed->windowTitle(), QStringLiteral("Editing WAVEFORM"));
            // OK is disabled until something has been edited, and the drag below enables it.
            QVERIFY(!ed->OkButton()->isEnabled());
            QVERIFY(!ed->AddPointButton()->isVisible());
            WaveformGraph* g = ed->Graph();
            const GraphGeometry geo = g->Geometry();
            const QPoint from(geo.X(3), geo.ValueToY(0.0));
            SendMouse(g, QEvent::MouseButtonPress, from, Qt::LeftButton);
            // The drag ends one pixel to the right of the point, near enough to stay on index 3
            // and raise it to exactly 1.0.
            SendMouse(g, QEvent::MouseMove, QPoint(geo.X(3) + 1, geo.m), Qt::LeftButton);
            SendMouse(g, QEvent::MouseButtonRelease, QPoint(geo.X(3) + 1, geo.m), Qt::NoButton);
            QCOMPARE(ed->Table().m_WaveData[3], 1.0);
            QVERIFY(ed->OkButton()->isEnabled());
            QTest::mouseClick(ed->OkButton(), Qt::LeftButton);
        });
        f.frame()->RouteCommand(cmd::kModuleSpecific);
        QVERIFY(ran);
        // Index 3 in the table is the field point4. OK writes the untouched points too, so point1
        // changes from "0" to "0.000".
        QCOMPARE(value("wave", "point4"), std::string("1.000"));
        QCOMPARE(value("wave", "point1"), std::string("0.000"));
        QVERIFY(f.doc()->IsModified());
        QCOMPARE(f.doc()->UndoHistory()->NewestStep()->GetName(), std::string("Edit WAVEFORM"));
        f.frame()->RouteCommand(cmd::kEditUndo);
        // One undo takes back the whole edit and restores the original text "0", not a formatted
        // zero.
        QCOMPARE(value("wave", "point4"), std::string("0"));

        // Cancel stores nothing.
        select("wave");
        // The first driver is still in scope, but its timer stopped when it found its dialog, so
        // it does not react to this second one.
        bool cancelled = false;
        const ModalDriver driver3 = WhenModal([&cancelled](QWidget* w) {
            auto* ed = qobject_cast<PointEditor*>(w);
            QVERIFY(ed);
            cancelled = true;
            // Zero counts as an edit, so there is something to throw away. Had it been stored,
            // point1 would read "0.000" instead of "0".
            QTest::mouseClick(ed->findChild<QPushButton*>(QStringLiteral("Zero")), Qt::LeftButton);
            ed->reject();
        });
        f.frame()->RouteCommand(cmd::kModuleSpecific);
        QVERIFY(cancelled);
        QCOMPARE(value("wave", "point1"), std::string("0"));
    }

    void aQuickStrokeAndTypedHarmonics() {
        select("wave");
        bool ran = false;
        const ModalDriver driver = WhenModal([&ran](QWidget* w) {
            auto* ed = qobject_cast<PointEditor*>(w);
            QVERIFY(ed);
            ran = true;
            WaveformGraph* g = ed->Graph();
            const GraphGeometry geo = g->Geometry();
            // One move from point 1 at the top to point 20 at the bottom:
            // every point between follows the stroke.
            SendMouse(g, QEvent::MouseButtonPress, QPoint(geo.X(1), geo.m), Qt::LeftButton);
            SendMouse(g, QEvent::MouseMove, QPoint(geo.X(20), g->height() - geo.m - 1),
                      Qt::LeftButton);
            SendMouse(g, QEvent::MouseButtonRelease, QPoint(geo.X(20), g->height() - geo.m - 1),
                      Qt::NoButton);
            const auto& d = ed->Table().m_WaveData;
            QCOMPARE(d[1], 1.0);
            // Each point has to lie strictly below the one before, so a point that the single long
            // move skipped would still be 0.0 and break the fall.
            for (int i = 2; i <= 20; ++i)
                QVERIFY2(d[size_t(i)] < d[size_t(i - 1)], qPrintable(QString::number(i)));
            // A bound and not an exact -1.0, because the stroke ends on a whole pixel. Index 21,
            // just past the stroke, must still be zero.
            QVERIFY(d[20] < -0.95);
            QCOMPARE(d[21], 0.0);

            // 0.5 typed into the first harmonic's level box and entered.
            ed->Zero();
            QTest::mouseClick(ed->findChild<QPushButton*>(QStringLiteral("Harmonics")),
                              Qt::LeftButton);
            HarmonicsPanel* panel = ed->Panel();
            // The panel's controls are found by object name: "1082" is the first harmonic's level
            // box and "1064" the bar that goes with it.
            auto* box = panel->findChild<QLineEdit*>(QStringLiteral("1082"));
            QVERIFY(box && !box->isReadOnly());
            box->selectAll();
            QTest::keyClicks(box, QStringLiteral("0.5"));
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(box->text(), QStringLiteral("0.500"));
            // The first point takes the whole level, so the first harmonic starts at its peak:
            // level 0.5 gives 0.5 there. The bar counts in hundredths and stands at 50.
            QVERIFY(std::abs(ed->Table().m_WaveData[0] - 0.5) < 1e-9);
            QCOMPARE(panel->findChild<QScrollBar*>(QStringLiteral("1064"))->sliderPosition(), 50);
            // Out of range: the box says so and the value holds.
            box->selectAll();
            QTest::keyClicks(box, QStringLiteral("2"));
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(box->text(), QStringLiteral("0.500"));
            // One arrow click moves the bar and its box by a step one can see.
            QScrollBar* bar = panel->findChild<QScrollBar*>(QStringLiteral("1064"));
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            QCOMPARE(box->text(), QStringLiteral("0.510"));
            ed->reject();
        });
        f.frame()->RouteCommand(cmd::kModuleSpecific);
        QVERIFY(ran);
        // Checked after the dialog has closed: the message for the typed 2 is still the last one
        // recorded.
        QCOMPARE(f.scripted->last().text, std::string("Maximum value is: 1"));
    }

    void harmonicsPanelBarRebuildsTheTable() {
        select("wave");
        bool ran = false;
        const ModalDriver driver4 = WhenModal([&ran](QWidget* w) {
            auto* ed = qobject_cast<PointEditor*>(w);
            QVERIFY(ed);
            ran = true;
            // A square wave: showing its harmonics changes none of it.
            for (int j = 0; j < 32; ++j) ed->Table().m_WaveData[size_t(j)] = j < 16 ? 0.5 : -0.5;
            QTest::mouseClick(ed->findChild<QPushButton*>(QStringLiteral("Harmonics")),
                              Qt::LeftButton);
            HarmonicsPanel* panel = ed->Panel();
            QCOMPARE(ed->Table().m_WaveData[0], 0.5);
            QCOMPARE(ed->Table().m_WaveData[16], -0.5);
            // The square wave was written straight into the table, which the editor does not count
            // as an edit. OK would be enabled here if opening the panel had rebuilt or changed the
            // wave.
            QVERIFY(!ed->OkButton()->isEnabled());
            ed->Zero();
            QVERIFY(panel->isVisible());
            auto* dcBox = panel->findChild<QLineEdit*>(QStringLiteral("1099"));
            QVERIFY(dcBox);
            QCOMPARE(dcBox->text(), QStringLiteral("0.000"));
            QCOMPARE(panel->findChild<QLineEdit*>(QStringLiteral("1083"))->text(),
                     QStringLiteral("0.000"));  // no 2nd harmonic in a zero table
            auto* first = panel->findChild<QScrollBar*>(QStringLiteral("1064"));
            QVERIFY(first && first->isEnabled());
            // A click in the bar's groove right of the thumb: a page, a
            // quarter of the range.
            QTest::mouseClick(first, Qt::LeftButton, Qt::NoModifier,
                              QPoint(first->width() * 3 / 4, first->height() / 2));
            // A page is 25 of the bar's hundredths, so one click takes the level from 0 to 0.250,
            // and the first point of the wave follows it.
            QCOMPARE(panel->findChild<QLineEdit*>(QStringLiteral("1082"))->text(),
                     QStringLiteral("0.250"));
            QVERIFY(std::abs(ed->Table().m_WaveData[0] - 0.25) < 1e-9);
            QVERIFY(ed->OkButton()->isEnabled());
            auto* clip = panel->findChild<ClipIndicator*>(QStringLiteral("1109"));
            QVERIFY(clip && !clip->Clipped());
            // Overall to its end on a quarter-scale wave does not clip; a
            // full first harmonic does.
            for (int i = 0; i < 3; ++i) first->triggerAction(QAbstractSlider::SliderPageStepAdd);
            // Three more pages have brought the first harmonic from 0.25 to its full level of 1.
            // The overall bar runs the other way round: its maximum position means a gain of 0.0,
            // which flattens the wave, so nothing clips.
            panel->findChild<QScrollBar*>(QStringLiteral("1081"))
                ->triggerAction(QAbstractSlider::SliderToMaximum);
            QCOMPARE(panel->Model().gain, 0.0);  // "bottom" gives 0.0
            QVERIFY(!clip->Clipped());
            QScrollBar* overall = panel->findChild<QScrollBar*>(QStringLiteral("1081"));
            overall->setSliderPosition(100);
            // The SliderMove action reports the position just set as a move by the user. At
            // position 100 the gain is 2.0, and 2.0 times a full first harmonic goes past 1, so
            // the indicator lights.
            overall->triggerAction(QAbstractSlider::SliderMove);
            QCOMPARE(panel->Model().gain, 2.0);
            QVERIFY(clip->Clipped());
            QTest::mouseClick(ed->OkButton(), Qt::LeftButton);
        });
        f.frame()->RouteCommand(cmd::kModuleSpecific);
        QVERIFY(ran);
        // The peak of 2.0 is held at 1.000 when stored. point17 is index 16, half of the 32 points
        // further on, where the first harmonic is at its lowest, so -2.0 becomes -1.000.
        QCOMPARE(value("wave", "point1"), std::string("1.000"));
        QCOMPARE(value("wave", "point17"), std::string("-1.000"));
    }

    void tooManyLinesKeepTheEditorOpen() {
        select("tb");
        bool ran = false;
        const ModalDriver driver5 = WhenModal([&](QWidget* w) {
            auto* ed = qobject_cast<TextBlockEditor*>(w);
            QVERIFY(ed);
            ran = true;
            QString many;
            for (int i = 0; i < 130; ++i) many += QStringLiteral("line\n");
            ed->Box()->setPlainText(many);
            // accept() has to refuse the 130 lines: the dialog stays open and the message is
            // recorded. The reject() below then ends the dialog, without which RouteCommand would
            // not return.
            ed->accept();
            QVERIFY(ed->isVisible());
            QCOMPARE(f.scripted->last().text, std::string(kTooManyLinesText));
            ed->reject();
        });
        f.frame()->RouteCommand(cmd::kModuleSpecific);
        QVERIFY(ran);
        QCOMPARE(value("tb", "lines"), std::string("2"));
        QVERIFY(!f.doc()->IsModified());
    }

    // A reply can arrive while a dialog is open because the dialog runs an event loop. The editor
    // then belongs to a module that is no longer in the program, and accept() must not write
    // through it or into the new module of the same name.
    void aProgramReceivedWhileTheEditorIsOpenIsLeftAlone() {
        select("wave");
        bool ran = false;
        const ModalDriver driver6 = WhenModal([&](QWidget* w) {
            auto* ed = qobject_cast<PointEditor*>(w);
            QVERIFY(ed);
            ran = true;
            // The device's program replaces the one being edited.
            f.view()->OnDeviceReply(8, EditorsProgram());
            ed->Table().m_WaveData[0] = 0.75;
            ed->accept();
        });
        f.frame()->RouteCommand(cmd::kModuleSpecific);
        QVERIFY(ran);
        // value() looks the name up in the new program. Had the edit reached it, point1 would no
        // longer read "0".
        QCOMPARE(value("wave", "point1"), std::string("0"));
        // Nothing was recorded for the module that is gone.
        const UndoGroup* history = f.doc()->UndoHistory();
        // Taking in the new program may leave undo steps of its own, so the history need not be
        // empty; its newest step just must not be the edit.
        QVERIFY(!history->HasSteps() ||
                history->NewestStep()->GetName() != std::string("Edit WAVEFORM"));
    }

    void theGraphicViewHasTheDisplayAndTheEditors() {
        f.frame()->RouteCommand(cmd::kViewAsGraphic);
        auto* graf = qobject_cast<GrafView*>(f.view());
        QVERIFY(graf && f.graphicShown());
        // The program was read without positions: place every box.
        f.frame()->RouteCommand(cmd::kReposition);
        f.frame()->RouteCommand(cmd::kZoomToFit);
        QApplication::processEvents();
        graf->Graphic();
        // A double click inside the box, above its title.
        const Rect16& b = f.module("wave")->m_Box;
        // The strip is 20 logical units high from the top of the box, so its centre lies 10 units
        // below the edge. It is converted to device coordinates because the mouse events go to the
        // viewport.
        const QPoint at = graf->LogicalToDevice(LRect{b.left, b.top, b.right, b.top + 20}).center();
        QWidget* port = graf->viewport();
        SendMouse(port, QEvent::MouseButtonPress, at, Qt::LeftButton);
        SendMouse(port, QEvent::MouseButtonRelease, at, Qt::NoButton);
        QCOMPARE(graf->Selection().First(), f.module("wave"));
        // Qt sends a double click as press, release, double click, release, so the second press
        // comes as its own event type. The first pair has already selected the module.
        SendMouse(port, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        SendMouse(port, QEvent::MouseButtonRelease, at, Qt::NoButton);
        QVERIFY(graf->SpecifierDisplay()->isVisible());
        QCOMPARE(cell(0, 1), std::string("WAVEFORM"));
        bool ran = false;
        const ModalDriver driver = WhenModal([&ran](QWidget* w) {
            auto* ed = qobject_cast<PointEditor*>(w);
            QVERIFY(ed);
            ran = true;
            // The points are zero already, yet Zero enables OK, and storing turns "0" into
            // "0.000".
            ed->Zero();
            QTest::mouseClick(ed->OkButton(), Qt::LeftButton);
        });
        f.frame()->RouteCommand(cmd::kModuleSpecific);
        QVERIFY(ran);
        QCOMPARE(value("wave", "point1"), std::string("0.000"));
        // The display shows the stored value.
        QCOMPARE(cell(rowOf("point1"), 1), std::string("0.000"));
    }

    void editATextBlockAndFindTheNewRepeats() {
        select("tb");
        bool ran = false;
        const ModalDriver driver7 = WhenModal([&ran](QWidget* w) {
            auto* ed = qobject_cast<TextBlockEditor*>(w);
            QVERIFY(ed);
            ran = true;
            QCOMPARE(ed->windowTitle(), QStringLiteral("Edit Module Text"));
            QCOMPARE(ed->Box()->toPlainText(), QStringLiteral("line one\nline two"));
            // The cursor goes to the end first, so that the new line follows "line two" and is not
            // typed in front of "line one".
            ed->Box()->moveCursor(QTextCursor::End);
            QTest::keyClick(ed->Box(), Qt::Key_Return);
            QTest::keyClicks(ed->Box(), QStringLiteral("line three is long enough to wrap at "
                                                       "the device's width"));
            // Copy leaves the wrapping out.
            ed->Box()->selectAll();
            ed->Box()->copy();
            // The editor shows the third line wrapped, but the clipboard has it as one line, with
            // no break at the wrapping place.
            QCOMPARE(QApplication::clipboard()->text(),
                     QStringLiteral("line one\nline two\nline three is long enough to wrap at "
                                    "the device's width"));
            QTest::mouseClick(ed->findChild<QPushButton*>(QStringLiteral("OK")), Qt::LeftButton);
        });
        f.frame()->RouteCommand(cmd::kModuleSpecific);
        QVERIFY(ran);
        // Three typed lines become four stored ones. "line three is long enough to wrap at" has 36
        // characters and " the" would make it 40, so the line breaks before that word, and the
        // space at the break is dropped.
        QCOMPARE(value("tb", "lines"), std::string("4"));
        QCOMPARE(value("tb", "line3"), std::string("line three is long enough to wrap at"));
        QCOMPARE(value("tb", "line4"), std::string("the device's width"));
        QVERIFY(lineText("tb").find("the device's width") != std::string::npos);
        QCOMPARE(f.doc()->UndoHistory()->NewestStep()->GetName(), std::string("change Textblock"));
        f.frame()->RouteCommand(cmd::kEditUndo);
        QCOMPARE(value("tb", "lines"), std::string("2"));
        // Undo removes the added fields themselves and does not just empty them. The cast gives
        // the null pointer the type that QCOMPARE needs to compare two like values.
        QCOMPARE(find("tb", "line3"), static_cast<ModuleField*>(nullptr));
    }
};

// Creates the QApplication that the widgets and WhenModal's qApp need, then runs the slots. The
// .moc file has to be included here because the Q_OBJECT class is declared in a source file and
// not in a header.
QTEST_MAIN(ModuleEditorsTest)
#include "module_editors_test.moc"
