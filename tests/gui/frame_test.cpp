// Start-up, the main frame, its menus and window commands, driven
// through the real application offscreen: the window sizes after a
// command-line start, the commands with no window, the exact caption, a
// new window inside the area.
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMultiHash>
#include <QPointer>
#include <QScrollBar>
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
// The "&" that marks each title's access key is kept, so the expected lists in the tests have to
// be written with it.
QStringList menuTitles(QMenuBar* bar) {
    QStringList out;
    for (QAction* a : bar->actions()) out << a->text();
    return out;
}
// Separators and hidden actions are passed over, so a command that was hidden reads the same as
// one that was removed. An action with no data shows up as 0, because an invalid QVariant converts
// to 0.
QList<int> ids(QMenu* m) {
    QList<int> out;
    for (QAction* a : m->actions())
        if (!a->isSeparator() && a->isVisible()) out << a->data().toInt();
    return out;
}
}  // namespace

// QTest runs each private slot as a test on one FrameTest object, so f is shared by all of them:
// every test begins with f.start and cleanup() ends it. Most go on with f.launch, and the tests
// about start-up sizes, disabled commands and the plain caption use startPlain instead. Commands
// then go in through RouteCommand, a trigger or a key press, and the results are read from the
// documents, the windows, the settings and the boxes the scripted user interface has kept.
class FrameTest : public QObject {
    Q_OBJECT
    GuiFixture f;

    // value(0) gives a null pointer when no window is open, where indexing an empty list would
    // assert, so callers check the result first.
    QMdiSubWindow* window() const { return f.frame()->MdiArea()->subWindowList().value(0); }
    // Starts as the command line does: no window maximized afterwards.
    bool startPlain(const QStringList& files) {
        // The scripted user interface has to be in place before InitInstance runs, since start-up
        // itself can raise a box, as it does for a file that does not open.
        f.scripted = std::make_unique<ScriptedUi>();
        f.app = std::make_unique<CMorvelinApp>(false);
        if (!f.app->InitInstance(files)) return false;
        // The documents named in files exist only once InitInstance has returned, so the switch to
        // the text view cannot come any earlier.
        if (f.asText)
            for (const auto& d : f.app->Documents()) f.showAsText(d.get());
        // The wait gives up with false after its time-out, so a frame that never appears fails the
        // caller's QVERIFY and does not hang the run.
        return QTest::qWaitForWindowExposed(f.frame());
    }
    // The action is used without a null check, so id must be a command the frame has an action
    // for.
    bool enabled(int id) const { return f.frame()->Action(id)->isEnabled(); }

private slots:
    // QTest calls this after every test and every data row, also when a QVERIFY has returned
    // early, so one failed test does not leave its application running for the next.
    void cleanup() { f.stop(); }

    void startsWithAnUntitledProgram() {
        f.start("untitled");
        QVERIFY(f.launch({}));
        QCOMPARE(f.app->Documents().size(), size_t(1));
        QCOMPARE(f.doc()->GetTitle(), std::string("UNTITLED.NDX"));
        // The title is the file name in capitals, while the path keeps its small letters.
        QCOMPARE(f.doc()->GetPathName(), std::string("untitled.ndx"));
        // After launch the caption puts the program's title in brackets. After startPlain, where
        // the window is not maximized, captionIsExactlyTheFramesOwn expects the title without
        // them.
        QCOMPARE(f.frame()->windowTitle(),
                 QStringLiteral("Morvelin Windows Application - [UNTITLED.NDX]"));
        // A new program that was never saved must not enter the recent file list.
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
        // Only the title is put in capitals; the recent file list keeps the path just as it was
        // given.
        QCOMPARE(f.app->RecentFiles(), QStringList{f.qpath("demo.ndr")});
    }

    void noDatabase() {
        f.start("nodbase", "[Filenames]\nModule Dbase=/nonexistent/ndrdbase.SBS\n");
        // A missing database does not make the start fail: launch still succeeds, and the result
        // is one warning, a bare frame and no document, not even an untitled one.
        QVERIFY(f.launch({}));
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        QCOMPARE(f.scripted->last().caption, std::string("No Module Database Loaded"));
        QCOMPARE(f.scripted->last().text,
                 std::string("Use MIDI/GETDBASE to download from the Vortan"));
        QCOMPARE(f.scripted->last().icon, BoxIcon::Warning);
        QVERIFY(f.app->Documents().empty());
        QCOMPARE(f.frame()->windowTitle(), QStringLiteral("Morvelin Windows Application"));
        // Open fails the same way.
        f.open(f.qpath("demo.ndr"));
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
        // Only the first five entries are compared, so commands further down this menu can change
        // without touching this test. The frame's own File menu below is compared whole.
        QCOMPARE(ids(f.frame()->FindMenu("file")).mid(0, 5),
                 (QList<int>{cmd::kFileNew, cmd::kFileOpen, cmd::kFileClose, cmd::kFileSave,
                             cmd::kFileSaveAs}));
        QVERIFY(f.frame()->Action(cmd::kZoomIn));
        // Closing the last program shows the frame's own set.
        f.frame()->RouteCommand(cmd::kFileClose);
        // Runs what the close left to the event loop, so that the documents and the menu bar are
        // read in their final state.
        QApplication::processEvents();
        QVERIFY(f.app->Documents().empty());
        QCOMPARE(menuTitles(bar),
                 (QStringList{"&File", "&View", "&Midi", "&Preferences", "&Help"}));
        // The menu is asked for as "FILE" here and as "file" above, so this also holds FindMenu to
        // ignoring case.
        QCOMPARE(ids(f.frame()->FindMenu("FILE")),
                 (QList<int>{cmd::kFileNew, cmd::kFileOpen, cmd::kFilePrintSetup, cmd::kFileMru1,
                             cmd::kAppExit}));
        QCOMPARE(f.frame()->windowTitle(), QStringLiteral("Morvelin Windows Application"));
    }

    void commsIsNamedAfterItsMenuSet() {
        f.start("comms");
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        // Finds the item by its command number, since its text is the very thing that differs
        // between the two menu sets. With no such item the empty string comes back and the
        // comparison fails.
        auto textOf = [this](const char* menu) {
            for (QAction* a : f.frame()->FindMenu(menu)->actions())
                if (a->data().toInt() == cmd::kCommsType) return a->text();
            return QString();
        };
        QCOMPARE(textOf("Preferences"), QStringLiteral("Comms"));
        // The program's "Comms" runs the same command.
        bool seen = false;
        // Set up before the action is triggered, because a modal dialog keeps trigger() from
        // returning until it is closed. reject() closes it, and seen proves that the handler ran
        // at all.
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
        // A title not yet on the bar makes a new menu, which has to land between Preferences and
        // Window and not at the end.
        QAction* a = f.frame()->AddProgramCommand(QStringLiteral("&Arrange"), cmd::kAlignTop,
                                                  QStringLiteral("Align top"));
        QCOMPARE(menuTitles(f.frame()->menuBar()),
                 (QStringList{"&File", "&Edit", "&SuperModule", "&View", "&Midi", "&Preferences",
                              "&Arrange", "&Window", "&Help"}));
        QCOMPARE(f.frame()->Action(cmd::kAlignTop), a);
        // The menu's title is "&Arrange", so the lookup has to work without the "&" as well as
        // without regard to case.
        QCOMPARE(ids(f.frame()->FindMenu("arrange")), QList<int>{cmd::kAlignTop});
        // No target handles it yet: shown, but disabled.
        f.frame()->UpdateCommandStates();
        QVERIFY(!a->isEnabled());
    }

    void programMenuIsPrunedOnTheFirstFocus_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("asText");
        QTest::addColumn<bool>("undoTree");
        // The two flags say which items must survive the pruning: neither by default, and each one
        // only when its setting is 1. The last row writes its section and key in small letters and
        // still expects the effect, so setting names must match whatever their case.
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
        // With no document open the bar shows the frame's own set, which has a View menu too.
        // Searching ProgramMenus makes sure the items go into the program's menu, the one that
        // gets pruned.
        QMenu* view = nullptr;
        for (QMenu* m : f.frame()->ProgramMenus())
            if (m->title() == QLatin1String("&View")) view = m;
        QVERIFY(view);
        // Items of later features, put there as their tasks will.
        view->addAction(QStringLiteral("as Text"))->setData(cmd::kViewAsText);
        view->addAction(QStringLiteral("Undo Tree"))->setData(cmd::kUndoTree);
        QVERIFY(f.open(f.qpath("demo.ndr")));
        f.view()->setFocus();
        // The focus arrives through the event loop, later on a busy machine.
        QTRY_VERIFY(f.view()->hasFocus());
        QApplication::processEvents();
        QCOMPARE(ids(view).contains(cmd::kViewAsText), asText);
        QCOMPARE(ids(view).contains(cmd::kUndoTree), undoTree);
        // Only once per run.
        view->addAction(QStringLiteral("Undo Tree"))->setData(cmd::kUndoTree);
        // The item just added is a fresh one, and the second window gives another view the focus.
        // If the pruning ran again the item would vanish in the "defaults" row, where the setting
        // is off.
        f.frame()->RouteCommand(cmd::kWindowNew);
        QApplication::processEvents();
        QVERIFY(ids(view).contains(cmd::kUndoTree));
    }

    void recentFileCleanUpAtStartUp() {
        f.start("recent");
        const std::string keep = f.path("demo.ndr");
        // Written after start and before launch, because the clean-up under test happens while the
        // application starts and reads this list.
        WriteFile(f.path("MORVELIN.INI"),
                  "[Drivers]\nCommName=2\n[Recent File List]\nFile1=/x/ SUPERMOD\nFile2=" + keep +
                      "\nFile3=/x/SUPERMOD.NDX\nFile4=/x/supermod.ndx\n");
        QVERIFY(f.launch({}));
        // The two entries with SUPERMOD in capitals are blanked in place, and the others keep
        // their numbers. File4 has the same name in small letters and stays, so the match depends
        // on case.
        QCOMPARE(ReadTextSetting("Recent File List", "File1", "?"), std::string());
        QCOMPARE(ReadTextSetting("Recent File List", "File2", "?"), keep);
        QCOMPARE(ReadTextSetting("Recent File List", "File3", "?"), std::string());
        QCOMPARE(ReadTextSetting("Recent File List", "File4", "?"), std::string("/x/supermod.ndx"));
        // In memory the gaps are closed: File2 and File4 become the first and second entries. The
        // file still has them under their old numbers until ExitInstance writes the list out as
        // File1 and File2.
        QCOMPARE(f.app->RecentFiles(),
                 (QStringList{QString::fromStdString(keep), QStringLiteral("/x/supermod.ndx")}));
        // The list is written at exit in its new order.
        f.open(f.qpath("demo.ndr"));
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
        // Read only after the frame is closed and the application destroyed, when the new value
        // must have reached the file. The default of -1 tells a missing key from a stored 0.
        QCOMPARE(ReadIntSetting("Mode", "SampleMode", -1), 0);
    }

    void ctrlWClosesTheProgramAsFileCloseDoes() {
        f.start("ctrlw");
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        f.frame()->show();
        // Qt gives a shortcut only to the active window, so a key sent before the frame is active
        // would do nothing and the test would fail by chance.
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
        // No parent is passed and nothing here deletes the dialog, so its end has to come from the
        // application's exit. The QPointer turns null when that happens, which is what the check
        // after the run looks at.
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
        // The zero timer fires only once run.exec() is turning, so the exit arrives inside the
        // loop. Pressed earlier, the key could end the run before the loop began, and exit() on a
        // loop that is not running has no effect.
        QTimer::singleShot(0, f.frame(),
                           [&] { QTest::keyClick(f.frame(), Qt::Key_Q, Qt::ControlModifier); });
        // If runEnded never comes, the loop stops after five seconds with 7, and the comparison
        // with 0 fails where the test would otherwise hang.
        QTimer::singleShot(5000, &run, [&] { run.exit(7); });
        QCOMPARE(run.exec(), 0);
        QApplication::processEvents();
        QVERIFY(!f.frame()->isVisible());
        QVERIFY(controller.isNull());
        QVERIFY(data.isNull());
        // Looks at every top-level widget of the process, not just the three opened above, so a
        // forgotten box or popup fails as well, and the message gives its object name.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        QCOMPARE(ParseControllers(ReadTextSetting("Midi", kControllersKey, "")).size(), size_t(1));
    }

    // Two actions with one key that are live together make the key do
    // nothing at all (an ambiguous shortcut).
    void noKeyBelongsToTwoActionsOfOneWindow() {
        f.start("keys");
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        // With two windows open, an action made once per window with a frame-wide key would turn
        // up twice and be caught.
        f.frame()->RouteCommand(cmd::kWindowNew);
        QApplication::processEvents();
        QMultiHash<QKeySequence, QAction*> owners;
        for (QAction* a : f.frame()->findChildren<QAction*>())
            for (const QKeySequence& k : a->shortcuts()) owners.insert(k, a);
        for (const QKeySequence& k : owners.uniqueKeys()) {
            QStringList names;
            // A widget shortcut works only while its own widget has the focus, so it is not
            // counted as a rival. For a key with one window-wide action and one widget action,
            // names holds one entry and the check passes.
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
        // The sizes differ by 20 so that a swap between the windows would show. In an area of 900
        // by 700 they are 450 by 350 and 470 by 370, which leaves room to stagger both without
        // cutting them.
        const QSize a = area / 2, b = area / 2 + QSize(20, 20);
        // Both windows are taken out of the maximized state first, so that the sizes set next are
        // their normal ones.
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
            // QRect::right() is x + width - 1, so a window that just touches the edge of an area
            // 900 wide has 899 here and passes, while one pixel more fails. bottom() works the
            // same way.
            QVERIFY(w->geometry().right() < area.width());
            QVERIFY(w->geometry().bottom() < area.height());
        }
        QVERIFY(!windows[0]->isMaximized());
        // A maximized window has no size worth keeping, so only bounds are set: in an area 900
        // wide it must come out wider than 450 and narrower than 900.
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
        // Taken after the cascade and right before the command, so only kNextPane can account for
        // a different active window.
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
        // With a single window left the ":1" goes from the title, and the "*" stands for the
        // modified flag set above.
        QCOMPARE(f.frame()->MdiArea()->subWindowList().front()->windowTitle(),
                 QStringLiteral("DEMO.NDR*"));
    }

    void droppedFilesOpen() {
        f.start("drop");
        WriteFile(f.path("second.ndr"), kDemoProgram);
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        // The events only point to this object and do not copy it, so it has to outlive all the
        // sends below.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(f.qpath("second.ndr"))});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(f.frame(), &enter);
        // Qt creates drag events as ignored, so an accepted one means the frame itself took it.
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
        // The timer is set before the command because the dialog holds RouteCommand until it is
        // closed. The lambda then runs inside the dialog's own loop, where accept() lets the
        // command return.
        QTimer::singleShot(0, [&] {
            auto* dlg = f.frame()->findChild<QDialog*>(QStringLiteral("100"));
            seen = dlg && dlg->isVisible();
            if (dlg) dlg->accept();
        });
        f.frame()->RouteCommand(cmd::kAppAbout);
        QVERIFY(seen);
    }

    void commandLineStartSizesTheWindow() {
        // In the text view from the start: the window is sized for its lines.
        f.start(QTest::currentTestFunction(), "[Mode]\nTextOnly=1\n");
        QVERIFY(startPlain({f.qpath("demo.ndr")}));
        // The frame takes a comfortable share of the screen.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Both sides are whole pixels: on a screen 1000 by 800 the frame must be at least 750 wide
        // and 600 high.
        QVERIFY(f.frame()->width() >= screen.width() * 3 / 4);
        QVERIFY(f.frame()->height() >= screen.height() * 3 / 4);
        QVERIFY(f.frame()->width() <= screen.width());
        QMdiSubWindow* w = window();
        QVERIFY(w);
        QVERIFY(!w->isMaximized());
        const QSize area = f.frame()->MdiArea()->viewport()->size();
        // Three quarters of the area at least, as a window opened later.
        QVERIFY(w->width() >= area.width() * 3 / 4);
        QVERIFY(w->height() >= area.height() * 3 / 4);
        // The window may be wider than the area only when the area is under 480: an area of 400
        // allows up to 480, one of 900 allows no more than 900.
        QVERIFY(w->width() <= std::max(480, area.width()));
        // Where the area has room, the longest line shows without
        // sideways scrolling.
        QApplication::processEvents();
        const int needed = f.view()->Geometry().ExtentX();
        // Full display is demanded only with more than 40 pixels to spare. In an area of 900 a
        // line of 850 gives 890 and must fit with nothing to scroll, while a line of 870 gives 910
        // and the window must be exactly 900 wide.
        if (needed + 40 < area.width()) {
            QVERIFY2(f.view()->viewport()->width() >= needed,
                     qPrintable(
                         QStringLiteral("%1 < %2").arg(f.view()->viewport()->width()).arg(needed)));
            QCOMPARE(f.view()->horizontalScrollBar()->maximum(), 0);
        } else {
            // Longer than the area: as wide as the area allows.
            QCOMPARE(w->width(), area.width());
        }
    }

    void noWindowDisablesTheDocumentCommands() {
        f.start(QTest::currentTestFunction());
        // The same commands are checked twice, after a start that opened nothing and after the
        // last window closes. Within this test the array hides the ids() helper above.
        const int ids[] = {cmd::kFileSave, cmd::kEditCut, cmd::kEditCopy, cmd::kEditPaste,
                           cmd::kZoomIn,   cmd::kZoomOut, cmd::kEditUndo, cmd::kEditRedo};
        // A file that does not open: no window at all.
        QVERIFY(startPlain({f.qpath("missing.ndr")}));
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        QCOMPARE(f.scripted->last().caption, std::string("Cannot open file"));
        QCOMPARE(f.scripted->last().text, f.path("missing.ndr"));
        QCOMPARE(f.scripted->last().detail, std::string("No such file or directory"));
        QVERIFY(f.app->Documents().empty());
        for (int id : ids) QVERIFY2(!enabled(id), qPrintable(QString::number(id)));
        QVERIFY(enabled(cmd::kFileOpen));
        // A text file that does not open says why too.
        QVERIFY(!f.app->OpenTextFile(f.qpath("missing.txt")));
        QCOMPARE(f.scripted->boxes.size(), size_t(2));
        QCOMPARE(f.scripted->last().caption, std::string("Cannot open file"));
        QVERIFY(!f.scripted->last().detail.empty());
        // And look it: a disabled picture of their own, whatever the theme.
        for (int id : {cmd::kEditCut, cmd::kEditCopy, cmd::kEditPaste}) {
            const QIcon icon = f.frame()->Action(id)->icon();
            QVERIFY(icon.pixmap(20, QIcon::Disabled).toImage() !=
                    icon.pixmap(20, QIcon::Normal).toImage());
        }
        // The last window closed.
        QVERIFY(f.open(f.qpath("demo.ndr")));
        QApplication::processEvents();
        // The states are refreshed by hand before they are read. After the close below there is no
        // such call, so the command and its events must disable the actions themselves.
        f.frame()->UpdateCommandStates();
        // Shows that opening a program does enable a command, so the second round of checks cannot
        // pass on states left over from the first.
        QVERIFY(enabled(cmd::kZoomIn));
        f.frame()->RouteCommand(cmd::kFileClose);
        QApplication::processEvents();
        QVERIFY(f.app->Documents().empty());
        for (int id : ids) QVERIFY2(!enabled(id), qPrintable(QString::number(id)));
    }

    void captionIsExactlyTheFramesOwn() {
        f.start(QTest::currentTestFunction());
        CMorvelinApp::SetApplicationNames();
        QVERIFY(startPlain({f.qpath("demo.ndr")}));
        QCOMPARE(f.frame()->windowTitle(),
                 QStringLiteral("Morvelin Windows Application - DEMO.NDR"));
        // No display name is set, so the platform appends none: the
        // display name follows the application name.
        const QString name = QCoreApplication::applicationName();
        // Qt falls back to the application name only while no display name is set. If one were
        // set, it would come back here in place of "probe".
        QCoreApplication::setApplicationName(QStringLiteral("probe"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
        // The name belongs to the whole process, so it is put back for the tests that follow.
        QCoreApplication::setApplicationName(name);
    }

    // A second window of the program opens inside the window area, not
    // reaching past its right edge.
    void newWindowStaysInsideTheArea() {
        f.start(QTest::currentTestFunction());
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        QVERIFY(f.view());
        // The frame and the first window are both brought to normal size, because a new window
        // beside a maximized one would not show where it is placed by itself.
        f.frame()->showNormal();
        f.frame()->resize(1000, 700);
        QMdiSubWindow* first = f.frame()->MdiArea()->activeSubWindow();
        QVERIFY(first);
        first->showNormal();
        first->setGeometry(0, 0, 460, 300);
        QApplication::processEvents();
        f.frame()->RouteCommand(cmd::kWindowNew);
        QApplication::processEvents();
        const QList<QMdiSubWindow*> windows = f.frame()->MdiArea()->subWindowList();
        QCOMPARE(windows.size(), qsizetype(2));
        QMdiSubWindow* second = f.frame()->MdiArea()->activeSubWindow();
        QVERIFY(second && second != first);
        // The viewport's rect starts at 0,0 and a subwindow's geometry is measured from the same
        // corner, so the two can be compared directly.
        const QRect area = f.frame()->MdiArea()->viewport()->rect();
        QVERIFY2(area.contains(second->geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                .arg(second->x())
                                .arg(second->y())
                                .arg(second->width())
                                .arg(second->height())
                                .arg(area.width())
                                .arg(area.height())));
        // The new window must also take the keyboard focus, not just come to the front. The cast
        // gives both sides the one type QCOMPARE needs.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.view()));
    }
};

// Supplies main() with a QApplication, which widgets need, and runs the slots in the order they
// are declared. The moc include below is required because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_MAIN(FrameTest)
#include "frame_test.moc"
