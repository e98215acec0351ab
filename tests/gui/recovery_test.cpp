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
#include <cstdio>

#include "core/app/recovery_store.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/view/commands.h"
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
        if (!copiesIn(folder).empty()) {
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
