// The editing workflow through the editor window: menu items, keys and
// the real dialogs drive the commands in the text view, offscreen.
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>

#include "core/commands/commands.h"
#include "core/edit/clipboard.h"
#include "gui/app/qt_ui.h"
#include "gui/app/text_frame.h"
#include "gui/dialogs/external_control_dialog.h"
#include "gui/dialogs/input_dialog.h"
#include "gui/dialogs/module_help_window.h"
#include "gui/dialogs/op_dialog.h"
#include "gui/dialogs/program_name_dialog.h"
#include "gui/dialogs/undo_tree_dialog.h"
#include "gui/textdoc/text_document.h"
#include "gui/textdoc/text_view.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/when_modal.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

// Selects the operator in the Add Operator dialog: the group holding it,
// then the operator.
bool chooseOperator(OpDialog* d, const QString& op) {
    // The row is set before the search because the operators looked through are those listed for
    // the current group.
    for (int g = 0; g < d->GroupList()->count(); ++g) {
        d->GroupList()->setCurrentRow(g);
        const auto found = d->OperatorList()->findItems(op, Qt::MatchExactly);
        // The match is exact, so "DELAY" cannot pick an operator whose name merely contains it.
        // The first hit ends the walk and leaves its group selected.
        if (!found.isEmpty()) {
            d->OperatorList()->setCurrentItem(found.front());
            return true;
        }
    }
    // No group holds the operator. Callers put the result in QVERIFY, so a wrong name fails there
    // instead of adding whatever was selected.
    return false;
}

}  // namespace

// One fixture serves all the tests. Each test starts it, directly or through launchWith, and
// cleanup stops it, so no test may count on documents or clipboard contents left by another.
class WireEditingTest : public QObject {
    Q_OBJECT
    GuiFixture f;

    // The point is in viewport coordinates, as namePos and fieldPos give it. Shift and Ctrl are
    // passed on to extend a selection.
    void click(const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, mods, p);
    }
    // Looks the action up by command id. menu() checks the result for null, but text() and
    // enabled() use it directly, so they need an id that has an action.
    QAction* action(int id) const { return f.frame()->Action(id); }
    // The instance names of the active program, "-" for none.
    QString order() const {
        // An unnamed module becomes "-" so that it keeps a visible place in the joined string: the
        // demo program starts "adc - rate depth".
        QStringList out;
        for (const std::string& n : f.order())
            out << (n.empty() ? QStringLiteral("-") : QString::fromStdString(n));
        return out.join(QLatin1Char(' '));
    }
    // A key as the user types it into the active program view: the frame
    // is the active window again once a dialog has closed.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        f.frame()->activateWindow();
        // Qt matches window shortcuts only in the active window, so the key waits for activation.
        // A QVERIFY that fails in a helper returns from the helper alone; the test is marked as
        // failed, but its next lines still run.
        QVERIFY(QTest::qWaitForWindowActive(f.frame()));
        f.view()->setFocus();
        QTest::keyClick(f.view(), k, mods);
    }
    // A command as the user gives it: through its menu item.
    void menu(int id) {
        // The state is brought up to date first, since the selection or the history may have
        // changed after the last update. The helpers text() and enabled() do the same.
        f.frame()->UpdateCommandStates();
        QAction* a = action(id);
        // Triggering a disabled action does nothing at all. This check turns that silence into a
        // failure that shows the command id.
        QVERIFY2(a && a->isEnabled(), qPrintable(QString::number(id)));
        a->trigger();
    }
    // The text is read live because some items change with the state. The part after the tab is
    // the key shown beside the item.
    QString text(int id) {
        f.frame()->UpdateCommandStates();
        return action(id)->text();
    }
    bool enabled(int id) {
        f.frame()->UpdateCommandStates();
        return action(id)->isEnabled();
    }
    // The order matters: start sets up the fixture for this test, and the program file must exist
    // before launch is given its path. The settings are text in INI form, such as
    // "[Mode]\nViewText=1\n". The caller checks the result with QVERIFY.
    bool launchWith(const std::string& program, const std::string& settings = std::string()) {
        f.start(QTest::currentTestFunction(), settings);
        WriteFile(f.path("prog.ndr"), program);
        return f.launch({f.qpath("prog.ndr")});
    }

private slots:
    // Qt Test calls this after each test function and after each data row, also when a failed
    // check has returned early, so the fixture is stopped in either case.
    void cleanup() { f.stop(); }

    // Adding several modules in one go must be a single step in the history, undone by a single
    // key.
    void addThreeModulesThroughTheDialogAndUndoOnce() {
        QVERIFY(launchWith(kDemoProgram));
        QVERIFY(!enabled(cmd::kEditUndo));
        click(f.namePos("lp"));
        bool seen;
        // The handler is set up before the key is sent, because the modal dialog holds key() until
        // it closes. The check of seen afterwards proves that the dialog came up; otherwise the
        // checks inside the handler could be skipped unnoticed.
        whenModal<OpDialog>(seen, [](OpDialog* d) {
            QVERIFY(chooseOperator(d, QStringLiteral("DELAY")));
            d->NumEdit()->setText(QStringLiteral("3"));
            clickButton(d, QStringLiteral("OK"));
        });
        // Ctrl+A with a module selected runs Add Module.
        key(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(seen);
        // The selected module is lp, so the three new ones follow it directly. The first takes the
        // plain name and the others get numbers: delay, delay1, delay2. The 12 modules become 15.
        QCOMPARE(
            order(),
            QStringLiteral("adc - rate depth lfo1 - lp delay delay1 delay2 cho dly mix rev demo"));
        // The selection moves from lp to the last module added.
        QCOMPARE(f.view()->Selection().First(), f.module("delay2"));
        QVERIFY(f.doc()->IsModified());
        QCOMPARE(text(cmd::kEditUndo), QStringLiteral("Undo Add Module\tCtl+Z"));
        // One Undo takes all three out and the document is as it was read.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.doc()->Program()->Count(), size_t(12));
        QVERIFY(!f.maybeModule("delay"));
        // Undoing back to the state that was read clears the modified flag; it does not stay set
        // just because something was edited.
        QVERIFY(!f.doc()->IsModified());
        QVERIFY(!enabled(cmd::kEditUndo));
    }

    void deleteAModuleFeedingTwoInputsAndUndo() {
        QVERIFY(launchWith(kDemoProgram));
        ModuleField* mixOut = f.field("mix", "out");
        // Checks the starting point: without this connection the later comparison with the silent
        // source would prove nothing about the delete.
        QVERIFY(mixOut && f.field("rev", "inl")->source() == mixOut);
        click(f.namePos("mix"));
        key(Qt::Key_Delete);
        QVERIFY(!f.maybeModule("mix"));
        // Both reverb inputs went back to the silent source.
        QCOMPARE(f.field("rev", "inl")->source(), f.field("adc", "null"));
        QCOMPARE(f.field("rev", "inr")->source(), f.field("adc", "null"));
        QCOMPARE(text(cmd::kEditUndo), QStringLiteral("Undo Delete Modules\tCtl+Z"));
        // Alt+Backspace is a second key for Undo.
        key(Qt::Key_Backspace, Qt::AltModifier);
        QVERIFY(f.module("mix"));
        // Undo restores the connections as well as the module. The fields are looked up again by
        // name, so the test does not need the module to come back at the same address.
        QCOMPARE(f.field("rev", "inl")->source(), f.field("mix", "out"));
        QCOMPARE(f.field("rev", "inr")->source(), f.field("mix", "out"));
        QVERIFY(!f.doc()->IsModified());
    }

    // Covers both ways into another program: the private format from a copy, and plain text.
    void copyTwoModulesIntoAnotherDocumentAndPasteText() {
        QVERIFY(launchWith(kDemoProgram));
        // The first view is kept because f.view() gives the new program's view after New.
        ProgramView* a = f.view();
        click(f.namePos("rate"));
        click(f.namePos("depth"), Qt::ShiftModifier);
        QTest::keyClick(a, Qt::Key_C, Qt::ControlModifier);
        // One copy fills both forms, the private format and the text, and each is checked.
        QCOMPARE(f.scripted->clipFormat, std::string(kClipFormat));
        QVERIFY(f.scripted->clipText.find("KNOB \"rate\"") != std::string::npos);
        // A new program: nothing selected, the modules go before the tail.
        f.frame()->RouteCommand(cmd::kFileNew);
        QVERIFY(f.view() != a);
        QVERIFY(enabled(cmd::kEditPaste));
        // The toolbar's buttons are the same commands.
        auto* bar = f.frame()->findChild<QToolBar*>(QStringLiteral("ToolBar"));
        // The toolbar holds the same action objects as the menu, so enabling or renaming a command
        // reaches both.
        for (int id : {cmd::kEditCut, cmd::kEditCopy, cmd::kEditPaste})
            QVERIFY(bar->actions().contains(action(id)));
        QVERIFY(!enabled(cmd::kEditCut));
        key(Qt::Key_Insert, Qt::ShiftModifier);
        // A new program holds only adc and tail, so the two modules land between them in their old
        // order.
        QCOMPARE(order(), QStringLiteral("adc rate depth tail"));
        QCOMPARE(f.view()->Selection().Count(), 2);
        QCOMPARE(text(cmd::kEditUndo), QStringLiteral("Undo Paste Module\tCtl+Z"));
        // Plain text from another program names a module of this one.
        f.scripted->setClipboard("LFO wob rate-out depth-out 0 0\r\n", "", "");
        menu(cmd::kEditPaste);
        QCOMPARE(order(), QStringLiteral("adc rate depth wob tail"));
        // The name rate in the pasted text is resolved in the receiving program, so the source is
        // the copy of rate pasted before, not the one in the first document.
        QCOMPARE(f.field("wob", "rate")->source(), f.field("rate", "out"));
        // The first document is untouched.
        QCOMPARE(a->GetDocument()->Program()->Count(), size_t(12));
        QVERIFY(!a->GetDocument()->IsModified());
    }

    void privateFormatTravelsThroughTheSystemClipboard() {
        QVERIFY(launchWith(kDemoProgram));
        ProgramView* a = f.view();
        click(f.namePos("lfo1"));
        // Ctrl adds lp alone. The unnamed module between lfo1 and lp stays out, as the order at
        // the end shows.
        click(f.namePos("lp"), Qt::ControlModifier);
        {
            // The Qt service in place of the scripted one, for the clipboard.
            QtUi qt;
            // Copy and Paste both have to run inside this block, while the Qt service is in place;
            // after it the scripted clipboard is used again.
            menu(cmd::kEditCopy);
            // The clipboard owns this object, so it is read before anything else can change the
            // clipboard.
            const QMimeData* mime = QApplication::clipboard()->mimeData();
            QVERIFY(mime);
            const QString type = PrivateMimeType(kClipFormat);
            QCOMPARE(type, QStringLiteral("application/x-morvelin-nodrel-module"));
            QVERIFY(mime->hasFormat(type));
            const QByteArray block = mime->data(type);
            // More than two bytes means there is content after the length, and it also makes the
            // two index reads below valid.
            QVERIFY(block.size() > 2);
            // The block starts with the length of the rest, low byte first. With 300 bytes of
            // content the first two are 44 and 1, and 44 | 1 << 8 gives 300, as the shift binds
            // tighter than the or. The uchar casts keep bytes above 127 from turning negative.
            QCOMPARE(int(uchar(block[0])) | int(uchar(block[1])) << 8, int(block.size() - 2));
            QVERIFY(mime->text().startsWith(QStringLiteral("LFO \"lfo1\"")));
            f.frame()->RouteCommand(cmd::kFileNew);
            QVERIFY(f.view() != a);
            menu(cmd::kEditPaste);
        }
        QCOMPARE(order(), QStringLiteral("adc lfo1 lp tail"));
    }

    // The pasted text has its own HEADM and TAIL, so it can only replace the program, never be
    // inserted in it. Three cases follow: refused, declined and accepted.
    void pasteAWholeProgramAsksFirst() {
        QVERIFY(launchWith(kDemoProgram));
        click(f.namePos("rate"));
        menu(cmd::kEditCopy);  // one change recorded below, then the paste
        f.scripted->setClipboard(
            "HEADM adc \"Other\" o 2 2 adc-in1 adc-in2 1 adc-nullobj adc-nullobj\r\nKNOB solo "
            "\"S\" 0 1 0.5 0\r\nTAIL o\r\n",
            "", "");
        // With a module selected a whole program cannot go in.
        menu(cmd::kEditPaste);
        QCOMPARE(f.scripted->last().caption, std::string(kCannotPasteCaption));
        QCOMPARE(f.scripted->last().text, std::string(kHeadIntoProgramText));
        // Escape drops the selection. With it gone, the same Paste asks its question instead of
        // refusing.
        key(Qt::Key_Escape);
        // The answer is set before the command, because the box comes up and is answered while the
        // command runs.
        f.scripted->answer(BoxAnswer::No);
        menu(cmd::kEditPaste);
        QCOMPARE(f.scripted->last().caption, std::string(kPasteProgramCaption));
        QCOMPARE(f.scripted->last().text, std::string(kPasteProgramQuestion));
        QCOMPARE(f.doc()->Program()->Count(), size_t(12));
        f.scripted->answer(BoxAnswer::Yes);
        menu(cmd::kEditPaste);
        QCOMPARE(order(), QStringLiteral("adc solo o"));
        QVERIFY(f.doc()->IsModified());
        // No step of the old program can be undone.
        QVERIFY(!enabled(cmd::kEditUndo));
    }

    void hidingAnExternalConnectionAndTheMenuText() {
        QVERIFY(launchWith(kDemoProgram));
        click(f.namePos("cho"));
        // One command has two texts: with only a module selected it shows all fields, and with a
        // field selected it hides that field.
        QCOMPARE(text(cmd::kHideField), QStringLiteral("Show All Fields"));
        click(f.fieldPos("cho", "in"));
        QCOMPARE(f.view()->Selection().SelectedField(), f.field("cho", "in"));
        QCOMPARE(text(cmd::kHideField), QStringLiteral("Hide Field\tAlt+H"));
        key(Qt::Key_H, Qt::AltModifier);
        QCOMPARE(f.scripted->last().text, std::string("Cannot hide this external connection"));
        QCOMPARE(f.scripted->last().caption, std::string("Sorry.."));
        // A refused command must not mark the document as changed.
        QVERIFY(!f.doc()->IsModified());
    }

    void findAndFindNext() {
        QVERIFY(launchWith(kDemoProgram));
        // Find Next needs a search in progress, and none has been started yet.
        QVERIFY(!enabled(cmd::kFindNext));
        click(f.namePos("lfo1"));
        key(Qt::Key_F2);
        // F2 looks for a user of the selected module and selects the input that reads it, here the
        // rate of cho.
        QCOMPARE(f.view()->Selection().SelectedField(), f.field("cho", "rate"));
        QVERIFY(f.scripted->boxes.empty());
        key(Qt::Key_F3);
        // There is no second user of lfo1, so F3 reports the name it looked for. That ends the
        // search, and Find Next is disabled again.
        QCOMPARE(f.scripted->last().caption, std::string("Cannot find"));
        QCOMPARE(f.scripted->last().text, std::string("lfo1"));
        QVERIFY(!enabled(cmd::kFindNext));
    }

    // The program is written against the signal flow: rev reads mix, and mix reads lp. Re-Order
    // must put each module after its sources, giving lp, mix, rev, while head and tail keep their
    // places.
    void reOrderThroughTheMenu() {
        QVERIFY(
            launchWith("HEADM adc \"R\" r 2 2 rev-outl rev-outr 1 adc-nullobj adc-nullobj\r\n"
                       "REVERB rev mix-out mix-out 0.6 0.5 0.3 20 0.25 0.5\r\n"
                       "MIXER mix 2 lp-out 0.7 adc-in2 0.5\r\n"
                       "LOWPASS lp adc-in1 2000\r\n"
                       "TAIL r\r\n"));
        menu(cmd::kReOrder);
        QCOMPARE(order(), QStringLiteral("adc lp mix rev r"));
        QVERIFY(f.doc()->IsModified());
        QCOMPARE(text(cmd::kEditUndo), QStringLiteral("Undo re-Order\tCtl+Z"));
        menu(cmd::kEditUndo);
        QCOMPARE(order(), QStringLiteral("adc rev mix lp r"));
    }

    void remoteDialogRoundTrip() {
        QVERIFY(
            launchWith("HEADM adc \"X\" x 2 2 adc-in1 adc-in2 1 adc-nullobj adc-nullobj\r\n"
                       "KNOB k1 \"K\" 0 1 0.5 0\r\n"
                       "N_EXTCONTROL nm k1-out 2.5 3845 1792\r\n"
                       "TAIL x\r\n"));
        bool seen;
        QString shownChannel;
        int shownSource = -1;
        // The dialog's values are copied out inside the handler, while the dialog is open, and
        // compared after it has closed.
        whenModal<ExternalControlDialog>(seen, [&](ExternalControlDialog* d) {
            shownSource = d->SourceList()->currentRow();
            shownChannel = d->ChannelEdit()->text();
            d->ChannelEdit()->setText(QStringLiteral("6"));
            clickButton(d, QStringLiteral("OK"));
        });
        // A double-click on the module opens its *remote* dialog.
        QTest::mouseDClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier, f.namePos("nm"));
        QVERIFY(seen);
        // Row and channel both come from spec1: 3845 is 15 * 256 + 5, hence row 15 and channel 5.
        // Channel 6 then gives 15 * 256 + 6 = 3846, and spec2 stays as it was.
        QCOMPARE(shownSource, 15);
        QCOMPARE(shownChannel, QStringLiteral("5"));
        QCOMPARE(f.field("nm", "spec1")->value(), std::string("3846"));
        QCOMPARE(f.field("nm", "spec2")->value(), std::string("1792"));
        QVERIFY(f.doc()->IsModified());
        // The dialog's changes are one step.
        menu(cmd::kEditUndo);
        QCOMPARE(f.field("nm", "spec1")->value(), std::string("3845"));
        QVERIFY(!f.doc()->IsModified());
        // Unchanged: the same value back.
        whenModal<ExternalControlDialog>(seen,
                                         [](ExternalControlDialog* d) { clickButton(d, "OK"); });
        click(f.namePos("nm"));
        f.view()->DoubleClickSelection();
        QVERIFY(seen);
        // OK without an edit must put the same number back, so reading spec1 into the dialog and
        // writing it out again lose nothing.
        QCOMPARE(f.field("nm", "spec1")->value(), std::string("3845"));
    }

    void asTextWritesBackOnClose() {
        QVERIFY(launchWith(kDemoProgram, "[Mode]\nViewText=1\n"));
        // The document is held here because the text window becomes the active one below.
        CMorvelinDoc* doc = f.doc();
        click(f.namePos("rate"));
        menu(cmd::kEditCut);  // a recorded step: the history is cleared below
        QVERIFY(enabled(cmd::kEditUndo));
        menu(cmd::kViewAsText);
        CTextFrame* t = f.frame()->ActiveTextFrame();
        QVERIFY(t);
        QCOMPARE(t->windowTitle(), QStringLiteral("UNTITLED.TXT"));
        QVERIFY(!f.app->RecentFiles().join(' ').contains(QStringLiteral("UNTITLED.TXT")));
        QTextDocument* text = t->Document()->TextDocument();
        QString body = text->toPlainText();
        // This also guards the replacement that follows: replace does nothing when the text is not
        // found, and the test would then close an unchanged text.
        QVERIFY(body.contains(QStringLiteral("DELAY \"dly\" cho-out 1000 250")));
        body.replace(QStringLiteral("DELAY \"dly\" cho-out 1000 250"),
                     QStringLiteral("DELAY \"dly\" cho-out 1000 300"));
        // Selecting everything and inserting goes in as an edit, as typing would. Calling
        // setPlainText would load the text afresh and reset the undo history.
        t->View()->selectAll();
        t->View()->insertPlainText(body);
        // Closing the window asks whether to take the text over, so the answer must be ready
        // before close().
        f.scripted->answer(BoxAnswer::Yes);
        t->close();
        QApplication::processEvents();
        QCOMPARE(f.scripted->last().caption, std::string("Editing as text"));
        QVERIFY(!f.frame()->ActiveTextFrame());
        // The module is looked up again in the program after the text was taken over. Its time
        // must be the 300 typed above, not the old 250.
        Module* dly = doc->Program()->FindModule("dly");
        QVERIFY(dly);
        QCOMPARE(FindFieldByAttribute("time", AttributeCode::NAME, *dly)->value(),
                 std::string("300"));
        QVERIFY(doc->IsModified());
        // Undo's state depends on the window in front, so the program's window is brought back
        // first. The Cut was a step before, and now there is none.
        f.frame()->MdiArea()->setActiveSubWindow(f.frame()->MdiArea()->subWindowList().front());
        QVERIFY(!enabled(cmd::kEditUndo));
    }

    // Each row runs the test once with its own launch, since the settings are handed over at the
    // start.
    void undoTreeOnlyWithItsSetting_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("present");
        QTest::newRow("off") << QString() << false;
        QTest::newRow("on") << "[Mode]\nShowUndoTree=1\n" << true;
    }
    void undoTreeOnlyWithItsSetting() {
        QFETCH(QString, settings);
        QFETCH(bool, present);
        QVERIFY(launchWith(kDemoProgram, settings.toStdString()));
        QMenu* view = f.frame()->FindMenu(QStringLiteral("view"));
        QCOMPARE(view->actions().contains(action(cmd::kUndoTree)), present);
        // Neither row sets ViewText, so View As Text is missing from the menu in both.
        QVERIFY(!view->actions().contains(action(cmd::kViewAsText)));
        if (!present) return;
        click(f.namePos("rate"));
        key(Qt::Key_Delete);
        bool seen;
        QString tree;
        whenModal<UndoTreeDialog>(seen, [&](UndoTreeDialog* d) {
            tree = d->TextBox()->toPlainText();
            // The tree's text is taken before the dialog is accepted; accepting it lets menu()
            // return.
            d->accept();
        });
        menu(cmd::kUndoTree);
        QVERIFY(seen);
        // The dots show the depth: the root has none, the first step has one, and what follows it
        // has two.
        QVERIFY(tree.startsWith(QStringLiteral("\"\"\n.Delete Modules\n..")));
    }

    void newOffersBothKindsAndTextFilesOpenAsText() {
        QVERIFY(launchWith(kDemoProgram, "[Mode]\nViewText=1\n"));
        // With ViewText set there are two kinds of document, so New has to ask which one is meant.
        QCOMPARE(f.app->Templates().size(), size_t(2));
        QCOMPARE(f.app->Templates()[1].filterName(), QStringLiteral("Text (*.txt)"));
        QMenu* view = f.frame()->FindMenu(QStringLiteral("view"));
        QVERIFY(view->actions().contains(action(cmd::kViewAsText)));
        bool seen;
        QStringList kinds;
        whenModal<QDialog>(seen, [&](QDialog* d) {
            auto* list = d->findChild<QListWidget*>(QStringLiteral("DocumentKinds"));
            // If the list is missing, kinds stays empty and the comparison below fails. The dialog
            // is still accepted, so the test does not hang in it.
            for (int i = 0; list && i < list->count(); ++i) kinds << list->item(i)->text();
            if (list) list->setCurrentRow(1);
            d->accept();
        });
        menu(cmd::kFileNew);
        QVERIFY(seen);
        QCOMPARE(kinds, (QStringList{"Morvelin Document", "Text file"}));
        QVERIFY(f.frame()->ActiveTextFrame());
        WriteFile(f.path("notes.txt"), "first line\nsecond\n");
        // Opened by its name alone: the txt file gets a text window without a question, and its
        // title is in upper case.
        f.app->OpenDocumentFile(f.qpath("notes.txt"));
        CTextFrame* t = f.frame()->ActiveTextFrame();
        QVERIFY(t && qobject_cast<CTextVw*>(t->widget()));
        QCOMPARE(t->View()->toPlainText(), QStringLiteral("first line\nsecond\n"));
        QCOMPARE(t->windowTitle(), QStringLiteral("NOTES.TXT"));
    }

    void buildSaveAndReopenAProgram() {
        f.start(QTest::currentTestFunction());
        // With no file to open, the launch gives a new program of just head and tail.
        QVERIFY(f.launch({}));
        QCOMPARE(f.doc()->Program()->Count(), size_t(2));
        bool seen;
        // Ctrl+A in a program of only head and tail adds after the head.
        whenModal<OpDialog>(seen, [](OpDialog* d) {
            QVERIFY(chooseOperator(d, QStringLiteral("LOWPASS")));
            clickButton(d, QStringLiteral("OK"));
        });
        key(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(seen);
        Module* lp = f.view()->Selection().First();
        QVERIFY(lp && lp->TypeName() == "LOWPASS");
        // The name is copied because the module belongs to a document that is closed below. After
        // reopening, everything is found by this name.
        const std::string name = InstanceName(*lp);
        const QString qname = QString::fromStdString(name);
        QCOMPARE(f.doc()->Program()->IndexOf(lp), 1);
        // Its input through the Edit Input Connection dialog.
        whenModal<InputDlg>(seen, [](InputDlg* d) {
            const auto src = d->SourceList()->findItems(QStringLiteral("adc"), Qt::MatchExactly);
            QVERIFY(!src.isEmpty());
            // The source is chosen before the output, because the outputs searched next are those
            // listed for the current source.
            d->SourceList()->setCurrentItem(src.front());
            const auto out = d->OutputList()->findItems(QStringLiteral("in2"), Qt::MatchExactly);
            QVERIFY(!out.isEmpty());
            d->OutputList()->setCurrentItem(out.front());
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        });
        QTest::mouseDClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           f.fieldPos(name.c_str(), "in"));
        QVERIFY(seen);
        QCOMPARE(f.field(name.c_str(), "in")->source(), f.field("adc", "in2"));
        // A control input takes a number through the same dialog.
        whenModal<InputDlg>(seen, [](InputDlg* d) {
            d->ValueEdit()->setText(QStringLiteral("1500"));
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        });
        QTest::mouseDClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           f.fieldPos(name.c_str(), "freq"));
        QVERIFY(seen);
        // The title through Set title,author.
        whenModal<ProgramNameDialog>(seen, [](ProgramNameDialog* d) {
            d->TitleEdit()->setText(QStringLiteral("Built"));
            d->AuthorEdit()->setText(QStringLiteral("me"));
            clickButton(d, QStringLiteral("OK"));
        });
        menu(cmd::kSetTitleAuthor);
        QVERIFY(seen);
        QCOMPARE(text(cmd::kEditUndo), QStringLiteral("Undo Set title,author\tCtl+Z"));
        // The path is queued before Save As, which takes it as the answer to its file question.
        f.scripted->saveAnswers.push_back(f.path("built.ndx"));
        menu(cmd::kFileSaveAs);
        QVERIFY(!f.doc()->IsModified());
        menu(cmd::kFileClose);
        QApplication::processEvents();
        // With no document left open, what is checked next has to come from the saved file.
        QVERIFY(f.app->Documents().empty());
        QVERIFY(f.open(f.qpath("built.ndx")));
        // The author entered above comes back as the name of the last module, the tail.
        QCOMPARE(order(), QStringLiteral("adc ") + qname + QStringLiteral(" me"));
        QCOMPARE(f.field(name.c_str(), "in")->source(), f.field("adc", "in2"));
        QCOMPARE(f.field(name.c_str(), "freq")->value(), std::string("1500"));
        QCOMPARE(f.doc()->Program()->Title(), std::string("Built"));
        // The whole way from building to reopening must pass without a single message box.
        QVERIFY(f.scripted->boxes.empty());
    }

    // The modified flag tells whether the program differs from the saved file, not whether
    // something was undone. Undo past the save sets it, and Undo back to the save clears it.
    void undoAfterSavingLeavesTheDocumentModified() {
        QVERIFY(launchWith(kDemoProgram));
        click(f.namePos("dly"));
        key(Qt::Key_Delete);
        menu(cmd::kFileSave);
        QVERIFY(!f.doc()->IsModified());
        // The file holds the program without the delay: after Undo the
        // program differs from it.
        menu(cmd::kEditUndo);
        QVERIFY(f.module("dly"));
        QVERIFY(f.doc()->IsModified());
        // Back to the saved state: unmodified again.
        click(f.namePos("dly"));
        key(Qt::Key_Delete);
        // This save moves the saved state to the program without dly. Deleting lp leaves that
        // state, and one Undo returns to it.
        menu(cmd::kFileSave);
        click(f.namePos("lp"));
        key(Qt::Key_Delete);
        QVERIFY(f.doc()->IsModified());
        menu(cmd::kEditUndo);
        QVERIFY(f.module("lp"));
        QVERIFY(!f.doc()->IsModified());
    }

    void moduleHelpAndSampleRates() {
        QVERIFY(launchWith(kDemoProgram));
        // Help on a module needs a selected module to know which page to show.
        QVERIFY(!enabled(cmd::kOnModules));
        click(f.namePos("cho"));
        menu(cmd::kOnModules);
        auto* help = f.frame()->findChild<ModuleHelpWindow*>();
        QVERIFY(help && help->isVisible());
        help->close();
        // The demo's head is HEADM: both rates may be chosen, one is checked.
        menu(cmd::kHighSampleRates);
        // The two rates exclude each other: checking one unchecks the other, and SampleMode
        // follows with 1 for high and 0 for normal.
        QVERIFY(action(cmd::kHighSampleRates)->isChecked());
        QVERIFY(!action(cmd::kNormalSampleRates)->isChecked());
        QCOMPARE(f.frame()->SampleMode(), 1);
        menu(cmd::kNormalSampleRates);
        QVERIFY(action(cmd::kNormalSampleRates)->isChecked());
        QCOMPARE(f.frame()->SampleMode(), 0);
    }

    void historyRootFollowsTheFocus() {
        QVERIFY(launchWith(kDemoProgram));
        CMorvelinDoc* a = f.doc();
        QCOMPARE(CurrentUndoGroup(), a->UndoHistory());
        f.frame()->RouteCommand(cmd::kFileNew);
        CMorvelinDoc* b = f.doc();
        QVERIFY(b != a);
        f.view()->setFocus();
        QCOMPARE(CurrentUndoGroup(), b->UndoHistory());
        // Closing the document whose history is current leaves none (or
        // the history of the window that gets the focus next).
        const UndoGroup* gone = b->UndoHistory();
        f.frame()->RouteCommand(cmd::kFileClose);
        QVERIFY(CurrentUndoGroup() != gone);
        QVERIFY(CurrentUndoGroup() == nullptr || CurrentUndoGroup() == a->UndoHistory());
        f.view()->setFocus();
        QApplication::processEvents();
        QCOMPARE(CurrentUndoGroup(), a->UndoHistory());
    }

    // A command given to a document that is not in front records into that
    // document's history; the front document's history is current again
    // afterwards, and its Undo does not reach the other document.
    void commandOfTheSecondDocumentLandsInItsHistory() {
        QVERIFY(launchWith(kDemoProgram));
        CMorvelinDoc* a = f.doc();
        // The first window is kept so that it can be brought to the front again after the second
        // document has opened on top.
        QMdiSubWindow* aWindow = f.frame()->MdiArea()->activeSubWindow();
        f.open(f.qpath("demo.ndr"));
        QApplication::processEvents();
        CMorvelinDoc* b = f.doc();
        ProgramView* bView = f.view();
        QVERIFY(b && b != a);
        f.frame()->MdiArea()->setActiveSubWindow(aWindow);
        QApplication::processEvents();
        QCOMPARE(f.doc(), a);
        QCOMPARE(CurrentUndoGroup(), a->UndoHistory());

        Module* lp = b->Program()->FindModule("lp");
        QVERIFY(lp);
        // The selection is set in the view directly, since a click would bring the window of b to
        // the front and spoil the case.
        bView->Selection().SelectModule(lp, 0);
        // The command goes straight to b's view. Through menu() it would reach the document in
        // front, which is a.
        QVERIFY(bView->OnCommand(cmd::kDeleteModule));
        QVERIFY(!b->Program()->FindModule("lp"));
        QVERIFY(a->Program()->FindModule("lp"));
        QVERIFY(b->UndoHistory()->HasSteps());
        QVERIFY(!a->UndoHistory()->HasSteps());
        QCOMPARE(CurrentUndoGroup(), a->UndoHistory());
        QVERIFY(!enabled(cmd::kEditUndo));

        // In front, b undoes its own command.
        for (QMdiSubWindow* w : f.frame()->MdiArea()->subWindowList())
            if (w->widget() == bView) f.frame()->MdiArea()->setActiveSubWindow(w);
        // Pending events run first, so that the change of window has taken effect before the
        // current document and history are compared.
        QApplication::processEvents();
        QCOMPARE(f.doc(), b);
        QCOMPARE(CurrentUndoGroup(), b->UndoHistory());
        menu(cmd::kEditUndo);
        QVERIFY(b->Program()->FindModule("lp"));
        // The delete was b's only step, so its history is empty again after one Undo.
        QVERIFY(!b->UndoHistory()->HasSteps());
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(WireEditingTest)
#include "edit_commands_test.moc"
