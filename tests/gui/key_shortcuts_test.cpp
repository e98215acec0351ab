// Preferences ▸ Keyboard Shortcuts through the real widgets: the desktop
// habits, a key typed for a command and the conflict it shows, and the
// choice kept across a restart, where Ctrl+S then saves.
#include <QDialogButtonBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "core/commands/commands.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "gui/prefs/key_shortcuts_dialog.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/when_modal.h"

using namespace morvelin;
using namespace morvelin::testing;

class KeyShortcutsTest : public QObject {
    Q_OBJECT
    GuiFixture f;

    static int rowOf(QTableWidget* t, const QString& name) {
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0)->text() == name) return r;
        return -1;
    }
    // Types the key into the dialog's key editor for the row's command.
    static void typeKey(KeyShortcutsDialog* d, const QString& command, Qt::Key key,
                        Qt::KeyboardModifiers mods) {
        QTableWidget* t = d->Table();
        const int row = rowOf(t, command);
        QVERIFY2(row >= 0, qPrintable(command));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier,
                          t->visualItemRect(t->item(row, 0)).center());
        if (t->currentRow() != row) {  // scrolled out of sight
            t->scrollToItem(t->item(row, 0));
            QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier,
                              t->visualItemRect(t->item(row, 0)).center());
        }
        QCOMPARE(t->currentRow(), row);
        QKeySequenceEdit* e = d->KeyEdit();
        e->clear();
        QTest::keyClick(e, key, mods);
        // The editor ends the sequence a moment after the last key.
        QTRY_COMPARE_WITH_TIMEOUT(t->item(row, 1)->text(),
                                  QKeySequence(key | mods).toString(QKeySequence::NativeText),
                                  3000);
    }

private slots:
    void init() { f.start(QTest::currentTestFunction()); }
    void cleanup() { f.stop(); }

    void desktopHabitsAreKeptAcrossARestart() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        // The table's keys first: Ctrl+S sends.
        QCOMPARE(f.frame()->Action(cmd::kMidiSend)->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+S")));
        QVERIFY(f.frame()->Action(cmd::kFileSave)->shortcut().isEmpty());

        bool seen = false;
        whenModal<KeyShortcutsDialog>(seen, [](KeyShortcutsDialog* d) {
            clickButton(d, QStringLiteral("Desktop Habits"));
            QVERIFY(d->ConflictText()->text().isEmpty());
            // Ctrl+G for Save: Get has it, the conflict shows and OK waits.
            typeKey(d, QStringLiteral("File ▸ Save"), Qt::Key_G, Qt::ControlModifier);
            QVERIFY(d->ConflictText()->text().contains(QStringLiteral("Midi ▸ Get")));
            QDialogButtonBox* box = d->findChild<QDialogButtonBox*>();
            QVERIFY(!box->button(QDialogButtonBox::Ok)->isEnabled());
            typeKey(d, QStringLiteral("File ▸ Save"), Qt::Key_S, Qt::ControlModifier);
            QVERIFY(d->ConflictText()->text().isEmpty());
            QVERIFY(box->button(QDialogButtonBox::Ok)->isEnabled());
            clickButton(d, QStringLiteral("OK"));
        });
        f.frame()->Action(cmd::kKeyboardShortcuts)->trigger();
        QVERIFY(seen);
        QCOMPARE(f.frame()->Action(cmd::kFileSave)->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(f.frame()->Action(cmd::kFileSave)->text(), QStringLiteral("&Save\tCtrl+S"));
        QCOMPARE(f.frame()->Action(cmd::kMidiSend)->text(), QStringLiteral("&Send\tCtrl+Shift+S"));
        QCOMPARE(ReadTextSetting(kKeysSection, std::to_string(cmd::kFileSave), "?"),
                 std::string("Ctrl+S"));

        // A restart reads them back; Ctrl+S now saves the program.
        f.frame()->close();
        f.app.reset();
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        QCOMPARE(f.frame()->Action(cmd::kFileSave)->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(f.frame()->Action(cmd::kMidiSend)->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+Shift+S")));
        QCOMPARE(f.frame()->Action(cmd::kAddModule)->shortcut(),
                 QKeySequence(QStringLiteral("Ins")));
        f.doc()->SetModifiedFlag(true);
        f.frame()->UpdateCommandStates();  // as an edit does
        QTest::keyClick(f.view(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!f.doc()->IsModified());
    }
};

QTEST_MAIN(KeyShortcutsTest)
#include "key_shortcuts_test.moc"
