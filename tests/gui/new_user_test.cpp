// What a new user meets first, through the real widgets: a value typed
// but not confirmed when the window closes, the window sizes after a
// command-line start, the commands with no window, the exact caption, the
// file-type names, a refused paste, Redo and comments edited in place.
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QScrollBar>

#include "core/commands/commands.h"
#include "core/nodrel/nodrel_writer.h"
#include "gui/app/child_frame.h"
#include "gui/app/qt_ui.h"
#include "tests/gui/gui_fixture.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

enum class ClosePath { FileClose, CloseButton, Exit };

}  // namespace

Q_DECLARE_METATYPE(ClosePath)

class NewUserTest : public QObject {
    Q_OBJECT
    GuiFixture f;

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
    // The device position of a comment line's text.
    QPoint commentPos(const std::string& text) const {
        f.view()->RefreshLayout();
        for (const TextLine& l : f.view()->Layout().Lines())
            for (const TextItem& i : l.items)
                if (i.kind == TextItemKind::Field && i.text == text)
                    return f.view()->LogicalToDevice(i.rect).center();
        return QPoint(-1, -1);
    }
    // Starts as the command line does: no window maximized afterwards.
    bool startPlain(const QStringList& files) {
        f.scripted = std::make_unique<ScriptedUi>();
        f.app = std::make_unique<CMorvelinApp>(false);
        if (!f.app->InitInstance(files)) return false;
        return QTest::qWaitForWindowExposed(f.frame());
    }
    bool enabled(int id) const { return f.frame()->Action(id)->isEnabled(); }

private slots:
    void init() { f.start(QTest::currentTestFunction()); }
    void cleanup() { f.stop(); }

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

    void commandLineStartSizesTheWindow() {
        QVERIFY(startPlain({f.qpath("demo.ndr")}));
        // The frame takes a comfortable share of the screen.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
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
        QVERIFY(w->width() <= std::max(480, area.width()));
        // Where the area has room, the longest line shows without
        // sideways scrolling.
        QApplication::processEvents();
        const int needed = f.view()->Geometry().ExtentX();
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
        QVERIFY(f.app->OpenDocumentFile(f.qpath("demo.ndr")));
        QApplication::processEvents();
        f.frame()->UpdateCommandStates();
        QVERIFY(enabled(cmd::kZoomIn));
        f.frame()->RouteCommand(cmd::kFileClose);
        QApplication::processEvents();
        QVERIFY(f.app->Documents().empty());
        for (int id : ids) QVERIFY2(!enabled(id), qPrintable(QString::number(id)));
    }

    void captionIsExactlyTheFramesOwn() {
        CMorvelinApp::SetApplicationNames();
        QVERIFY(startPlain({f.qpath("demo.ndr")}));
        QCOMPARE(f.frame()->windowTitle(),
                 QStringLiteral("Morvelin Windows Application - DEMO.NDR"));
        // No display name is set, so the platform appends none: the
        // display name follows the application name.
        const QString name = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("probe"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
        QCoreApplication::setApplicationName(name);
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

    void refusedPasteChangesNothing() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          f.fieldPos("dly", "maxtime"));
        QCOMPARE(f.view()->Selection().SelectedField(), f.field("dly", "maxtime"));
        const std::string before = ProgramText(*f.doc()->Program());
        f.scripted->clipText = "\"'garbage";
        f.frame()->UpdateCommandStates();  // as the clipboard's change does
        QTest::keyClick(f.view(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        QCOMPARE(f.scripted->last().caption, std::string("Bad numeric value"));
        QCOMPARE(ProgramText(*f.doc()->Program()), before);
        QVERIFY(!f.doc()->IsModified());
        // A number is taken.
        f.scripted->clipText = "1500";
        QTest::keyClick(f.view(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.field("dly", "maxtime")->value(), std::string("1500"));
        QVERIFY(f.doc()->IsModified());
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

    void commentsAreEditedInPlace() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        const QPoint at = commentPos(";Modulation");
        QVERIFY(at.x() >= 0);
        QTest::mouseDClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QLineEdit* ed = f.view()->FieldEditor();
        QVERIFY(ed && ed->isVisible());
        QCOMPARE(ed->text(), QStringLiteral(";Modulation"));
        // Wide enough for the whole line.
        QVERIFY(ed->width() > ed->fontMetrics().horizontalAdvance(ed->text()));
        ed->setText(QStringLiteral(";Slow modulation"));
        QTest::keyClick(ed, Qt::Key_Return);
        const std::string text = ProgramText(*f.doc()->Program());
        QVERIFY2(text.find(";Slow modulation\r\n") != std::string::npos, text.c_str());
        QVERIFY(f.doc()->IsModified());
        QTest::keyClick(f.view(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(ProgramText(*f.doc()->Program()).find(";Modulation\r\n") != std::string::npos);
        QVERIFY(f.scripted->boxes.empty());
    }
};

QTEST_MAIN(NewUserTest)
#include "new_user_test.moc"
