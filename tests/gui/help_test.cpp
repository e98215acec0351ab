// The help window through the real editor: F1 in the text view, in the
// graphic view and in a modal dialog opens their pages, What's This? on
// a module opens its operator's page, and every operator of the demo
// database has a page.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHelpEngine>
#include <QHelpLink>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QWhatsThis>

#include "core/commands/commands.h"
#include "core/dbase/ndr_dbase.h"
#include "core/help/help_pages.h"
#include "gui/dialogs/op_dialog.h"
#include "gui/dialogs/page_setup_dialog.h"
#include "gui/dialogs/save_to_library_dialog.h"
#include "gui/help/help_window.h"
#include "gui/prefs/user_setup_dialog.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/when_modal.h"

using namespace morvelin;
using namespace morvelin::testing;

// Each slot starts its own editor through the fixture, drives it with menu actions, key presses or
// help events, and reads the outcome from the single help window that HelpWindow::Instance()
// returns. That window is shared state outside the fixture, so cleanup deletes it before stopping
// the editor and no page or visibility carries into the next test. The helpers below reduce the
// window to what the checks compare: the page's file name and its plain text.
class HelpTest : public QObject {
    Q_OBJECT
    GuiFixture f;

    // Looked up on every call, since a pointer kept from one test would dangle after cleanup
    // deletes the window.
    HelpWindow* help() const { return HelpWindow::Instance(); }
    // fileName() keeps only the last part of the page's URL, so the checks don't depend on where
    // the manual is stored.
    QString shownPage() const { return help()->Browser()->source().fileName(); }
    QString shownText() const { return help()->Browser()->toPlainText(); }

private slots:
    void init() { f.start(QTest::currentTestFunction()); }
    void cleanup() {
        delete HelpWindow::Instance();
        f.stop();
    }

    void theManualIsBuiltAndOpens() {
        QVERIFY(f.launch({}));
        // On failure the browser's own text becomes the message.
        QVERIFY2(help()->HasManual(), qPrintable(shownText()));
        f.frame()->Action(cmd::kDefaultHelp)->trigger();
        QVERIFY(help()->isVisible());
        QCOMPARE(shownPage(), QStringLiteral("index.html"));
        QVERIFY(shownText().contains(QStringLiteral("Getting started")));
        // A page made from the command table: the keys of Save As.
        help()->ShowPage(QString::fromStdString(CommandPageFile(cmd::kFileSaveAs)));
        QVERIFY(shownText().contains(QStringLiteral("Ctrl+Shift+S")));
        // The index knows the commands and the manual's words.
        QVERIFY(!help()->Engine()->documentsForKeyword(QStringLiteral("SuperModule")).isEmpty());
        QVERIFY(!help()->Engine()->documentsForKeyword(QStringLiteral("Save As...")).isEmpty());
    }

    void f1OpensThePageOfTheViewWorkedIn() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        f.frame()->Action(cmd::kHelp)->trigger();
        // The same Help command is sent twice in this test; only the view mode changes between, so
        // a different page proves that the view decides.
        QCOMPARE(shownPage(), QStringLiteral("text-view.html"));
        f.frame()->RouteCommand(cmd::kViewAsGraphic);
        f.frame()->Action(cmd::kHelp)->trigger();
        QCOMPARE(shownPage(), QStringLiteral("graphic-view.html"));
    }

    void f1InAModalDialogOpensItsPageOverIt() {
        QVERIFY(f.launch({}));
        bool seen = false;
        QString page;
        bool visible = false;
        // Set up before the command, because the command does not return while the dialog is open.
        // The lambda copies what it sees into locals and rejects the dialog, and the checks wait
        // until afterwards: a QVERIFY failing inside would leave only the lambda.
        whenModal<UserSetupDialog>(seen, [&](UserSetupDialog* d) {
            // The key goes to the control with the focus, as a real press would, or to the dialog
            // if none has it.
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_F1);
            page = shownPage();
            visible = help()->isVisible() && help()->window() == help();
            d->reject();
        });
        f.frame()->RouteCommand(cmd::kUserConfig);
        QVERIFY(seen);
        QCOMPARE(page, QStringLiteral("preferences.html"));
        QVERIFY(visible);
        // The help outlives the dialog it stood over.
        QVERIFY(help()->isVisible());
        // A parent would own the help window and delete it along with itself.
        QVERIFY(!help()->parentWidget());
    }

    void whatsThisOnAModuleOpensItsOperatorsPage() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        const QPoint at = f.namePos("dly");
        QVERIFY(at.x() >= 0);
        // The point is measured in the viewport but the event goes to the view itself, so it is
        // mapped into the view's coordinates, with the global position alongside.
        QHelpEvent e(QEvent::WhatsThis, f.view()->viewport()->mapTo(f.view(), at),
                     f.view()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(f.view(), &e);
        QVERIFY(e.isAccepted());
        QCOMPARE(help()->Browser()->documentTitle(), QStringLiteral("DELAY"));
        QVERIFY(shownText().contains(QStringLiteral("maxtime")));
    }

    void dialogControlsAnswerWhatsThis() {
        QVERIFY(f.launch({}));
        std::vector<std::unique_ptr<QDialog>> dialogs;
        dialogs.push_back(std::make_unique<OpDialog>(f.frame()->Database()));
        dialogs.push_back(std::make_unique<PageSetupDialog>(PageSetup{}, nullptr));
        dialogs.push_back(
            std::make_unique<SaveToLibraryDialog>(std::vector<std::string>{"delays"}, nullptr));
        dialogs.push_back(std::make_unique<UserSetupDialog>());
        for (const auto& d : dialogs) {
            int controls = 0;
            for (QWidget* w : d->findChildren<QWidget*>()) {
                // Push buttons are left out, while check boxes, radio buttons and tool buttons
                // count. A spin box therefore counts once: its inner line edit passes this test
                // but is skipped by the parent check below.
                const bool control =
                    qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                    qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
                    qobject_cast<QPlainTextEdit*>(w) ||
                    (qobject_cast<QAbstractButton*>(w) && !w->inherits("QPushButton"));
                // A box inside a spin box or a combo box answers with its owner.
                if (!control || w->parentWidget()->inherits("QComboBox") ||
                    w->parentWidget()->inherits("QAbstractSpinBox"))
                    continue;
                ++controls;
                QVERIFY2(!w->whatsThis().isEmpty(),
                         qPrintable(d->objectName() + QStringLiteral(": ") + w->objectName()));
            }
            // Without this, a dialog in which no control was found would pass unchecked.
            QVERIFY2(controls > 0, qPrintable(d->objectName()));
        }
    }

    void everyOperatorOfTheDatabaseHasAPage() {
        QVERIFY(f.launch({}));
        f.frame()->RouteCommand(cmd::kFileClose);
        // The next command is meant to run with no program open, so this confirms that the close
        // took effect.
        QVERIFY(!f.view());
        f.frame()->RouteCommand(cmd::kOnModules);  // no program: the module list
        QCOMPARE(help()->Tabs()->currentIndex(), 3);
        const NdrDbase& db = f.frame()->Database();
        QCOMPARE(help()->ModuleList()->count(), int(db.OperatorCount()));
        for (const auto& op : db.Operators()) {
            help()->ShowOperator(op->Name());
            // One browser serves the whole loop, so a name that left the previous operator's page
            // standing would show the wrong title here.
            QCOMPARE(help()->Browser()->documentTitle(), QString::fromStdString(op->Name()));
        }
    }
};

QTEST_MAIN(HelpTest)
#include "help_test.moc"
