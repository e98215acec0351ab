// File ▸ Compare with File... and Compare with Saved through the real
// window: the rows, selecting one, taking a value and undoing the take.
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "core/commands/commands.h"
#include "core/nodrel/field_text.h"
#include "gui/diff/compare_window.h"
#include "tests/gui/gui_fixture.h"

using namespace morvelin;
using namespace morvelin::testing;

// Drives the compare window through the frame's real menu actions and mouse clicks, starting from
// the demo program. Each test launches the editor in its own fixture, triggers a compare command
// and then checks two sides: the rows listed in the window and the field values in the open
// program. Taking a difference changes the program, and the row count must follow, both after a
// take and after its undo. The helpers look the window up afresh and need it to exist, so a test
// verifies window() before using them.
class CompareTest : public QObject {
    Q_OBJECT
    GuiFixture f;

    CompareWindow* window() const { return f.frame()->findChild<CompareWindow*>(); }
    QTreeWidget* rows() const { return window()->findChild<QTreeWidget*>("CompareRows"); }
    // A failed QVERIFY in this helper returns from the helper only; the calling test records the
    // failure and runs on.
    void click(const char* button) {
        auto* b = window()->findChild<QPushButton*>(button);
        QVERIFY(b && b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
    // the tree widget itself.
    void clickRow(int row) {
        QTreeWidgetItem* item = rows()->topLevelItem(row);
        QVERIFY(item);
        QTest::mouseClick(rows()->viewport(), Qt::LeftButton, {},
                          rows()->visualItemRect(item).center());
    }
    QString rowText(int row, int column) const {
        QTreeWidgetItem* item = rows()->topLevelItem(row);
        return item ? item->text(column) : QString();
    }

private slots:
    void init() { f.start(QTest::currentTestFunction()); }
    void cleanup() { f.stop(); }

    void comparesWithAFileTakesOneValueAndUndoesIt() {
        std::string other = kDemoProgram;
        // Both search texts are exactly 26 characters long, which is the count replace() takes
        // out. The result differs from the demo in one value, 250 to 300, and one connection,
        // mix-out to dly-out, hence the two rows expected below.
        other.replace(other.find("DELAY dly cho-out 1000 250"), 26, "DELAY dly cho-out 1000 300");
        other.replace(other.find("REVERB rev mix-out mix-out"), 26, "REVERB rev mix-out dly-out");
        WriteFile(f.path("other.ndr"), other);
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        // Queued before the trigger, because the command asks for the file while it runs.
        f.scripted->openAnswers.push_back(f.path("other.ndr"));
        f.frame()->UpdateCommandStates();
        f.frame()->Action(cmd::kCompareWithFile)->trigger();
        QVERIFY(window());
        QCOMPARE(rows()->topLevelItemCount(), 2);
        QCOMPARE(rowText(0, 0), QStringLiteral("value"));
        QCOMPARE(rowText(0, 3), QStringLiteral("250"));
        QCOMPARE(rowText(0, 4), QStringLiteral("300"));
        QCOMPARE(rowText(1, 0), QStringLiteral("connection"));

        // Selecting a row selects its module in the program's view.
        clickRow(0);
        QCOMPARE(f.view()->Selection().Modules().size(), size_t(1));
        QCOMPARE(InstanceName(*f.view()->Selection().Modules().front()), std::string("dly"));

        const std::string before = f.field("dly", "time")->value();
        click("TakeOne");
        QCOMPARE(f.field("dly", "time")->value(), std::string("300"));
        QVERIFY(f.doc()->IsModified());
        // Only the connection row is left, as the time now equals the other file's 300.
        QCOMPARE(rows()->topLevelItemCount(), 1);

        // The take is one step of the program's own history.
        f.frame()->UpdateCommandStates();
        // Drops the mnemonic '&' and whatever follows a tab, where a menu text carries its
        // shortcut.
        QCOMPARE(
            f.frame()->Action(cmd::kEditUndo)->text().remove(QLatin1Char('&')).section('\t', 0, 0),
            QStringLiteral("Undo Take Difference"));
        f.frame()->Action(cmd::kEditUndo)->trigger();
        QCOMPARE(f.field("dly", "time")->value(), before);
        // The rows follow the program without being asked.
        QTRY_COMPARE_WITH_TIMEOUT(rows()->topLevelItemCount(), 2, 2000);
    }

    void takeAllMakesTheProgramItsSavedFile() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        f.frame()->UpdateCommandStates();
        QVERIFY(f.frame()->Action(cmd::kCompareWithSaved)->isEnabled());
        // These calls edit the fields directly, so the test sets the modified flag itself.
        ChangeText(*f.field("dly", "feedback"), "0.2");
        ChangeSource(*f.field("rev", "inr"), f.field("dly", "out"), nullptr);
        f.doc()->SetModifiedFlag(true);
        f.frame()->Action(cmd::kCompareWithSaved)->trigger();
        QVERIFY(window());
        QCOMPARE(rows()->topLevelItemCount(), 2);
        click("TakeAll");
        QCOMPARE(rows()->topLevelItemCount(), 0);
        QCOMPARE(window()->findChild<QLabel*>("CompareSummary")->text(),
                 QString::fromUtf8(kNoDifferencesText));
        QCOMPARE(f.field("dly", "feedback")->value(), std::string("0.3"));
        QCOMPARE(SourceReference(*f.field("rev", "inr"), false, false), std::string("mix-out"));
    }

    void aNewProgramHasNoSavedFileToCompareWith() {
        QVERIFY(f.launch({}));
        f.frame()->UpdateCommandStates();
        QVERIFY(!f.frame()->Action(cmd::kCompareWithSaved)->isEnabled());
        QVERIFY(f.frame()->Action(cmd::kCompareWithFile)->isEnabled());
    }
};

QTEST_MAIN(CompareTest)
#include "compare_test.moc"
