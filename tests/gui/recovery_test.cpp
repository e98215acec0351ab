// Never losing work: the autosave timer writes recovery copies of
// modified programs, a saved or closed program leaves none, and an editor
// killed with SIGKILL is offered its work at the next start.
//
// The killed editor is this test program started again with
// "--killed-editor DIR": it opens DIR/demo.ndr, deletes a module, waits
// for the autosave timer to write its copy and kills itself.
#include <signal.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>
#include <set>

#include "core/commands/commands.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/recovery/recovery_store.h"
#include "core/settings/setting_names.h"
#include "gui/app/text_frame.h"
#include "gui/textdoc/text_document.h"
#include "tests/gui/gui_fixture.h"

using namespace morvelin;
using namespace morvelin::testing;
namespace fs = std::filesystem;

namespace {

std::vector<fs::path> copiesIn(const fs::path& folder, const char* ext = ".ndx") {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ext) out.push_back(e.path());
    return out;
}

// The demo program with this many knobs more: with 6 000 it is beyond
// what the extended form holds.
std::string bigProgram(int knobs) {
    std::string text = kDemoProgram;
    std::string more;
    for (int i = 0; i < knobs; ++i) more += "KNOB k" + std::to_string(i) + " K 0 1 0.5 0\r\n";
    text.insert(text.rfind("TAIL"), more);
    return text;
}

int killedEditor(int argc, char** argv) {
    QApplication qapp(argc, argv);
    const std::string dir = argv[2];
    SetSettingsPath(dir + "/MORVELIN.INI");
    SetProgramFolder(MORVELIN_BINARY_DIR);
    ScriptedUi ui;
    CMorvelinApp app(false);
    if (!app.InitInstance({QString::fromStdString(dir + "/demo.ndr")})) return 2;
    CMainFrame* frame = app.MainFrame();
    CMorvelinDoc* doc = frame->ActiveDocument();
    Module* dly = doc ? doc->Program()->FindModule("dly") : nullptr;
    if (!dly || !frame->ActiveView()) return 3;
    frame->ActiveView()->Selection().SelectModule(dly, 0);
    frame->RouteCommand(cmd::kDeleteModule);
    if (doc->Program()->FindModule("dly") || !doc->IsModified()) return 4;
    const fs::path folder = DefaultRecoveryFolder();
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!copiesIn(folder).empty() || !copiesIn(folder, ".ndr").empty()) {
            std::printf("copy written\n");
            std::fflush(stdout);
            ::raise(SIGKILL);
        }
    }
    return 5;
}

}  // namespace

class RecoveryTest : public QObject {
    Q_OBJECT
    GuiFixture f;
    fs::path folder() const { return f.dir / "state" / "morvelin" / "recovery"; }

    // Starts the editor with a script of answers (launch answers every
    // box with its first button).
    bool startEditor(std::initializer_list<BoxAnswer> answers) {
        f.scripted = std::make_unique<ScriptedUi>();
        for (BoxAnswer a : answers) f.scripted->answer(a);
        f.app = std::make_unique<CMorvelinApp>(false);
        return f.app->InitInstance({});
    }
    // Runs the killed editor; true when it wrote its copy and died of
    // SIGKILL.
    bool runKilledEditor() {
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--killed-editor"), QString::fromStdString(f.dir)});
        child.start();
        if (!child.waitForFinished(90000)) {
            child.kill();
            child.waitForFinished();
            return false;
        }
        const QByteArray out = child.readAllStandardOutput();
        if (child.exitStatus() != QProcess::CrashExit || !out.contains("copy written")) {
            qWarning("killed editor: status %d code %d: %s", int(child.exitStatus()),
                     child.exitCode(), out.constData());
            return false;
        }
        return true;
    }

private slots:
    void init() {
        f.start(QTest::currentTestFunction(), "[Mode]\nAutosaveSeconds=1\n");
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString((f.dir / "state").string()));
    }
    void cleanup() { f.stop(); }

    void modifiedDocumentIsCopiedAndSavedOneLeavesNone() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        QCOMPARE(f.app->AutosaveTimer()->interval(), 1000);
        QVERIFY(f.app->AutosaveTimer()->isActive());
        f.app->AutosaveNow();
        QVERIFY(copiesIn(folder()).empty());  // nothing changed yet
        f.view()->Selection().SelectModule(f.module("dly"), 0);
        f.frame()->RouteCommand(cmd::kDeleteModule);
        QVERIFY(f.doc()->IsModified());
        // The timer writes the copy.
        QTRY_COMPARE_WITH_TIMEOUT(copiesIn(folder()).size(), size_t(1), 20000);
        const std::string copy = ReadFile(copiesIn(folder())[0].string());
        QVERIFY(!copy.empty());
        QVERIFY(f.doc()->HasRecoveryCopy());
        // The user's own file is not touched by it.
        QCOMPARE(ReadFile(f.path("demo.ndr")), std::string(kDemoProgram));
        QVERIFY(f.doc()->DoFileSave());
        QVERIFY(copiesIn(folder()).empty());
        QVERIFY(copiesIn(folder(), ".info").empty());
        QVERIFY(!f.doc()->HasRecoveryCopy());
    }

    // While a modal window stands in a command the copy waits for the
    // next tick.
    void noCopyWhileAModalWindowIsOpen() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        f.doc()->SetModifiedFlag(true);
        size_t during = 99;
        QDialog box(f.frame());
        QTimer::singleShot(0, &box, [&] {
            f.app->AutosaveNow();
            during = copiesIn(folder()).size();
            box.reject();
        });
        box.exec();
        QCOMPARE(during, size_t(0));
        f.app->AutosaveNow();
        QCOMPARE(copiesIn(folder()).size(), size_t(1));
    }

    void autosaveZeroTurnsTheTimerOff() {
        WriteIntSetting(kModeSection, kAutosaveSecondsKey, 0);
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        QVERIFY(!f.app->AutosaveTimer()->isActive());
    }

    void closingWithoutSavingRemovesTheCopy() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        f.doc()->SetModifiedFlag(true);
        f.app->AutosaveNow();
        QCOMPARE(copiesIn(folder()).size(), size_t(1));
        f.scripted->answer(BoxAnswer::No);  // Save Changes to ...? No
        f.frame()->RouteCommand(cmd::kFileClose);
        QApplication::processEvents();
        QVERIFY(f.app->Documents().empty());
        QVERIFY(copiesIn(folder()).empty());
    }

    void killedEditorIsOfferedItsWork() {
        QVERIFY(runKilledEditor());
        QCOMPARE(copiesIn(folder()).size(), size_t(1));
        QVERIFY(startEditor({BoxAnswer::Yes}));
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        const ShownBox box = f.scripted->boxes[0];
        QCOMPARE(box.caption, std::string("Recover unsaved work"));
        QCOMPARE(box.buttons, BoxButtons::YesNo);
        QVERIFY2(box.text.find(" (" + f.path("demo.ndr") + "), ") != std::string::npos,
                 box.text.c_str());
        // The start-up's new program and the recovered one, titled like the
        // original and marked changed.
        QCOMPARE(f.app->Documents().size(), size_t(2));
        CMorvelinDoc* recovered = f.app->Documents()[1].get();
        QCOMPARE(recovered->GetPathName(), "~" + f.path("demo.ndr"));
        QVERIFY(box.text.find(recovered->GetTitle().substr(0, 8) + " (") != std::string::npos);
        QCOMPARE(recovered->GetTitle().back(), '*');
        QVERIFY(recovered->IsModified());
        QVERIFY(!recovered->Program()->FindModule("dly"));
        QVERIFY(recovered->Program()->FindModule("mix"));
        // The old run's copy became this run's.
        QCOMPARE(copiesIn(folder()).size(), size_t(1));
        QVERIFY(recovered->HasRecoveryCopy());
        // Save writes the original file, and the copy goes.
        QVERIFY(recovered->DoFileSave());
        const std::string saved = ReadFile(f.path("demo.ndr"));
        QVERIFY2(saved.find("DELAY") == std::string::npos, saved.c_str());
        QVERIFY2(saved.find("MIXER \"mix\" 2 cho-out 0.7 adc-null") != std::string::npos,
                 saved.c_str());
        QVERIFY(copiesIn(folder()).empty());
        // Asked once: a second editor finds nothing.
        f.stop();
        f.start("killedEditorIsOfferedItsWork-again", "");
        QVERIFY(startEditor({}));
        QVERIFY(f.scripted->boxes.empty());
    }

    // A program beyond what the extended form holds keeps its copy too (in
    // the plain form), and a killed editor's 6 000-module work comes back
    // whole. A tick with nothing changed writes nothing.
    void bigProgramIsRecoveredAfterAKill() {
        WriteFile(f.path("demo.ndr"), bigProgram(6000));
        QVERIFY(runKilledEditor());
        QCOMPARE(copiesIn(folder()).size(), size_t(0));
        QCOMPARE(copiesIn(folder(), ".ndr").size(), size_t(1));
        QVERIFY(startEditor({BoxAnswer::Yes}));
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        QCOMPARE(f.app->Documents().size(), size_t(2));
        CMorvelinDoc* recovered = f.app->Documents()[1].get();
        QCOMPARE(recovered->GetPathName(), "~" + f.path("demo.ndr"));
        QVERIFY(recovered->IsModified());
        QVERIFY(!recovered->Program()->FindModule("dly"));
        QVERIFY(recovered->Program()->FindModule("k5999"));
        // The knobs and the demo's eleven lines that are left without dly.
        QCOMPARE(recovered->Program()->Count(), size_t(6000 + 11));
        const std::vector<fs::path> copies = copiesIn(folder(), ".ndr");
        QCOMPARE(copies.size(), size_t(1));
        const auto written = fs::last_write_time(copies[0]);
        const std::string info = ReadFile(fs::path(copies[0]).replace_extension(".info"));
        f.app->AutosaveNow();
        QCOMPARE(fs::last_write_time(copies[0]), written);
        QCOMPARE(ReadFile(fs::path(copies[0]).replace_extension(".info")), info);
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        // A change is taken by the next tick.
        recovered->Program()->DeleteModule(recovered->Program()->FindModule("k17"));
        recovered->UpdateAllViews(nullptr);
        f.app->AutosaveNow();
        QVERIFY(ReadFile(copies[0].string()).find("\"k17\"") == std::string::npos);
        QVERIFY(ReadFile(copies[0].string()).find("\"k18\"") != std::string::npos);
    }

    // Recovery of a file that is also named on the command line opens it
    // once, holding the recovered work. The killed run's recent-file list
    // was written when it opened the file, not at an exit it never had.
    void recoveredFileNamedOnTheCommandLineOpensOnce() {
        QVERIFY(runKilledEditor());
        SetSettingsPath(f.path("MORVELIN.INI"));
        QCOMPARE(ReadTextSetting(kRecentFileSection, "File1", ""), f.path("demo.ndr"));
        f.scripted = std::make_unique<ScriptedUi>();
        f.scripted->answer(BoxAnswer::Yes);
        f.app = std::make_unique<CMorvelinApp>(false);
        QVERIFY(f.app->InitInstance({f.qpath("demo.ndr")}));
        QApplication::processEvents();
        QCOMPARE(f.app->Documents().size(), size_t(1));
        CMorvelinDoc* doc = f.app->Documents()[0].get();
        QCOMPARE(doc->GetPathName(), "~" + f.path("demo.ndr"));
        QVERIFY(!doc->Program()->FindModule("dly"));
        QCOMPARE(f.frame()->MdiArea()->subWindowList().size(), 1);
    }

    // The recovered program differs from its file: undoing every step
    // taken since it was recovered leaves it changed, so that closing it
    // still asks and the work is not dropped.
    void undoingInARecoveredProgramKeepsItChanged() {
        QVERIFY(runKilledEditor());
        QVERIFY(startEditor({BoxAnswer::Yes}));
        QCOMPARE(f.app->Documents().size(), size_t(2));
        CMorvelinDoc* recovered = f.app->Documents()[1].get();
        CMainFrame* frame = f.app->MainFrame();
        QCOMPARE(frame->ActiveDocument(), recovered);
        Module* mix = recovered->Program()->FindModule("mix");
        QVERIFY(mix && frame->ActiveView());
        frame->ActiveView()->Selection().SelectModule(mix, 0);
        frame->RouteCommand(cmd::kDeleteModule);
        QVERIFY(!recovered->Program()->FindModule("mix"));
        frame->RouteCommand(cmd::kEditUndo);
        QVERIFY(recovered->Program()->FindModule("mix"));
        QVERIFY(!recovered->Program()->FindModule("dly"));
        QVERIFY(recovered->IsModified());
        QCOMPARE(recovered->GetTitle().back(), '*');
    }

    void answeringNoDeletesTheCopies() {
        QVERIFY(runKilledEditor());
        QVERIFY(startEditor({BoxAnswer::No}));
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        QCOMPARE(f.app->Documents().size(), size_t(1));  // only the new program
        QVERIFY(copiesIn(folder()).empty());
        QVERIFY(copiesIn(folder(), ".info").empty());
        QCOMPARE(ReadFile(f.path("demo.ndr")), std::string(kDemoProgram));
    }

    // General text documents keep copies too: a changed file's copy holds
    // the bytes its Save would write; saving, or closing with No, removes
    // it. A program's text keeps none (its program is copied instead).
    void textDocumentsAreCopiedLikePrograms() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        CMorvelinDoc* program = f.doc();
        WriteFile(f.path("notes.txt"), "caf\xe9 line\r\nsecond\r\n");
        CTextFrame* file = f.app->OpenTextFile(f.qpath("notes.txt"));
        QVERIFY(file);
        QTextCursor c(file->Document()->TextDocument());
        c.insertText(QStringLiteral("new "));
        QVERIFY(file->Document()->IsModified());
        CTextFrame* untitled = f.app->NewTextDocument();
        QTextCursor(untitled->Document()->TextDocument()).insertText(QStringLiteral("scratch"));
        CTextFrame* asText = f.app->OpenProgramAsText(program);
        QVERIFY(asText);
        QTextCursor(asText->Document()->TextDocument()).insertText(QStringLiteral(";x\n"));
        f.app->AutosaveNow();
        std::vector<fs::path> copies = copiesIn(folder(), ".txt");
        QCOMPARE(copies.size(), size_t(2));
        std::set<std::string> contents;
        for (const fs::path& p : copies) contents.insert(ReadFile(p.string()));
        QVERIFY(contents.count("new caf\xe9 line\r\nsecond\r\n"));
        QVERIFY(contents.count("scratch"));
        QVERIFY(copiesIn(folder()).empty());  // the program itself is unchanged
        // The user's own file is not touched.
        QCOMPARE(ReadFile(f.path("notes.txt")), std::string("caf\xe9 line\r\nsecond\r\n"));

        QVERIFY(file->Save());
        // A Latin-1 file stays Latin-1.
        QCOMPARE(ReadFile(f.path("notes.txt")), std::string("new caf\xe9 line\r\nsecond\r\n"));
        QCOMPARE(copiesIn(folder(), ".txt").size(), size_t(1));
        QVERIFY(!file->Document()->HasRecoveryCopy());
        f.scripted->answer(BoxAnswer::No);  // Save changes to ...? No
        untitled->close();
        QApplication::processEvents();
        QVERIFY(copiesIn(folder(), ".txt").empty());
        QCOMPARE(copiesIn(folder(), ".info").size(), size_t(0));
    }

    // An earlier run's text copies open as changed text windows: a file's
    // under its own path, so Save writes it, an untitled one untitled.
    void textCopiesOfAnEarlierRunAreOffered() {
        fs::create_directories(folder());
        const std::string dead = "1-2-0000abcd";
        WriteFile((folder() / (dead + "-1.txt")).string(), "edited\r\nnotes\r\n");
        WriteFile((folder() / (dead + "-1.info")).string(),
                  FormatRecoveryInfo(f.path("notes.txt"), "NOTES.TXT", 100, RecoveryKind::Text));
        WriteFile((folder() / (dead + "-2.txt")).string(), "scratch");
        WriteFile((folder() / (dead + "-2.info")).string(),
                  FormatRecoveryInfo("", "UNTITLED", 200, RecoveryKind::Text));
        WriteFile(f.path("notes.txt"), "old\r\n");
        QVERIFY(startEditor({BoxAnswer::Yes}));
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        const std::string& text = f.scripted->boxes[0].text;
        QVERIFY2(text.find("NOTES.TXT (" + f.path("notes.txt") + "), ") != std::string::npos,
                 text.c_str());
        QVERIFY2(text.find("\nUNTITLED, ") != std::string::npos, text.c_str());
        const QList<CTextFrame*> frames = f.app->TextFrames();
        QCOMPARE(frames.size(), qsizetype(2));
        CTextFrame* notes = frames[0]->Document()->PathName().empty() ? frames[1] : frames[0];
        CTextFrame* scratch = notes == frames[0] ? frames[1] : frames[0];
        QCOMPARE(notes->Document()->PathName(), f.path("notes.txt"));
        QVERIFY(notes->Document()->IsModified());
        QCOMPARE(notes->windowTitle(), QStringLiteral("NOTES.TXT*"));
        QCOMPARE(scratch->Document()->TextDocument()->toPlainText(), QStringLiteral("scratch"));
        QVERIFY(scratch->Document()->IsModified());
        // The old run's copies became this run's.
        QCOMPARE(copiesIn(folder(), ".txt").size(), size_t(2));
        QVERIFY(!fs::exists(folder() / (dead + "-1.txt")));
        QVERIFY(notes->Save());
        QCOMPARE(ReadFile(f.path("notes.txt")), std::string("edited\r\nnotes\r\n"));
        QCOMPARE(copiesIn(folder(), ".txt").size(), size_t(1));
    }

    // A copy the reader refuses is not opened: its box says why, the copy
    // is kept aside and the editor starts normally.
    void unreadableCopyIsSetAside() {
        fs::create_directories(folder());
        const std::string dead = "1-2-0000abcd";
        WriteFile((folder() / (dead + "-1.ndx")).string(), "not a program at all");
        WriteFile((folder() / (dead + "-1.info")).string(),
                  FormatRecoveryInfo(f.path("demo.ndr"), "demo.ndr", 100));
        QVERIFY(startEditor({BoxAnswer::Yes}));
        QVERIFY(f.scripted->boxes.size() >= 2);
        QCOMPARE(f.scripted->boxes[0].caption, std::string("Recover unsaved work"));
        QCOMPARE(f.app->Documents().size(), size_t(1));
        QCOMPARE(ReadFile((folder() / (dead + "-1.ndx.bad")).string()),
                 std::string("not a program at all"));
        QCOMPARE(ReadFile(f.path("demo.ndr")), std::string(kDemoProgram));
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--killed-editor") return killedEditor(argc, argv);
    QApplication app(argc, argv);
    RecoveryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "recovery_test.moc"
