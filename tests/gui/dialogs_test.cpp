// The editing dialogs driven offscreen through their real widgets: Add
// Operator, Edit Input Connection, *remote* Dialog, Set Program Name,
// Undo Tree and the module help window.
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "core/commands/commands.h"
#include "core/edit/op_choice.h"
#include "core/textview/module_selection.h"
#include "gui/app/command_target.h"
#include "gui/dialogs/external_control_dialog.h"
#include "gui/dialogs/input_dialog.h"
#include "gui/dialogs/module_help_window.h"
#include "gui/dialogs/op_dialog.h"
#include "gui/dialogs/program_name_dialog.h"
#include "gui/dialogs/undo_tree_dialog.h"
#include "gui/edit/edit_actions.h"
#include "gui/prefs/window_placement.h"
#include "tests/gui/editing_fixture.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

// Reads the row texts in display order, so a test can compare a whole list at once or look up a
// row by its text.
QStringList items(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Finds the button by its label, with the mnemonic mark stripped so that "&OK" matches too. A
// QFAIL here returns from this helper only; the calling test runs on, and its next checks see a
// dialog that was never answered.
void clickOk(QDialog& d) {
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text().remove(QLatin1Char('&')) == QLatin1String("OK")) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    QFAIL("no OK button");
}

// The row must exist, since its item is used unchecked. The window has to be exposed and the row
// scrolled into view first, because the clicks go to the viewport at the centre of the item's
// rectangle, which is in viewport coordinates.
void doubleClick(QListWidget* list, int row) {
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    list->scrollToItem(list->item(row));
    const QRect r = list->visualItemRect(list->item(row));
    // A double-click follows a first click on the same item.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

// The client size of the rectangle stored under a [Pallisk] key.
QSize storedSize(const char* key) {
    return ToQRect(ParsePlacement(ReadTextSetting(kPlacementSection, key, ""))).size();
}

}  // namespace

// Each test opens a dialog on the fixture's program or operator database, works its widgets with
// mouse and keys, then checks both the dialog's result and what reached the module fields or the
// settings. Message boxes do not block here: the fixture's ui keeps them, and f.ui->last() gives
// the latest one.
class EditDialogsTest : public QObject {
    Q_OBJECT
    EditGuiFixture f;

private slots:
    // Qt Test calls init before and cleanup after each test slot, so the fixture is started anew
    // every time, under the name of the running test.
    void init() { f.start(QTest::currentTestFunction()); }
    void cleanup() { f.stop(); }

    void opDialogListsGroupsAndRemembersTheChoice() {
        {
            OpDialog d(*f.db);
            d.show();
            QCOMPARE(d.windowTitle(), QStringLiteral("Add Operator"));
            QVERIFY(!items(d.GroupList()).contains(QStringLiteral("SYSTEM")));
            QCOMPARE(d.GroupList()->currentRow(), 0);
            QCOMPARE(items(d.OperatorList()),
                     (QStringList{"C_CONSTANT", "KNOB", "N_EXTCONTROL", "SCALE"}));
            // Changing the group refills the operator list and selects its first row, so OK below
            // takes FILT without a click on it.
            d.GroupList()->setCurrentRow(2);  // FILTER
            QCOMPARE(items(d.OperatorList()), QStringList{"FILT"});
            QCOMPARE(d.OperatorList()->currentRow(), 0);
            // Key clicks insert at the cursor, so the old number must go first or the 3 would be
            // added to it.
            d.NumEdit()->clear();
            QTest::keyClicks(d.NumEdit(), "3");
            d.resize(500, 410);
            // Stored at once, not only when the dialog closes.
            QCOMPARE(storedSize(kOpDialogPlacementKey), QSize(500, 410));
            clickOk(d);
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(d.ChosenOperator(), f.db->FindOperator("FILT"));
            QCOMPARE(d.Number(), 3);
            // The caller owns the module. Its instance name is the operator's name in lower case.
            std::unique_ptr<Module> m = d.CreateModule();
            QVERIFY(m);
            QCOMPARE(InstanceName(*m), std::string("filt"));
        }
        // Read only after the inner block has destroyed the first dialog, so this is what a later
        // dialog finds: row 2, the FILTER group.
        QCOMPARE(ReadIntSetting(kOpDialogSection, kLastGroupKey, -1), int16_t(2));
        QCOMPARE(storedSize(kOpDialogPlacementKey), QSize(500, 410));
        // Reopened: the same group and operator, the same size; SYSTEM is
        // offered once emode has bit 0.
        WriteIntSetting(kQuentaraSection, kEmodeKey, 1);
        // This dialog is never shown, so the group, operator and size must already be restored
        // when its constructor returns. It has to be built after emode is written for SYSTEM to be
        // in the list.
        OpDialog again(*f.db);
        QCOMPARE(again.GroupList()->currentItem()->text(), QStringLiteral("FILTER"));
        QCOMPARE(again.OperatorList()->currentItem()->text(), QStringLiteral("FILT"));
        QCOMPARE(again.size(), QSize(500, 410));
        QVERIFY(items(again.GroupList()).contains(QStringLiteral("SYSTEM")));
    }

    void opDialogDoubleClickIsOkAndNumMustBeAnInteger() {
        OpDialog d(*f.db);
        d.show();
        d.NumEdit()->setText(QString());
        clickOk(d);
        // An empty number keeps the dialog open, so the same dialog can be corrected and used
        // further down.
        QVERIFY(d.isVisible());
        QCOMPARE(f.ui->last().text, std::string("Please enter an integer."));
        d.NumEdit()->setText(QStringLiteral("1"));
        // Row 1 of the first group is KNOB. The number was made valid first because the
        // double-click stands for OK.
        doubleClick(d.OperatorList(), 1);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.ChosenOperator(), f.db->FindOperator("KNOB"));
    }

    void infoShowsTheOperatorsFields() {
        OpDialog d(*f.db);
        d.show();
        d.GroupList()->setCurrentRow(3);  // MIXER
        QPushButton* info = d.findChild<QPushButton*>(QStringLiteral("Info"));
        QVERIFY(info);
        QTest::mouseClick(info, Qt::LeftButton);
        // The help window is a child of the dialog and does not block, so the click on Info
        // returns and the window can be looked up here.
        auto* help = d.findChild<ModuleHelpWindow*>();
        QVERIFY(help);
        QTableWidget* t = help->FieldTable();
        QCOMPARE(t->rowCount(), 5);
        QCOMPARE(t->item(1, 0)->text(), QStringLiteral("n"));
        QCOMPARE(t->item(1, 2)->text(), QStringLiteral("1 .. 3"));
        // Row 3 is an array field whose length is given by another field: n, the one in row 1,
        // with its range 1 .. 3.
        QCOMPARE(t->item(3, 5)->text(), QStringLiteral("chans (count n)"));
        help->close();
    }

    void inputDlgForAControlInputWithLimits() {
        ModuleField* in = f.F("k1", "value");  // MINIMUM 0, MAXIMUM 10
        InputDlg d(*f.program, *in);
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("Editing Control input"));
        QCOMPARE(d.SourceList()->item(0)->text(), QStringLiteral("<numeric>"));
        QCOMPARE(d.SourceList()->currentRow(), 0);
        // With "<numeric>" selected the value box takes the place of the output list. isHidden()
        // tests the widget's own state, whether or not its parent is on screen.
        QVERIFY(d.OutputList()->isHidden());
        QVERIFY(!d.ValueEdit()->isHidden());
        QCOMPARE(d.ValueEdit()->text(), QStringLiteral("0.25"));
        QCOMPARE(d.findChild<QLineEdit*>(QStringLiteral("minEdit"))->text(), QStringLiteral("0"));
        QVERIFY(!d.findChild<QLineEdit*>(QStringLiteral("maxEdit"))->isHidden());
        // The limits are inclusive: 11 lies above the maximum of 10 and disables OK, 10 itself
        // enables it, and "abc" is no number. The order makes the button change state on every row
        // after the first, so a button that is stuck fails.
        const struct {
            const char* text;
            bool ok;
        } rows[] = {{"11", false}, {"10", true}, {"abc", false}};
        for (const auto& r : rows) {
            d.ValueEdit()->selectAll();
            QTest::keyClicks(d.ValueEdit(), r.text);
            QCOMPARE(d.OkButton()->isEnabled(), r.ok);
        }
        // The loop left "abc" in the box, with OK disabled, so a valid value is typed again before
        // the click.
        d.ValueEdit()->selectAll();
        QTest::keyClicks(d.ValueEdit(), "10");
        clickOk(d);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(in->value(), std::string("10"));
        QVERIFY(!in->source());
    }

    void inputDlgOpensOnTheNumberReadyToRetype() {
        ModuleField* in = f.F("k1", "value");
        InputDlg d(*f.program, *in);
        d.show();
        // Without an active window there is no focus widget to check or to type into.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCOMPARE(QApplication::focusWidget(), d.ValueEdit());
        QCOMPARE(d.ValueEdit()->selectedText(), QStringLiteral("0.25"));
        // The keys go to whatever has the focus, not to the value box by name, so a wrong focus
        // shows up as a wrong value. The 7 replaces the selected 0.25.
        QTest::keyClicks(QApplication::focusWidget(), "7");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(in->value(), std::string("7"));
        // Connected to an output: the focus is in the source list.
        InputDlg s(*f.program, *f.F("f2", "in"));
        s.show();
        QVERIFY(QTest::qWaitForWindowActive(&s));
        QCOMPARE(QApplication::focusWidget(), s.SourceList());
    }

    void inputDlgConnectsToAnOutput() {
        ModuleField* in = f.F("f1", "freq");
        InputDlg d(*f.program, *in);
        d.show();
        const int k1 = int(items(d.SourceList()).indexOf(QStringLiteral("k1")));
        // Greater than 0 covers two cases: indexOf gives -1 when k1 is missing, and row 0 belongs
        // to "<numeric>".
        QVERIFY(k1 > 0);
        // Selecting a module swaps the value box for that module's outputs, and OK is usable at
        // once.
        d.SourceList()->setCurrentRow(k1);
        QVERIFY(!d.OutputList()->isHidden());
        QVERIFY(d.ValueEdit()->isHidden());
        QCOMPARE(items(d.OutputList()), QStringList{"out"});
        QVERIFY(d.OkButton()->isEnabled());
        doubleClick(d.OutputList(), 0);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The connection is a pointer to the output field itself, so the two sides are compared by
        // identity.
        QCOMPARE(in->source(), f.F("k1", "out"));
        // A signal input: no "<numeric>", the current source selected.
        InputDlg s(*f.program, *f.F("f2", "in"));
        QCOMPARE(s.windowTitle(), QStringLiteral("Editing Signal input"));
        QVERIFY(!items(s.SourceList()).contains(QStringLiteral("<numeric>")));
        QCOMPARE(s.SourceList()->currentItem()->text(), QStringLiteral("f1"));
    }

    void remoteDialogShowsWhatTheSourceNeeds() {
        Module* nm = f.program->FindModule("nm");
        ExternalControlDialog d(*nm);
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("*remote* Dialog"));
        QCOMPARE(d.SourceList()->count(), 30);
        QCOMPARE(d.ControllerList()->count(), 121);
        QCOMPARE(d.SourceList()->currentItem()->text(), QStringLiteral("pitch wheel"));
        QCOMPARE(d.ChannelEdit()->text(), QStringLiteral("5"));
        QCOMPARE(d.ControllerList()->currentRow(), 7);
        // The source decides which parts are shown: pitch wheel needs a channel only, MIDI single
        // a channel and a controller, high neither of them.
        QVERIFY(!d.ChannelGroup()->isHidden());
        QVERIFY(d.ControllerList()->isHidden());
        d.SourceList()->setCurrentRow(28);  // MIDI single
        QVERIFY(!d.ChannelGroup()->isHidden());
        QVERIFY(!d.ControllerList()->isHidden());
        d.SourceList()->setCurrentRow(1);  // high
        QVERIFY(d.ChannelGroup()->isHidden());
        QVERIFY(d.ControllerList()->isHidden());
        // auto: the knob's output spans -2 .. 8.
        QVERIFY(!d.AutoButton()->isHidden());
        QTest::mouseClick(d.AutoButton(), Qt::LeftButton);
        // The scale is the width of the output's range: 8 - (-2) = 10.
        QCOMPARE(d.ScaleEdit()->text(), QStringLiteral("10"));
        // A base channel of 16 is refused and nothing is written.
        d.SourceList()->setCurrentRow(15);
        d.ChannelEdit()->setText(QStringLiteral("16"));
        clickOk(d);
        QVERIFY(d.isVisible());
        QCOMPARE(f.ui->last().text, std::string("Please enter an integer between 0 and 15."));
        // The scale box already shows 10, yet the field keeps 2.5: OK checks the entries before it
        // writes any of them.
        QCOMPARE(f.F("nm", "range")->value(), std::string("2.5"));
        d.ChannelEdit()->setText(QStringLiteral("2"));
        clickOk(d);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // spec1 packs the source row above the channel: 15 * 256 + 2 = 3842.
        QCOMPARE(f.F("nm", "spec1")->value(), std::to_string(15 * 256 + 2));
        // The controller row is packed the same way: 7 * 256 = 1792.
        QCOMPARE(f.F("nm", "spec2")->value(), std::string("1792"));
        QCOMPARE(f.F("nm", "range")->value(), std::string("10"));
    }

    // A channel out of range under a source that hides its box: OK shows
    // the box so it can be put right; a scale that is not decimal is
    // refused rather than stored as 0.
    void remoteDialogShowsAHiddenChannelItRefuses() {
        // Set before the dialog is built, which reads its starting values from the fields.
        f.F("nm", "spec1")->SetValue(std::to_string(1 * 256 + 200));  // "high", channel 200
        ExternalControlDialog d(*f.program->FindModule("nm"));
        d.show();
        QVERIFY(d.ChannelGroup()->isHidden());
        // Scale and channel are both bad now. The scale is checked first, so its message comes and
        // the channel box stays hidden.
        d.ScaleEdit()->setText(QStringLiteral("0x10"));
        clickOk(d);
        QCOMPARE(f.ui->last().text, std::string("Please enter a number."));
        QVERIFY(d.ChannelGroup()->isHidden());
        d.ScaleEdit()->setText(QStringLiteral("3"));
        // With the scale valid the check gets as far as channel 200. The range still reads 2.5
        // below, so the good scale is not stored on its own.
        clickOk(d);
        QCOMPARE(f.ui->last().text, std::string("Please enter an integer between 0 and 15."));
        QVERIFY(d.isVisible());
        QVERIFY(!d.ChannelGroup()->isHidden());
        QCOMPARE(f.F("nm", "range")->value(), std::string("2.5"));
        d.ChannelEdit()->setText(QStringLiteral("0"));
        clickOk(d);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // Source row 1 with channel 0: 1 * 256 + 0 = 256.
        QCOMPARE(f.F("nm", "spec1")->value(), std::string("256"));
        QCOMPARE(f.F("nm", "range")->value(), std::string("3"));
    }

    void programNameIsLimitedToTwentyCharacters() {
        ProgramNameDialog d("Edit prog", "tail");
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("Set Program Name"));
        QCOMPARE(d.TitleEdit()->text(), QStringLiteral("Edit prog"));
        d.TitleEdit()->clear();
        // Of the 26 letters typed the first 20 stay, a to t; the rest are dropped as they are
        // typed.
        QTest::keyClicks(d.TitleEdit(), "abcdefghijklmnopqrstuvwxyz");
        QCOMPARE(d.Title(), std::string("abcdefghijklmnopqrst"));
        QCOMPARE(d.AuthorEdit()->maxLength(), 20);
    }

    void undoTreeIsReadOnly() {
        UndoTreeDialog d("\"\"\r\n.Delete Modules\r\n");
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("Undo Tree"));
        QVERIFY(d.TextBox()->isReadOnly());
        // The text box turns each CR LF pair into a single newline, so the expected text has no
        // "\r".
        QCOMPARE(d.TextBox()->toPlainText(), QStringLiteral("\"\"\n.Delete Modules\n"));
    }

    void commandsRunTheirDialogs() {
        ModuleSelection sel;
        sel.SetProgram(f.program.get());
        FindState search;
        EditContext ctx{*f.doc, sel, *f.db, &search};
        sel.SelectModule(f.program->FindModule("k1"), 0);
        // Add Module: the modal Add Operator dialog, answered like a user.
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<OpDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->GroupList()->setCurrentRow(2);  // FILTER
            d->NumEdit()->setText(QStringLiteral("2"));
            clickOk(*d);
        });
        // The timer is set before this call because the command runs the modal dialog and returns
        // only once it is answered. The timer fires inside the dialog's own event loop.
        QVERIFY(RunEditCommand(cmd::kAddModule, ctx, EditHost{}));
        QCOMPARE(f.program->Count(), size_t(8));
        QCOMPARE(InstanceName(*f.program->At(2)), std::string("filt"));
        // Both modules come from one dialog with the number 2, and the second gets a suffix to
        // keep the instance names apart.
        QCOMPARE(InstanceName(*f.program->At(3)), std::string("filt1"));
        CommandState st;
        QVERIFY(UpdateEditCommand(cmd::kEditUndo, ctx, st));
        QVERIFY(st.enabled);
        QCOMPARE(st.text, QStringLiteral("Undo Add Module\tCtl+Z"));
        // One undo takes back both modules, 8 to 6, and the document counts as unmodified again.
        QVERIFY(RunEditCommand(cmd::kEditUndo, ctx, EditHost{}));
        QCOMPARE(f.program->Count(), size_t(6));
        QVERIFY(!f.doc->IsModified());
        // Set title,author through its dialog.
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<ProgramNameDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->TitleEdit()->setText(QStringLiteral("Renamed"));
            clickOk(*d);
        });
        QVERIFY(RunEditCommand(cmd::kSetTitleAuthor, ctx, EditHost{}));
        QCOMPARE(f.program->Title(), std::string("Renamed"));
        QVERIFY(f.doc->IsModified());
        // Menu states follow the selection.
        sel.SelectField(f.F("k1", "value"));
        QVERIFY(UpdateEditCommand(cmd::kHideField, ctx, st));
        QCOMPARE(st.text, QStringLiteral("Hide Field\tAlt+H"));
        // The return value says that the command is an edit command; whether it can be used now is
        // in st.enabled. Delete Module is off because a field is selected, not a module.
        QVERIFY(UpdateEditCommand(cmd::kDeleteModule, ctx, st));
        QVERIFY(!st.enabled);
        // Zooming is not handled by the edit commands, so the call gives false.
        QVERIFY(!RunEditCommand(cmd::kZoomIn, ctx, EditHost{}));
    }

    void helpForACommentLineIsRefused() {
        std::unique_ptr<Module> c = NewModule(";note", nullptr, *f.db);
        QVERIFY(c);
        // A comment line has no operator to describe, so no window is made and null comes back.
        // QCOMPARE needs both sides to have the same type, hence the cast.
        QCOMPARE(ModuleHelpWindow::ShowModule(*c, nullptr),
                 static_cast<ModuleHelpWindow*>(nullptr));
        QCOMPARE(f.ui->last().text, std::string("Modules Help"));
        QCOMPARE(f.ui->last().caption, std::string("No help available on this module"));
    }
};

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is declared in this source file and not in a header.
QTEST_MAIN(EditDialogsTest)
#include "dialogs_test.moc"
