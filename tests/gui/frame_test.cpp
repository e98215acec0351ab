// Start-up, the main frame, its menus and window commands, driven
// through the real application offscreen.
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMultiHash>
#include <QPointer>
#include <QTimer>

#include "core/commands/commands.h"
#include "core/device/midi_controller.h"
#include "gui/comms/midi_controller_dialog.h"
#include "gui/comms/text_dialog.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/when_modal.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {
QStringList menuTitles(QMenuBar* bar) {
    QStringList out;
    for (QAction* a : bar->actions()) out << a->text();
    return out;
}
QList<int> ids(QMenu* m) {
    QList<int> out;
    for (QAction* a : m->actions())
        if (!a->isSeparator() && a->isVisible()) out << a->data().toInt();
    return out;
}
}  // namespace

class FrameTest : public QObject {
    Q_OBJECT
    GuiFixture f;

private slots:
    void cleanup() { f.stop(); }

    void startsWithAnUntitledProgram() {
        f.start("untitled");
        QVERIFY(f.launch({}));
        QCOMPARE(f.app->Documents().size(), size_t(1));
        QCOMPARE(f.doc()->GetTitle(), std::string("UNTITLED.NDX"));
        QCOMPARE(f.doc()->GetPathName(), std::string("untitled.ndx"));
        QCOMPARE(f.frame()->windowTitle(),
                 QStringLiteral("Morvelin Windows Application - [UNTITLED.NDX]"));
        QVERIFY(f.app->RecentFiles().isEmpty());
        // The empty program: head and tail, titled "Empty".
        QCOMPARE(f.doc()->Program()->Count(), size_t(2));
        QCOMPARE(f.doc()->Program()->Title(), std::string("Empty"));
        QVERIFY(f.scripted->boxes.empty());
    }

    void opensTheFileNamedOnTheCommandLine() {
        f.start("cmdline");
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        QCOMPARE(f.app->Documents().size(), size_t(1));
        QCOMPARE(f.doc()->GetTitle(), std::string("DEMO.NDR"));
        QCOMPARE(f.app->RecentFiles(), QStringList{f.qpath("demo.ndr")});
    }

    void noDatabase() {
        f.start("nodbase", "[Filenames]\nModule Dbase=/nonexistent/ndrdbase.SBS\n");
        QVERIFY(f.launch({}));
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        QCOMPARE(f.scripted->last().caption, std::string("No Module Database Loaded"));
        QCOMPARE(f.scripted->last().text,
                 std::string("Use MIDI/GETDBASE to download from the Vortan"));
        QCOMPARE(f.scripted->last().icon, BoxIcon::Warning);
        QVERIFY(f.app->Documents().empty());
        QCOMPARE(f.frame()->windowTitle(), QStringLiteral("Morvelin Windows Application"));
        // Open fails the same way.
        f.app->OpenDocumentFile(f.qpath("demo.ndr"));
        QCOMPARE(f.scripted->boxes.size(), size_t(2));
        QVERIFY(f.app->Documents().empty());
    }

    void menuSets() {
        f.start("menus");
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        QMenuBar* bar = f.frame()->menuBar();
        // Menus whose commands are not built (Midi, Preferences) are left out.
        QCOMPARE(menuTitles(bar), (QStringList{"&File", "&Edit", "&SuperModule", "&View", "&Midi",
                                               "&Preferences", "&Window", "&Help"}));
        QCOMPARE(ids(f.frame()->FindMenu("file")).mid(0, 5),
                 (QList<int>{cmd::kFileNew, cmd::kFileOpen, cmd::kFileClose, cmd::kFileSave,
                             cmd::kFileSaveAs}));
        QVERIFY(f.frame()->Action(cmd::kZoomIn));
        // Closing the last program shows the frame's own set.
        f.frame()->RouteCommand(cmd::kFileClose);
        QApplication::processEvents();
        QVERIFY(f.app->Documents().empty());
        QCOMPARE(menuTitles(bar),
                 (QStringList{"&File", "&View", "&Midi", "&Preferences", "&Help"}));
        QCOMPARE(ids(f.frame()->FindMenu("FILE")),
                 (QList<int>{cmd::kFileNew, cmd::kFileOpen, cmd::kFilePrintSetup, cmd::kFileMru1,
                             cmd::kAppExit}));
        QCOMPARE(f.frame()->windowTitle(), QStringLiteral("Morvelin Windows Application"));
    }

    void commsIsNamedAfterItsMenuSet() {
        f.start("comms");
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        auto textOf = [this](const char* menu) {
            for (QAction* a : f.frame()->FindMenu(menu)->actions())
                if (a->data().toInt() == cmd::kCommsType) return a->text();
            return QString();
        };
        QCOMPARE(textOf("Preferences"), QStringLiteral("Comms"));
        // The program's "Comms" runs the same command.
        bool seen = false;
        whenModal<QDialog>(seen, [](QDialog* d) {
            QCOMPARE(d->objectName(), QStringLiteral("CommsTypeDialog"));
            d->reject();
        });
        for (QAction* a : f.frame()->FindMenu("Preferences")->actions())
            if (a->data().toInt() == cmd::kCommsType) a->trigger();
        QVERIFY(seen);
        f.frame()->RouteCommand(cmd::kFileClose);
        QApplication::processEvents();
        QCOMPARE(textOf("Preferences"), QStringLiteral("Comms Type"));
    }

    void commandsBuiltLaterJoinTheProgramMenus() {
        f.start("addcmd");
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        QAction* a = f.frame()->AddProgramCommand(QStringLiteral("&Arrange"), cmd::kAlignTop,
                                                  QStringLiteral("Align top"));
        QCOMPARE(menuTitles(f.frame()->menuBar()),
                 (QStringList{"&File", "&Edit", "&SuperModule", "&View", "&Midi", "&Preferences",
                              "&Arrange", "&Window", "&Help"}));
        QCOMPARE(f.frame()->Action(cmd::kAlignTop), a);
        QCOMPARE(ids(f.frame()->FindMenu("arrange")), QList<int>{cmd::kAlignTop});
        // No target handles it yet: shown, but disabled.
        f.frame()->UpdateCommandStates();
        QVERIFY(!a->isEnabled());
    }

    void programMenuIsPrunedOnTheFirstFocus_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("asText");
        QTest::addColumn<bool>("undoTree");
        QTest::newRow("defaults") << QString() << false << false;
        QTest::newRow("both on") << "[Mode]\nViewText=1\nShowUndoTree=1\n" << true << true;
        QTest::newRow("undo tree") << "[mode]\nshowundotree=1\n" << false << true;
    }
    void programMenuIsPrunedOnTheFirstFocus() {
        QFETCH(QString, settings);
        QFETCH(bool, asText);
        QFETCH(bool, undoTree);
        f.start("prune", settings.toStdString());
        // Start without a program window (the file is missing), so no view
        // has had the focus yet.
        QVERIFY(f.launch({f.qpath("missing.ndr")}));
        QCOMPARE(f.scripted->last().caption, std::string("Cannot open file"));
        QMenu* view = nullptr;
        for (QMenu* m : f.frame()->ProgramMenus())
            if (m->title() == QLatin1String("&View")) view = m;
        QVERIFY(view);
        // Items of later features, put there as their tasks will.
        view->addAction(QStringLiteral("as Text"))->setData(cmd::kViewAsText);
        view->addAction(QStringLiteral("Undo Tree"))->setData(cmd::kUndoTree);
        QVERIFY(f.app->OpenDocumentFile(f.qpath("demo.ndr")));
        f.view()->setFocus();
        // The focus arrives through the event loop, later on a busy machine.
        QTRY_VERIFY(f.view()->hasFocus());
        QApplication::processEvents();
        QCOMPARE(ids(view).contains(cmd::kViewAsText), asText);
        QCOMPARE(ids(view).contains(cmd::kUndoTree), undoTree);
        // Only once per run.
        view->addAction(QStringLiteral("Undo Tree"))->setData(cmd::kUndoTree);
        f.frame()->RouteCommand(cmd::kWindowNew);
        QApplication::processEvents();
        QVERIFY(ids(view).contains(cmd::kUndoTree));
    }

    void recentFileCleanUpAtStartUp() {
        f.start("recent");
        const std::string keep = f.path("demo.ndr");
        WriteFile(f.path("MORVELIN.INI"),
                  "[Drivers]\nCommName=2\n[Recent File List]\nFile1=/x/ SUPERMOD\nFile2=" + keep +
                      "\nFile3=/x/SUPERMOD.NDX\nFile4=/x/supermod.ndx\n");
        QVERIFY(f.launch({}));
        QCOMPARE(ReadTextSetting("Recent File List", "File1", "?"), std::string());
        QCOMPARE(ReadTextSetting("Recent File List", "File2", "?"), keep);
        QCOMPARE(ReadTextSetting("Recent File List", "File3", "?"), std::string());
        QCOMPARE(ReadTextSetting("Recent File List", "File4", "?"), std::string("/x/supermod.ndx"));
        QCOMPARE(f.app->RecentFiles(),
                 (QStringList{QString::fromStdString(keep), QStringLiteral("/x/supermod.ndx")}));
        // The list is written at exit in its new order.
        f.app->OpenDocumentFile(f.qpath("demo.ndr"));
        f.app->ExitInstance();
        QCOMPARE(ReadTextSetting("Recent File List", "File1", "?"), keep);
        QCOMPARE(ReadTextSetting("Recent File List", "File2", "?"), std::string("/x/supermod.ndx"));
    }

    void sampleModeReadAndWrittenBack() {
        f.start("sample", "[Mode]\nSampleMode=1\n");
        QVERIFY(f.launch({}));
        QCOMPARE(f.frame()->SampleMode(), 1);
        f.frame()->SetSampleMode(0);
        f.frame()->close();
        f.app.reset();
        QCOMPARE(ReadIntSetting("Mode", "SampleMode", -1), 0);
    }

    void ctrlWClosesTheProgramAsFileCloseDoes() {
        f.start("ctrlw");
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        f.frame()->show();
        QVERIFY(QTest::qWaitForWindowActive(f.frame()));
        f.view()->setFocus();
        QVERIFY(f.frame()
                    ->Action(cmd::kFileClose)
                    ->shortcuts()
                    .contains(QKeySequence(QStringLiteral("Ctrl+W"))));
        QTest::keyClick(f.view(), Qt::Key_W, Qt::ControlModifier);
        QApplication::processEvents();
        QVERIFY(f.app->Documents().empty());
        QVERIFY(f.frame()->MdiArea()->subWindowList().isEmpty());
    }

    // Ctrl+Q with the MIDI Monitor, a controller window and a MIDI Data
    // window open ends the run: every window closes, the controller
    // window is kept for the next start and sends no more, and the event
    // loop ends (main() ends it on runEnded; here a loop of the test's
    // own stands for it).
    void exitWithToolWindowsOpenEndsTheRun() {
        f.start("exit");
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        f.frame()->RouteCommand(cmd::kMidiMonitor);
        f.frame()->RouteCommand(cmd::kAddController);
        QPointer<QWidget> data = new TextDialog(QStringLiteral("from the Vortan"));
        data->show();
        QPointer<MidiControllerDialog> controller = f.frame()->findChild<MidiControllerDialog*>();
        QVERIFY(controller && controller->isVisible());
        QWidget* monitor = f.frame()->findChild<QWidget*>(QStringLiteral("MidiMonitor"));
        QVERIFY(monitor && monitor->isVisible());
        f.frame()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.frame()));
        QVERIFY(f.frame()
                    ->Action(cmd::kAppExit)
                    ->shortcuts()
                    .contains(QKeySequence(QStringLiteral("Ctrl+Q"))));
        QEventLoop run;
        connect(f.app.get(), &CMorvelinApp::runEnded, &run, [&] { run.exit(0); });
        QTimer::singleShot(0, f.frame(),
                           [&] { QTest::keyClick(f.frame(), Qt::Key_Q, Qt::ControlModifier); });
        QTimer::singleShot(5000, &run, [&] { run.exit(7); });
        QCOMPARE(run.exec(), 0);
        QApplication::processEvents();
        QVERIFY(!f.frame()->isVisible());
        QVERIFY(controller.isNull());
        QVERIFY(data.isNull());
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        QCOMPARE(ParseControllers(ReadTextSetting("Midi", kControllersKey, "")).size(), size_t(1));
    }

    // Two actions with one key that are live together make the key do
    // nothing at all (an ambiguous shortcut).
    void noKeyBelongsToTwoActionsOfOneWindow() {
        f.start("keys");
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        f.frame()->RouteCommand(cmd::kWindowNew);
        QApplication::processEvents();
        QMultiHash<QKeySequence, QAction*> owners;
        for (QAction* a : f.frame()->findChildren<QAction*>())
            for (const QKeySequence& k : a->shortcuts()) owners.insert(k, a);
        for (const QKeySequence& k : owners.uniqueKeys()) {
            QStringList names;
            for (QAction* a : owners.values(k))
                if (a->shortcutContext() != Qt::WidgetShortcut) names << a->text();
            QVERIFY2(names.size() <= 1, qPrintable(k.toString() + ": " + names.join(", ")));
        }
    }

    void cascadeStaggersTheWindowsAndKeepsTheirSizes() {
        f.start("cascade");
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        f.frame()->RouteCommand(cmd::kWindowNew);
        QApplication::processEvents();
        const QList<QMdiSubWindow*> windows = f.frame()->MdiArea()->subWindowList();
        QCOMPARE(windows.size(), qsizetype(2));
        f.frame()->resize(1000, 800);
        QApplication::processEvents();
        const QSize area = f.frame()->MdiArea()->viewport()->size();
        const QSize a = area / 2, b = area / 2 + QSize(20, 20);
        for (QMdiSubWindow* w : windows) w->showNormal();
        windows[0]->resize(a);
        windows[1]->resize(b);
        f.frame()->RouteCommand(cmd::kWindowCascade);
        QApplication::processEvents();
        QCOMPARE(windows[0]->size(), a);
        QCOMPARE(windows[1]->size(), b);
        QVERIFY(windows[0]->pos() != windows[1]->pos());
        // A window larger than the room left from its new place ends at
        // the area's edge; a maximized one comes back smaller than the area.
        windows[1]->resize(area.width() * 2, area.height() * 2);
        windows[0]->showMaximized();
        f.frame()->RouteCommand(cmd::kWindowCascade);
        QApplication::processEvents();
        for (QMdiSubWindow* w : windows) {
            QVERIFY(w->geometry().right() < area.width());
            QVERIFY(w->geometry().bottom() < area.height());
        }
        QVERIFY(!windows[0]->isMaximized());
        QVERIFY(windows[0]->width() < area.width() && windows[0]->width() > area.width() / 2);
    }

    void windowCommands() {
        f.start("windows");
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        CMorvelinDoc* doc = f.doc();
        f.frame()->RouteCommand(cmd::kWindowNew);
        QApplication::processEvents();
        QCOMPARE(doc->Views().size(), qsizetype(2));
        QList<QMdiSubWindow*> windows = f.frame()->MdiArea()->subWindowList();
        QCOMPARE(windows.size(), qsizetype(2));
        QCOMPARE(windows[0]->windowTitle(), QStringLiteral("DEMO.NDR:1"));
        QCOMPARE(windows[1]->windowTitle(), QStringLiteral("DEMO.NDR:2"));
        f.frame()->RouteCommand(cmd::kWindowCascade);
        QMdiSubWindow* before = f.frame()->MdiArea()->activeSubWindow();
        f.frame()->RouteCommand(cmd::kNextPane);
        QVERIFY(f.frame()->MdiArea()->activeSubWindow() != before);
        f.frame()->RouteCommand(cmd::kWindowTileHorz);
        // Closing one of two windows asks nothing and keeps the document.
        doc->SetModifiedFlag(true);
        windows[1]->close();
        QApplication::processEvents();
        QVERIFY(f.scripted->boxes.empty());
        QCOMPARE(f.app->Documents().size(), size_t(1));
        QCOMPARE(f.frame()->MdiArea()->subWindowList().front()->windowTitle(),
                 QStringLiteral("DEMO.NDR*"));
    }

    void droppedFilesOpen() {
        f.start("drop");
        WriteFile(f.path("second.ndr"), kDemoProgram);
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(f.qpath("second.ndr"))});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(f.frame(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.frame(), &drop);
        QCOMPARE(f.app->Documents().size(), size_t(2));
        QCOMPARE(f.doc()->GetTitle(), std::string("SECOND.NDR"));
        // The same file again brings its window forward.
        QApplication::sendEvent(f.frame(), &drop);
        QCOMPARE(f.app->Documents().size(), size_t(2));
    }

    void aboutDialog() {
        f.start("about");
        QVERIFY(f.launch({}));
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = f.frame()->findChild<QDialog*>(QStringLiteral("100"));
            seen = dlg && dlg->isVisible();
            if (dlg) dlg->accept();
        });
        f.frame()->RouteCommand(cmd::kAppAbout);
        QVERIFY(seen);
    }
};

QTEST_MAIN(FrameTest)
#include "frame_test.moc"
