// The program document through the real application: saving with the
// backup, the title and path marks, Save As, the save question on close
// (also with a typed value not yet confirmed), reopening, Undo and Redo
// in the window, the file-type names of the file dialog, the SuperModule
// path and a program received as text, also into a changed document.
#include <sys/stat.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QStyle>

#include "core/commands/commands.h"
#include "core/recovery/recovery_store.h"
#include "core/settings/setting_names.h"
#include "gui/app/qt_ui.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/when_modal.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace fs = std::filesystem;

namespace {

enum class ClosePath { FileClose, CloseButton, Exit };

}  // namespace

Q_DECLARE_METATYPE(ClosePath)

class DocumentTest : public QObject {
    Q_OBJECT
    GuiFixture f;

    void modify() {
        // A change as the view makes it: the value, then the mark.
        ChangeText(*f.field("dly", "maxtime"), "1500");
        f.doc()->SetModifiedFlag(true);
    }
    QMdiSubWindow* window() const { return f.frame()->MdiArea()->subWindowList().value(0); }

    // Opens the in-place editor on a field and types, without Enter.
    void typeInto(const char* module, const char* field, const QString& text) {
        QTest::mouseDClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           f.fieldPos(module, field));
        QLineEdit* ed = f.view()->FieldEditor();
        QVERIFY(ed && ed->isVisible());
        ed->selectAll();
        QTest::keyClicks(ed, text);
    }
    void close(ClosePath path) {
        switch (path) {
        case ClosePath::FileClose: f.frame()->RouteCommand(cmd::kFileClose); break;
        case ClosePath::CloseButton: window()->close(); break;
        case ClosePath::Exit: f.frame()->RouteCommand(cmd::kAppExit); break;
        }
        QApplication::processEvents();
    }
    void closePaths() {
        QTest::addColumn<ClosePath>("path");
        QTest::newRow("File Close") << ClosePath::FileClose;
        QTest::newRow("window close button") << ClosePath::CloseButton;
        QTest::newRow("File Exit") << ClosePath::Exit;
    }
    bool enabled(int id) const { return f.frame()->Action(id)->isEnabled(); }

private slots:
    void init() { f.start(QTest::currentTestFunction()); }
    void cleanup() { f.stop(); }

    void saveMakesTheBackupAndWarnsForNdr() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        f.frame()->UpdateCommandStates();
        QVERIFY(!f.frame()->Action(cmd::kFileSave)->isEnabled());  // nothing to save yet
        const std::string original = ReadFile(f.path("demo.ndr"));
        WriteFile(f.path("demo.bak"), "an older backup");
        modify();
        QCOMPARE(f.doc()->GetTitle(), std::string("DEMO.NDR*"));
        QCOMPARE(f.doc()->GetPathName(), "~" + f.path("demo.ndr"));
        // A maximized child puts its title in brackets, otherwise the
        // caption names the document.
        QCOMPARE(f.frame()->windowTitle(),
                 QStringLiteral("Morvelin Windows Application - [DEMO.NDR*]"));
        window()->showNormal();
        QApplication::processEvents();
        QCOMPARE(f.frame()->windowTitle(),
                 QStringLiteral("Morvelin Windows Application - DEMO.NDR*"));
        QCOMPARE(window()->windowTitle(), QStringLiteral("DEMO.NDR*"));
        f.frame()->UpdateCommandStates();
        QVERIFY(f.frame()->Action(cmd::kFileSave)->isEnabled());

        f.frame()->RouteCommand(cmd::kFileSave);
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        QCOMPARE(f.scripted->last().caption, std::string("Saving Nodrel"));
        QVERIFY(f.scripted->last().captionBox);
        QCOMPARE(ReadFile(f.path("demo.bak")), original);
        QVERIFY(ReadFile(f.path("demo.ndr")).find(" 1500 ") != std::string::npos);
        QVERIFY(!f.doc()->IsModified());
        QCOMPARE(f.doc()->GetTitle(), std::string("DEMO.NDR"));
        QCOMPARE(f.doc()->GetPathName(), f.path("demo.ndr"));
        QCOMPARE(window()->windowTitle(), QStringLiteral("DEMO.NDR"));

        // Reopened, the program has the saved value.
        f.frame()->RouteCommand(cmd::kFileClose);
        QVERIFY(f.app->Documents().empty());
        QVERIFY(f.open(f.qpath("demo.ndr")));
        QCOMPARE(f.field("dly", "maxtime")->value(), std::string("1500"));
    }

    // Save asks before it replaces a file that changed on disk since it
    // was opened or last saved here (its bytes, or only its time); No
    // leaves that file as it is and the document modified.
    void saveAsksBeforeReplacingAFileChangedOnDisk() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        auto changedBoxes = [&] {
            int n = 0;
            for (const ShownBox& b : f.scripted->boxes) n += b.caption == "File changed on disk";
            return n;
        };
        modify();
        const std::string elsewhere = std::string(kDemoProgram) + " ; changed elsewhere\r\n";
        WriteFile(f.path("demo.ndr"), elsewhere);
        f.scripted->answer(BoxAnswer::No);
        f.frame()->RouteCommand(cmd::kFileSave);
        QCOMPARE(changedBoxes(), 1);
        QCOMPARE(ReadFile(f.path("demo.ndr")), elsewhere);
        QVERIFY(f.doc()->IsModified());
        f.scripted->answer(BoxAnswer::Yes);
        f.frame()->RouteCommand(cmd::kFileSave);
        QCOMPARE(changedBoxes(), 2);
        QVERIFY(ReadFile(f.path("demo.ndr")).find(" 1500 ") != std::string::npos);
        QVERIFY(!f.doc()->IsModified());

        // Saved here: the next save replaces it without a question.
        ChangeText(*f.field("dly", "maxtime"), "1600");
        f.doc()->SetModifiedFlag(true);
        f.frame()->RouteCommand(cmd::kFileSave);
        QCOMPARE(changedBoxes(), 2);
        QVERIFY(ReadFile(f.path("demo.ndr")).find(" 1600 ") != std::string::npos);

        // The same bytes with a newer time were written there too.
        ChangeText(*f.field("dly", "maxtime"), "1700");
        f.doc()->SetModifiedFlag(true);
        const fs::path p = f.path("demo.ndr");
        fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(5));
        f.scripted->answer(BoxAnswer::No);
        f.frame()->RouteCommand(cmd::kFileSave);
        QCOMPARE(changedBoxes(), 3);
        QVERIFY(ReadFile(f.path("demo.ndr")).find(" 1600 ") != std::string::npos);
    }

    // A file another running editor has open is said so on opening, and
    // offered read-only: Save then asks for another name; No opens nothing.
    void fileOpenInAnotherEditorOpensReadOnly() {
        QVERIFY(f.launch({}));
        RecoveryStore other(f.app->Recovery()->Folder());
        QVERIFY(other.Begin());
        QVERIFY(other.HoldOpenFile(f.path("demo.ndr")));
        f.scripted->answer(BoxAnswer::No);
        QVERIFY(!f.open(f.qpath("demo.ndr")));
        QCOMPARE(f.scripted->last().caption, std::string("File open in another editor"));
        QCOMPARE(f.app->Documents().size(), size_t(1));
        f.scripted->answer(BoxAnswer::Yes);
        CMorvelinDoc* doc = f.open(f.qpath("demo.ndr"));
        QVERIFY(doc && doc->IsReadOnly());
        QApplication::processEvents();
        QCOMPARE(f.doc(), doc);
        modify();
        f.scripted->saveAnswers.push_back(f.path("copy.ndx"));
        QVERIFY(doc->DoFileSave());
        QCOMPARE(f.scripted->offeredPaths.size(), size_t(1));
        QCOMPARE(ReadFile(f.path("demo.ndr")), std::string(kDemoProgram));
        QVERIFY(!doc->IsReadOnly());
        // The copy is this editor's now: the other one is told.
        QVERIFY(other.OpenElsewhere(f.path("copy.ndx")));
    }

    // A file that may not be written: the window says so in its caption,
    // from the open on and again when it comes to the front; Save says why
    // in a box, then the Save As dialog asks for another name (the real
    // box and dialog, answered as a user would).
    void readOnlyFileIsMarkedAndSaveSaysWhy() {
        ::chmod(f.path("demo.ndr").c_str(), 0444);
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        QCOMPARE(window()->windowTitle(), QStringLiteral("DEMO.NDR [read-only]"));
        QCOMPARE(f.frame()->windowTitle(),
                 QStringLiteral("Morvelin Windows Application - [DEMO.NDR [read-only]]"));
        modify();
        QCOMPARE(window()->windowTitle(), QStringLiteral("DEMO.NDR* [read-only]"));
        f.frame()->UpdateCommandStates();
        QVERIFY(enabled(cmd::kFileSave));

        QtUi qt;
        bool boxSeen = false, dialogSeen = false, dialogAfterBox = false;
        QString boxText, boxTitle;
        whenModal<QMessageBox>(boxSeen, [&](QMessageBox* box) {
            boxText = box->text();
            boxTitle = box->windowTitle();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        whenModal<QFileDialog>(dialogSeen, [&](QFileDialog* d) {
            dialogAfterBox = boxSeen;
            // Typed as a user would (the dialog offers the file's own name).
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(f.qpath("copy.ndx"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        f.frame()->RouteCommand(cmd::kFileSave);
        QVERIFY(boxSeen && dialogSeen && dialogAfterBox);
        QCOMPARE(boxTitle, QStringLiteral("Cannot write to file"));
        QCOMPARE(boxText, QStringLiteral("The program cannot be saved to \"%1\" because the "
                                         "file is read-only. Choose another name for it.")
                              .arg(f.qpath("demo.ndr")));
        QCOMPARE(ReadFile(f.path("demo.ndr")), std::string(kDemoProgram));
        QVERIFY(fs::exists(f.path("copy.ndx")));
        QVERIFY(!f.doc()->IsModified());
        QCOMPARE(window()->windowTitle(), QStringLiteral("COPY.NDX"));

        // Made read-only meanwhile (elsewhere), then writable again: the
        // caption follows when the window comes to the front.
        CMorvelinDoc* copy = f.doc();
        QMdiSubWindow* copyWindow = window();
        ::chmod(f.path("copy.ndx").c_str(), 0444);
        f.frame()->RouteCommand(cmd::kFileNew);
        QVERIFY(f.doc() != copy);
        for (bool readOnly : {true, false}) {
            f.frame()->MdiArea()->setActiveSubWindow(copyWindow);
            QApplication::processEvents();
            QCOMPARE(f.doc(), copy);
            QCOMPARE(copyWindow->windowTitle(), readOnly ? QStringLiteral("COPY.NDX [read-only]")
                                                         : QStringLiteral("COPY.NDX"));
            ::chmod(f.path("copy.ndx").c_str(), 0644);
            f.frame()->MdiArea()->activateNextSubWindow();
            QApplication::processEvents();
        }
        ::chmod(f.path("demo.ndr").c_str(), 0644);
    }

    // A double click on a document window's icon leaves it open, in its
    // title bar and, maximized, in the menu bar; a double click elsewhere
    // on the title bar still maximizes.
    void iconDoubleClickLeavesTheWindowOpen() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        QPointer<QMdiSubWindow> w = window();
        auto closeMenus = [] {
            QApplication::processEvents();
            while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        };
        QWidget* corner = f.frame()->menuBar()->cornerWidget(Qt::TopLeftCorner);
        QVERIFY(w->isMaximized() && corner && corner->isVisible());
        QTest::mouseMove(corner, corner->rect().center());
        QTest::mouseDClick(corner, Qt::LeftButton, Qt::NoModifier, corner->rect().center());
        QTest::mouseRelease(corner, Qt::LeftButton, Qt::NoModifier, corner->rect().center());
        closeMenus();
        QVERIFY(w && w->isVisible());

        w->showNormal();
        QApplication::processEvents();
        QVERIFY(!w->isMaximized());
        const int bar = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
        // As the window system delivers it: the press opens the window
        // menu, whose grab takes the second click, as a double click.
        const QPoint icon(bar / 2 + 2, bar / 2);
        QTest::mouseMove(w, icon);
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, icon);
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, icon);
        QWidget* menu = QApplication::activePopupWidget();
        QVERIFY(menu && menu == w->systemMenu());
        const QPoint inMenu = menu->mapFromGlobal(w->mapToGlobal(icon));
        QTest::mouseDClick(menu, Qt::LeftButton, Qt::NoModifier, inMenu);
        QTest::mouseRelease(menu, Qt::LeftButton, Qt::NoModifier, inMenu);
        closeMenus();
        QVERIFY(w && w->isVisible());
        // (The pointer comes first: the window learns what it is over.)
        QTest::mouseMove(w, QPoint(bar / 2 + 2, bar / 2));
        QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(bar / 2 + 2, bar / 2));
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(bar / 2 + 2, bar / 2));
        closeMenus();
        QVERIFY(w && w->isVisible());
        QCOMPARE(f.app->Documents().size(), size_t(1));
        QTest::mouseMove(w, QPoint(w->width() / 2, bar / 2));
        QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 2, bar / 2));
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 2, bar / 2));
        closeMenus();
        QVERIFY(w && w->isMaximized());
    }

    void newThenSaveAsExtendedForm() {
        QVERIFY(f.launch({}));
        QCOMPARE(f.doc()->GetTitle(), std::string("UNTITLED.NDX"));
        f.doc()->SetModifiedFlag(true);
        QCOMPARE(f.doc()->GetTitle(), std::string("UNTITLED.NDX*"));
        QCOMPARE(f.doc()->GetPathName(), std::string("~untitled.ndx"));
        // Save of a document without a file of its own asks for a name.
        f.scripted->saveAnswers.push_back(f.path("first.ndx"));
        f.frame()->RouteCommand(cmd::kFileSave);
        QVERIFY(f.scripted->saveAnswers.empty());
        QVERIFY(f.scripted->boxes.empty());  // no warning for the extended form
        QCOMPARE(f.doc()->GetTitle(), std::string("FIRST.NDX"));
        QCOMPARE(f.doc()->GetPathName(), f.path("first.ndx"));
        QVERIFY(!std::filesystem::exists(f.dir / "untitled.ndx"));
        const std::string stored = ReadFile(f.path("first.ndx"));
        QVERIFY(!stored.empty());
        QVERIFY(stored.find('\0') != std::string::npos);  // an archive, not text
        QCOMPARE(f.app->RecentFiles().value(0), f.qpath("first.ndx"));

        // Save As to another name; a cancelled dialog changes nothing.
        f.doc()->SetModifiedFlag(true);
        f.frame()->RouteCommand(cmd::kFileSaveAs);  // no answer: cancelled
        QCOMPARE(f.doc()->GetTitle(), std::string("FIRST.NDX*"));
        QCOMPARE(f.doc()->GetPathName(), "~" + f.path("first.ndx"));
        f.scripted->saveAnswers.push_back(f.path("second.ndx"));
        f.frame()->RouteCommand(cmd::kFileSaveAs);
        QCOMPARE(f.doc()->GetTitle(), std::string("SECOND.NDX"));
        QVERIFY(!f.doc()->IsModified());
        QCOMPARE(f.app->RecentFiles().mid(0, 2),
                 (QStringList{f.qpath("second.ndx"), f.qpath("first.ndx")}));
    }

    void saveQuestionOnClose() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        const std::string original = ReadFile(f.path("demo.ndr"));
        modify();
        // Cancel: the window stays.
        f.scripted->answer(BoxAnswer::Cancel);
        window()->close();
        QApplication::processEvents();
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        QCOMPARE(f.scripted->last().text, "Save Changes to " + f.path("demo.ndr") + "?");
        QCOMPARE(f.scripted->last().buttons, BoxButtons::YesNoCancel);
        QCOMPARE(f.app->Documents().size(), size_t(1));
        QCOMPARE(f.doc()->GetPathName(), "~" + f.path("demo.ndr"));
        // No: closed, the file untouched.
        f.scripted->answer(BoxAnswer::No);
        window()->close();
        QApplication::processEvents();
        QVERIFY(f.app->Documents().empty());
        QCOMPARE(ReadFile(f.path("demo.ndr")), original);
        // Yes: saved, then closed.
        QVERIFY(f.open(f.qpath("demo.ndr")));
        modify();
        f.scripted->clear();
        f.scripted->answer(BoxAnswer::Yes);
        window()->close();
        QApplication::processEvents();
        QVERIFY(f.app->Documents().empty());
        QVERIFY(ReadFile(f.path("demo.ndr")).find(" 1500 ") != std::string::npos);
        // Exit asks too: Cancel keeps the frame.
        QVERIFY(f.open(f.qpath("demo.ndr")));
        modify();
        f.scripted->answer(BoxAnswer::Cancel);
        QVERIFY(!f.frame()->close());
        QCOMPARE(f.app->Documents().size(), size_t(1));
    }

    void reopeningAModifiedFileGivesASecondWindow() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        QVERIFY(f.open(f.qpath("demo.ndr")));
        QCOMPARE(f.app->Documents().size(), size_t(1));  // unmodified: the same one
        modify();
        QVERIFY(f.open(f.qpath("demo.ndr")));
        QCOMPARE(f.app->Documents().size(), size_t(2));
        QCOMPARE(f.field("dly", "maxtime")->value(), std::string("1000"));  // as on disk
    }

    void unwritableTargetIsNotWritten() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        modify();
        // A name the file system cannot write as a file (a folder; a
        // read-only file is refused the same way, but root may write it).
        std::filesystem::create_directories(f.dir / "taken.ndx");
        f.scripted->saveAnswers.push_back(f.path("taken.ndx"));
        f.frame()->RouteCommand(cmd::kFileSaveAs);
        QCOMPARE(f.scripted->last().caption, std::string("Cannot write to file"));
        QCOMPARE(f.scripted->last().text, f.path("taken.ndx"));
        QCOMPARE(f.scripted->last().icon, BoxIcon::Warning);
        QVERIFY(f.doc()->IsModified());
        QCOMPARE(f.doc()->GetTitle(), std::string("DEMO.NDR*"));
        QCOMPARE(f.doc()->GetPathName(), "~" + f.path("demo.ndr"));
    }

    void superModulePathOpensEmpty() {
        QVERIFY(f.launch({}));
        CMorvelinDoc* doc = f.app->OpenDocumentFile(QStringLiteral(" SUPERMOD"));
        QVERIFY(doc);
        QCOMPARE(doc->Program()->Count(), size_t(0));
        QVERIFY(f.scripted->boxes.empty());
        QVERIFY(!f.app->RecentFiles().join(QLatin1Char('|')).contains(QLatin1String("SUPERMOD")));
    }

    void receivedProgramReplacesTheDocument() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        f.view()->OnDeviceReply(
            8,
            "HEADM adc \"From device\" dev adc-in1 adc-in2 1 adc-nullobj adc-nullobj\r\n"
            "KNOB k \"K\" 0 1 0.5 0\r\nTAIL tail\r\n");
        QCOMPARE(f.doc()->GetPathName(), std::string("untitled.ndr"));
        QCOMPARE(f.doc()->GetTitle(), std::string("UNTITLED.NDR"));
        QCOMPARE(f.order(), (std::vector<std::string>{"adc", "k", "tail"}));
        QCOMPARE(f.doc()->Program()->Title(), std::string("From device"));
        QCOMPARE(f.frame()->windowTitle(),
                 QStringLiteral("Morvelin Windows Application - [UNTITLED.NDR]"));
        // Other reply kinds carry no program.
        f.view()->OnDeviceReply(12, "KNOB x");
        QCOMPARE(f.order().size(), size_t(3));
    }

    void typedValueCountsWhenClosing_data() { closePaths(); }

    void typedValueCountsWhenClosing() {
        QFETCH(ClosePath, path);
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        f.frame()->UpdateCommandStates();
        QVERIFY(!enabled(cmd::kFileSave));
        typeInto("dly", "maxtime", QStringLiteral("1234"));
        QVERIFY(!f.doc()->IsModified());
        // Something to save already, before Enter.
        QVERIFY(enabled(cmd::kFileSave));
        // The save question comes: the typed value changed the program.
        f.scripted->answer(BoxAnswer::Cancel);
        close(path);
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        QCOMPARE(f.scripted->last().text, "Save Changes to " + f.path("demo.ndr") + "?");
        QCOMPARE(f.field("dly", "maxtime")->value(), std::string("1234"));
        QVERIFY(f.doc()->IsModified());
        QCOMPARE(f.app->Documents().size(), size_t(1));
        QVERIFY(f.frame()->isVisible());
        // Answered Yes, it is saved with the value.
        f.scripted->answer(BoxAnswer::Yes);
        close(path);
        QVERIFY(ReadFile(f.path("demo.ndr")).find(" 1234 ") != std::string::npos);
    }

    void refusedTypedValueStopsTheClose_data() { closePaths(); }

    void refusedTypedValueStopsTheClose() {
        QFETCH(ClosePath, path);
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        typeInto("cho", "voices", QStringLiteral("abc"));
        close(path);
        // The check's box, no save question; the window and the typed text
        // stay for the user to fix.
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        QCOMPARE(f.scripted->last().caption, std::string("Bad numeric value"));
        QCOMPARE(f.app->Documents().size(), size_t(1));
        QVERIFY(f.frame()->isVisible());
        QVERIFY(f.view()->FieldEditor()->isVisible());
        QCOMPARE(f.view()->FieldEditor()->text(), QStringLiteral("abc"));
        QCOMPARE(f.field("cho", "voices")->value(), std::string("3"));
        // Fixed, the close goes on (no change, no question).
        f.view()->FieldEditor()->setText(QStringLiteral("3"));
        f.scripted->clear();
        close(path);
        QVERIFY(f.scripted->boxes.empty());
        QVERIFY(path == ClosePath::Exit ? !f.frame()->isVisible() : f.app->Documents().empty());
    }

    void undoAndRedoInTheWindow() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        typeInto("dly", "maxtime", QStringLiteral("1234"));
        QTest::keyClick(f.view()->FieldEditor(), Qt::Key_Return);
        QCOMPARE(f.field("dly", "maxtime")->value(), std::string("1234"));
        f.frame()->UpdateCommandStates();
        QVERIFY(!enabled(cmd::kEditRedo));
        QTest::keyClick(f.view(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.field("dly", "maxtime")->value(), std::string("1000"));
        QVERIFY(!f.doc()->IsModified());
        f.frame()->UpdateCommandStates();
        QVERIFY(enabled(cmd::kEditRedo));
        QCOMPARE(f.frame()->Action(cmd::kEditRedo)->text(),
                 QStringLiteral("Redo ChangeText\tCtrl+Y"));
        QTest::keyClick(f.view(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(f.field("dly", "maxtime")->value(), std::string("1234"));
        QVERIFY(f.doc()->IsModified());
        QCOMPARE(f.doc()->GetTitle(), std::string("DEMO.NDR*"));
        // Ctrl+Shift+Z redoes too.
        QTest::keyClick(f.view(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(f.view(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.field("dly", "maxtime")->value(), std::string("1234"));
        // Saved, undone, then changed otherwise: the count is the saved
        // one again, but the program is not the saved one.
        f.frame()->RouteCommand(cmd::kFileSave);
        QVERIFY(!f.doc()->IsModified());
        QTest::keyClick(f.view(), Qt::Key_Z, Qt::ControlModifier);
        typeInto("dly", "maxtime", QStringLiteral("777"));
        QTest::keyClick(f.view()->FieldEditor(), Qt::Key_Return);
        f.frame()->UpdateCommandStates();
        QVERIFY(!enabled(cmd::kEditRedo));  // a new command cleared it
        QTest::keyClick(f.view(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(f.view(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(f.field("dly", "maxtime")->value(), std::string("777"));
        QVERIFY(f.doc()->IsModified());
    }

    void fileTypesShowTheirPatternsOnce() {
        QtUi qt;
        QStringList shown;
        QTimer::singleShot(0, this, [&shown] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dlg) return;
            if (auto* combo = dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
                for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
            dlg->reject();
        });
        const std::vector<FileFilter> filters = {{"Nodrels (*.ndx,*.ndr)", "*.ndx *.ndr"},
                                                 {"All Files (*.*)", "*"}};
        QVERIFY(!qt.chooseSaveFile("Save As", f.path("x.ndx"), filters, ".ndx"));
        QCOMPARE(shown, (QStringList{QStringLiteral("Nodrels (*.ndx,*.ndr)"),
                                     QStringLiteral("All Files (*.*)")}));
    }

    void receivedIntoAChangedDocumentKeepsItsMarks() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        QVERIFY(f.view());
        f.doc()->SetModifiedFlag(true);
        QVERIFY(f.doc()->LoadReceivedText(kDemoProgram));
        QVERIFY(f.doc()->IsModified());
        const std::string title = f.doc()->GetTitle();
        QVERIFY2(!title.empty() && title.back() == '*', title.c_str());
        QCOMPARE(f.doc()->GetPathName().substr(0, 1), std::string("~"));
        QVERIFY(f.frame()->windowTitle().endsWith(QStringLiteral("*]")));
        // A fetched program has no file: it never enters the recent list.
        const QStringList recent = f.app->RecentFiles();
        QVERIFY(!recent.join(QLatin1Char('|')).contains(QLatin1String("untitled.ndr")));
        QCOMPARE(ReadTextSetting(kRecentFileSection, "File1", ""), f.path("demo.ndr"));
        // Saving takes the marks off again.
        f.doc()->SetModifiedFlag(false);
        QVERIFY(f.doc()->GetTitle().back() != '*');
        QVERIFY(f.doc()->GetPathName().front() != '~');

        // An unchanged document receives without marks.
        QVERIFY(f.doc()->LoadReceivedText(kDemoProgram));
        QVERIFY(!f.doc()->IsModified());
        QVERIFY(f.doc()->GetTitle().back() != '*');
        QVERIFY(f.doc()->GetPathName().front() != '~');
    }
};

QTEST_MAIN(DocumentTest)
#include "document_test.moc"
