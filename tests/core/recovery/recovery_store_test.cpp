/*
 * Exercises crash recovery of unsaved documents on real files and real processes. A store opens a
 * session with Begin, keeps document copies through Write, and drops them through Remove or its
 * own clean end. Copies whose session died are taken over by another store's ClaimOrphans, which
 * hands out entries to read, then Discard or SetAside, with ReleaseClaimed last. Forked children
 * play the other editors, because an editor that dies without cleaning up can't be imitated by
 * destroying a store in the same process. The folder on disk is the state shared between stores,
 * so most checks compare its file names.
 */
#include "core/recovery/recovery_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/io/safe_write.h"
#include "core/ui/scripted_ui.h"

using namespace morvelin;
namespace fs = std::filesystem;

namespace {

// Each test works in a folder named after itself, so the tests never see each other's sessions or
// copies.
class RecoveryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(MORVELIN_BINARY_DIR) / "recovery-test" / info->name();
        // Clearing here as well as in TearDown covers a run that died before its TearDown: a
        // session left over from it would turn up as an extra orphan.
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string folder() const { return (dir / "recovery").string(); }
    // A file that can't be opened reads as an empty string, so comparing with non-empty text also
    // proves that the file exists under that name.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void put(const fs::path& p, const std::string& s) {
        std::ofstream(p, std::ios::binary) << s;
    }
    // A set, because the order of directory iteration is unspecified. The folder must exist: the
    // iterator throws otherwise, so an empty result also says that the folder itself was left
    // standing.
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(folder())) out.insert(e.path().filename());
        return out;
    }
    // A child process that keeps a copy and then dies without a clean end.
    // With `stayAlive` it waits instead, holding its session, until the
    // pipe closes; its pid is returned.
    pid_t childWithCopy(const std::string& original, const std::string& bytes, bool stayAlive,
                        int* pipeWrite = nullptr, RecoveryKind kind = RecoveryKind::Program) {
        // The ready pipe brings one result byte from child to parent. Nothing is ever written to
        // the hold pipe: the child's read on it returns when the last write end closes. That is
        // why the child closes its own copy of hold[1] first; with it open, the read would never
        // see the end of the file.
        int ready[2], hold[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(hold), 0);
        const pid_t pid = ::fork();
        // The child must never return into the test runner. It leaves by _exit or SIGKILL, so
        // neither destructors nor TearDown run in it; TearDown there would delete the folder the
        // parent is about to look at.
        if (pid == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            auto* store = new RecoveryStore(folder());  // never destroyed: no clean end
            bool ok = store->Begin();
            const int n = store->NewDocumentNumber();
            // Write is skipped when Begin failed. The title is the last part of the path:
            // "/home/me/live.ndx" gives "live.ndx", and an empty path gives an empty title.
            ok = ok && store->Write(n, original, fs::path(original).filename(), bytes, kind);
            // A failed expectation in the child would be lost with its process, so the outcome
            // travels as a byte and the parent does the checking.
            const char c = ok ? '1' : '0';
            (void)!::write(ready[1], &c, 1);
            if (stayAlive) {
                char x;
                (void)!::read(hold[0], &x, 1);
                ::_exit(0);
            }
            ::raise(SIGKILL);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        // The parent has closed its own write end by now, so a child that dies before reporting
        // makes read return 0, and the checks fail instead of hanging.
        char c = 0;
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, '1');
        ::close(ready[0]);
        // A caller that takes the write end decides when the child ends, by closing it, and must
        // then wait for the child itself. Without a taker the end is closed here, and a child told
        // to stay alive would leave at once.
        if (pipeWrite)
            *pipeWrite = hold[1];
        else
            ::close(hold[1]);
        // Waiting makes sure the child is really gone, and its hold on the session with it, before
        // the caller looks for orphans. The status check tells death by signal from an ordinary
        // exit.
        if (!stayAlive) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status));
        }
        return pid;
    }
    fs::path dir;
};

TEST(RecoveryFolder, FollowsXdgStateHome) {
    const char* oldState = std::getenv("XDG_STATE_HOME");
    // Copied into a string because the setenv calls below may invalidate the pointer that getenv
    // returned.
    const std::string saved = oldState ? oldState : "";
    setenv("XDG_STATE_HOME", "/var/tmp/state", 1);
    EXPECT_EQ(DefaultRecoveryFolder(), "/var/tmp/state/morvelin/recovery");
    setenv("XDG_STATE_HOME", "relative/state", 1);  // not absolute: ignored
    // Keeps HOME if there is one and supplies a value otherwise, since the expected paths below
    // are built from getenv("HOME"), which must not be null.
    setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/root", 1);
    EXPECT_EQ(DefaultRecoveryFolder(),
              (fs::path(std::getenv("HOME")) / ".local/state/morvelin/recovery").string());
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(DefaultRecoveryFolder(),
              (fs::path(std::getenv("HOME")) / ".local/state/morvelin/recovery").string());
    // If the variable was unset at the start, the unsetenv above has already restored that state.
    if (oldState) setenv("XDG_STATE_HOME", saved.c_str(), 1);
}

TEST(RecoveryInfo, RoundTripsAndRefusesDamage) {
    std::string path, title;
    int64_t t = 0;
    // The path holds a backslash and a line break. The format has one field per line, so both have
    // to be escaped to come back unchanged.
    const std::string text = FormatRecoveryInfo("/a\\b/new\nline.ndx", "line.ndx", 1700000000);
    ASSERT_TRUE(ParseRecoveryInfo(text, path, title, t));
    EXPECT_EQ(path, "/a\\b/new\nline.ndx");
    EXPECT_EQ(title, "line.ndx");
    EXPECT_EQ(t, 1700000000);
    // Near misses of a well-formed text: the first line with its version 1, then path, title, time
    // and an optional kind. One flaw is enough for a refusal, so nothing half understood is
    // offered to the user.
    const char* damaged[] = {
        "",
        "MORVELIN RECOVERY 2\npath=/x\ntitle=x\ntime=1\n",
        "MORVELIN RECOVERY 1\npath=/x\ntitle=x\n",            // cut short
        "MORVELIN RECOVERY 1\npath=/x\ntitle=x\ntime=12a\n",  // bad number
        "MORVELIN RECOVERY 1\npath=/x\ntitle=x\ntime=-5\n",
        "MORVELIN RECOVERY 1\npath=\ntitle=x\ntime=1\n",       // no path
        "MORVELIN RECOVERY 1\npath=/x\\q\ntitle=x\ntime=1\n",  // bad escape
        "MORVELIN RECOVERY 1\npath=/x\ntitle=x\ngarbage\ntime=1\n",
        "MORVELIN RECOVERY 1\npath=/x\ntitle=x\ntime=1\nkind=picture\n",
        "MORVELIN RECOVERY 1\npath=\ntitle=x\ntime=1\nkind=plain\n",  // a program needs a path
    };
    for (const char* d : damaged) EXPECT_FALSE(ParseRecoveryInfo(d, path, title, t)) << d;
    // A program kept in the plain form says so.
    RecoveryKind kind = RecoveryKind::Program;
    const std::string plain = FormatRecoveryInfo("/b.ndx", "B.NDX", 6, RecoveryKind::PlainProgram);
    ASSERT_TRUE(ParseRecoveryInfo(plain, path, title, t, &kind));
    EXPECT_EQ(kind, RecoveryKind::PlainProgram);
    EXPECT_NE(plain.find("kind=plain\n"), std::string::npos);
    // A text document's info may have no path: an untitled text.
    const std::string untitled = FormatRecoveryInfo("", "UNTITLED", 5, RecoveryKind::Text);
    // The same empty path was refused above with kind=plain; only the text kind may go without
    // one.
    ASSERT_TRUE(ParseRecoveryInfo(untitled, path, title, t, &kind));
    EXPECT_EQ(kind, RecoveryKind::Text);
    EXPECT_EQ(path, "");
    // The variable still holds Text from the parse before, so Program must come from this parse:
    // information written without naming a kind reads as a program.
    ASSERT_TRUE(ParseRecoveryInfo(text, path, title, t, &kind));
    EXPECT_EQ(kind, RecoveryKind::Program);
}

TEST_F(RecoveryStoreTest, WritesReplacesAndRemovesOwnCopies) {
    RecoveryStore store(folder());
    ASSERT_TRUE(store.Begin());
    // The mask keeps just the permission bits, which must be 0700: the copies hold the user's
    // work, so group and others get no access.
    EXPECT_EQ(fs::status(folder()).permissions() & fs::perms::all, fs::perms::owner_all);
    const int a = store.NewDocumentNumber(), b = store.NewDocumentNumber();
    EXPECT_NE(a, b);
    // Each file goes to disk before it takes its name: the first time the
    // info first, then the copy; afterwards the copy first.
    std::vector<std::string> flushed;
    // Stands in for the sync call and notes which file each descriptor belongs to, found through
    // its link in /proc/self/fd. A name such as "s-1.ndx.tmp-123" is cut at ".tmp" to "s-1.ndx"
    // and noted as ".ndx". A file synced under its final name would be noted in other words and
    // fail the comparison below.
    const auto previous = SetSyncCall([&](int fd) {
        char target[4096] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        std::string name = fs::path(std::string(target, n > 0 ? size_t(n) : 0)).filename();
        const size_t temp = name.find(".tmp");
        flushed.push_back(temp == std::string::npos
                              ? "not a temporary: " + name
                              : fs::path(name.substr(0, temp)).extension().string());
        // The real sync still happens, so Write runs as it would without the hook.
        return ::fsync(fd);
    });
    ASSERT_TRUE(store.Write(a, "/home/me/live.ndx", "live.ndx", "first"));
    ASSERT_TRUE(store.Write(a, "/home/me/live.ndx", "live.ndx", "second"));
    // Put back before the next Write, whose files would otherwise join the list, and because the
    // hook refers to a local variable of this test.
    SetSyncCall(previous);
    // The order decides what a crash leaves behind. On the first write, dying between the two
    // files leaves information without a copy, which claiming quietly removes; the other way round
    // there would be a copy without information, which is set aside as damaged. On a rewrite the
    // older information is still there to describe the new copy.
    EXPECT_EQ(flushed, (std::vector<std::string>{".info", ".ndx", ".ndx", ".info"}));
    ASSERT_TRUE(store.Write(b, "untitled.ndx", "Empty", "other"));
    const std::string s = store.Session();
    // File names are made from the session and the document number alone; neither path nor title
    // enters them.
    EXPECT_EQ(names(), (std::set<std::string>{s + ".lock", s + "-1.ndx", s + "-1.info",
                                              s + "-2.ndx", s + "-2.info"}));
    EXPECT_EQ(read(dir / "recovery" / (s + "-1.ndx")), "second");
    store.Remove(a);
    EXPECT_FALSE(store.HasCopy(a));
    EXPECT_TRUE(store.HasCopy(b));
    EXPECT_EQ(names(), (std::set<std::string>{s + ".lock", s + "-2.ndx", s + "-2.info"}));
    // A running editor's copies are not anyone else's.
    RecoveryStore other(folder());
    ASSERT_TRUE(other.Begin());
    // Both stores live in this one process, so a session's hold has to count between stores as
    // well as between processes.
    EXPECT_TRUE(other.ClaimOrphans().empty());
}

TEST_F(RecoveryStoreTest, CleanEndLeavesNothing) {
    {
        RecoveryStore store(folder());
        ASSERT_TRUE(store.Begin());
        store.Write(store.NewDocumentNumber(), "/x.ndx", "x.ndx", "bytes");
    }
    // The store's destructor took away the copy, its information and the session's lock file,
    // though Remove was never called.
    EXPECT_TRUE(names().empty());
}

TEST_F(RecoveryStoreTest, KilledEditorsCopiesAreOfferedOnceAndHoldTheEdits) {
    childWithCopy("/home/me/live.ndx", "the edited program", false);
    ScriptedUi ui;
    RecoveryStore next(folder());
    ASSERT_TRUE(next.Begin());
    // Claiming makes this store the holder of the dead session, which is what keeps the stores
    // further down from being offered the same copy.
    std::vector<RecoveryEntry> found = next.ClaimOrphans();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].originalPath, "/home/me/live.ndx");
    EXPECT_EQ(found[0].title, "live.ndx");
    EXPECT_GT(found[0].savedAt, 0);
    EXPECT_EQ(read(found[0].copyPath), "the edited program");
    EXPECT_TRUE(ui.boxes.empty());
    const std::string question = RecoveryQuestion(found);
    EXPECT_NE(question.find("live.ndx (/home/me/live.ndx), "), std::string::npos);

    // While this editor holds the claim, a third one sees nothing.
    {
        RecoveryStore third(folder());
        ASSERT_TRUE(third.Begin());
        EXPECT_TRUE(third.ClaimOrphans().empty());
    }
    // Asking again in the same run offers nothing twice.
    EXPECT_TRUE(next.ClaimOrphans().empty());
    // Released while the copy is still there (the user chose later): the
    // claim stays, and a second editor is still offered nothing.
    next.ReleaseClaimed();
    {
        RecoveryStore second(folder());
        ASSERT_TRUE(second.Begin());
        EXPECT_TRUE(second.ClaimOrphans().empty());
    }
    // Discard comes before the release: with the last copy gone, the release gives up the dead
    // session and its lock file, and only this store's own lock remains. The earlier release, with
    // the copy still present, had to keep the claim.
    next.Discard(found[0]);
    next.ReleaseClaimed();
    EXPECT_EQ(names(), (std::set<std::string>{next.Session() + ".lock"}));
}

TEST_F(RecoveryStoreTest, TextCopiesAreKeptAndOfferedAsText) {
    {
        RecoveryStore store(folder());
        ASSERT_TRUE(store.Begin());
        const int program = store.NewDocumentNumber();
        const int text = store.NewDocumentNumber();
        ASSERT_TRUE(store.Write(program, "/p.ndx", "p.ndx", "prog"));
        ASSERT_TRUE(store.Write(text, "/notes.txt", "NOTES.TXT", "line\r\n", RecoveryKind::Text));
        const std::string stem = store.Session() + "-" + std::to_string(text);
        // Text goes to a .txt file byte for byte, carriage return included.
        EXPECT_EQ(read((fs::path(folder()) / (stem + ".txt")).string()), "line\r\n");
        store.Remove(text);
        EXPECT_FALSE(fs::exists(fs::path(folder()) / (stem + ".txt")));
        EXPECT_FALSE(fs::exists(fs::path(folder()) / (stem + ".info")));
        EXPECT_TRUE(store.HasCopy(program));
    }
    EXPECT_TRUE(names().empty());

    // A killed editor's text and an untitled one: offered as text, with the
    // bytes as they were.
    childWithCopy("/home/me/notes.txt", "first\r\nsecond", false, nullptr, RecoveryKind::Text);
    childWithCopy("", "untitled text", false, nullptr, RecoveryKind::Text);
    childWithCopy("/home/me/live.ndx", "program", false);
    ScriptedUi ui;
    RecoveryStore next(folder());
    ASSERT_TRUE(next.Begin());
    std::vector<RecoveryEntry> found = next.ClaimOrphans();
    ASSERT_EQ(found.size(), 3u);
    int texts = 0;
    // The three copies come from three dead sessions and no order among them is assumed, so each
    // entry is recognised by its path; the untitled text is the one whose path is empty.
    for (const RecoveryEntry& e : found) {
        if (e.originalPath == "/home/me/live.ndx") {
            EXPECT_EQ(e.kind, RecoveryKind::Program);
            continue;
        }
        ++texts;
        EXPECT_EQ(e.kind, RecoveryKind::Text);
        EXPECT_EQ(fs::path(e.copyPath).extension(), ".txt");
        EXPECT_EQ(read(e.copyPath), e.originalPath.empty() ? "untitled text" : "first\r\nsecond");
    }
    EXPECT_EQ(texts, 2);
    EXPECT_TRUE(ui.boxes.empty());
    for (const RecoveryEntry& e : found) next.Discard(e);
    next.ReleaseClaimed();
    EXPECT_EQ(names(), (std::set<std::string>{next.Session() + ".lock"}));
}

// A program that outgrew the extended form is kept in the plain form: its
// copy changes form in place (no copy of the other form is left) and a
// killed editor's plain copy is offered as such.
TEST_F(RecoveryStoreTest, PlainProgramCopiesReplaceExtendedOnesAndAreOffered) {
    {
        RecoveryStore store(folder());
        ASSERT_TRUE(store.Begin());
        const int n = store.NewDocumentNumber();
        const std::string stem = store.Session() + "-" + std::to_string(n);
        ASSERT_TRUE(store.Write(n, "/big.ndx", "BIG.NDX", "extended"));
        ASSERT_TRUE(store.Write(n, "/big.ndx", "BIG.NDX", "plain\r\n", RecoveryKind::PlainProgram));
        // Both forms share the stem and the .info file and differ in the extension alone, .ndx or
        // .ndr. Exactly one of the two may exist after a Write, or a single document would leave
        // two copies behind.
        EXPECT_EQ(names(), (std::set<std::string>{store.Session() + ".lock", stem + ".ndr",
                                                  stem + ".info"}));
        ASSERT_TRUE(store.Write(n, "/big.ndx", "BIG.NDX", "extended again"));
        EXPECT_EQ(names(), (std::set<std::string>{store.Session() + ".lock", stem + ".ndx",
                                                  stem + ".info"}));
    }
    EXPECT_TRUE(names().empty());
    childWithCopy("/home/me/big.ndx", "HEADM ...\r\n", false, nullptr, RecoveryKind::PlainProgram);
    ScriptedUi ui;
    RecoveryStore next(folder());
    ASSERT_TRUE(next.Begin());
    const std::vector<RecoveryEntry> found = next.ClaimOrphans();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, RecoveryKind::PlainProgram);
    EXPECT_EQ(fs::path(found[0].copyPath).extension(), ".ndr");
    EXPECT_EQ(read(found[0].copyPath), "HEADM ...\r\n");
    EXPECT_TRUE(ui.boxes.empty());
    // The offer says what that form lacks.
    const std::string question = RecoveryQuestion(found);
    EXPECT_NE(question.find("big.ndx (/home/me/big.ndx), "), std::string::npos) << question;
    EXPECT_NE(question.find("kept in the plain form"), std::string::npos) << question;
}

// An editor that has a file open for editing holds its lock: another
// editor is told (under any name leading to the file), the holder itself
// is not, and the lock goes with the last release or with the process,
// also when it is killed.
TEST_F(RecoveryStoreTest, FilesOpenInAnotherEditorAreTold) {
    const std::string file = (dir / "prog.ndx").string();
    put(file, "x");
    RecoveryStore mine(folder()), other(folder());
    ASSERT_TRUE(mine.Begin());
    ASSERT_TRUE(other.Begin());
    EXPECT_FALSE(other.OpenElsewhere(file));
    ASSERT_TRUE(mine.HoldOpenFile(file));
    // Holds are counted per file: two holds need two releases, so after the first release below
    // the other store must still be told that the file is open.
    ASSERT_TRUE(mine.HoldOpenFile(file));  // a second window on it
    EXPECT_FALSE(mine.OpenElsewhere(file));
    EXPECT_TRUE(other.OpenElsewhere(file));
    EXPECT_TRUE(other.OpenElsewhere((dir / "." / "prog.ndx").string()));
    EXPECT_FALSE(other.HoldOpenFile(file));
    mine.ReleaseOpenFile(file);
    EXPECT_TRUE(other.OpenElsewhere(file));
    mine.ReleaseOpenFile(file);
    EXPECT_FALSE(other.OpenElsewhere(file));

    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child reports through its exit code and leaves by _exit, so no destructor runs: not
        // for this store, and not for the copies of the two outer stores that fork gave it. The
        // hold on the file can therefore only have ended with the process.
        auto* store = new RecoveryStore(folder());  // never destroyed
        const bool held = store->Begin() && store->HoldOpenFile(file);
        ::_exit(held ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(other.OpenElsewhere(file));
}

TEST_F(RecoveryStoreTest, RunningEditorKeepsItsCopies) {
    int hold = -1;
    const pid_t pid = childWithCopy("/a.ndx", "x", true, &hold);
    {
        // Claims while the child is still waiting on its pipe and so holds its session.
        RecoveryStore store(folder());
        ASSERT_TRUE(store.Begin());
        EXPECT_TRUE(store.ClaimOrphans().empty());
    }
    ::close(hold);  // the child ends without a clean end of its store
    // Without the wait the child might still be running when the next store claims, and the result
    // would depend on timing. It exits normally here, but its store is never destroyed, so its
    // copy is an orphan all the same.
    int status = 0;
    ::waitpid(pid, &status, 0);
    RecoveryStore store(folder());
    ASSERT_TRUE(store.Begin());
    EXPECT_EQ(store.ClaimOrphans().size(), 1u);
}

TEST_F(RecoveryStoreTest, PartialAndDamagedFilesAreNotOffered) {
    fs::create_directories(folder());
    const fs::path f = folder();
    // A session's name has three parts joined by dashes, and a document number follows it. No
    // process holds this one, so its files count as orphans.
    const std::string dead = "11-22-deadbeef";
    put(f / (dead + "-1.ndx"), "program one");
    put(f / (dead + "-1.info"), FormatRecoveryInfo("/one.ndx", "one.ndx", 5));
    put(f / (dead + "-2.ndx"), "copy without info");
    put(f / (dead + "-3.ndx"), "copy with damaged info");
    put(f / (dead + "-3.info"), "MORVELIN RECOVERY 1\npath=/three.ndx\n");
    put(f / (dead + "-4.info"), FormatRecoveryInfo("/four.ndx", "four.ndx", 6));  // no copy yet
    put(f / (dead + "-1.ndx.tmp-123"), "half");
    put(f / "notes.txt", "a user's file");
    put(f / "x-1.ndx", "not a session's name");
    // The name has the right number of parts; the number is what fails, as 9999999999 is above
    // 2147483647, the largest 32-bit int. Such a file is treated as a stranger's and left alone.
    put(f / "x-y-z-9999999999.ndx", "a number no int holds");
    put(f / "a-b-c-d-1.ndx", "a session's name with a dash too many");
    put(f / "a-b-c-d-1.info", FormatRecoveryInfo("/dashes.ndx", "dashes.ndx", 7));
    // The extension and the kind in the information must agree. Here and in the sixth pair they
    // don't, so neither copy can be offered as either kind.
    put(f / (dead + "-5.txt"), "a text copy whose info says program");
    put(f / (dead + "-5.info"), FormatRecoveryInfo("/five.txt", "five.txt", 8));
    put(f / (dead + "-6.ndx"), "a program copy whose info says text");
    put(f / (dead + "-6.info"), FormatRecoveryInfo("/six.ndx", "six.ndx", 9, RecoveryKind::Text));
    ScriptedUi ui;
    RecoveryStore store(folder());
    ASSERT_TRUE(store.Begin());
    const std::vector<RecoveryEntry> found = store.ClaimOrphans();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].originalPath, "/one.ndx");
    // One box reports all four copies set aside, rather than one box for each.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.last().caption, "Recover unsaved work");
    EXPECT_NE(ui.last().text.find(dead + "-2.ndx.bad"), std::string::npos);
    EXPECT_NE(ui.last().text.find(dead + "-3.ndx.bad"), std::string::npos);
    EXPECT_NE(ui.last().text.find(dead + "-5.txt.bad"), std::string::npos);
    EXPECT_NE(ui.last().text.find(dead + "-6.ndx.bad"), std::string::npos);
    EXPECT_EQ(read(f / "x-y-z-9999999999.ndx"), "a number no int holds");
    EXPECT_EQ(read(f / "a-b-c-d-1.ndx"), "a session's name with a dash too many");
    // Setting aside only adds .bad to the name; the bytes stay for the user to look at.
    EXPECT_EQ(read(f / (dead + "-2.ndx.bad")), "copy without info");
    // Information without a copy and a half-written temporary hold nothing to recover, so they are
    // deleted without being reported.
    EXPECT_FALSE(fs::exists(f / (dead + "-4.info")));
    EXPECT_FALSE(fs::exists(f / (dead + "-1.ndx.tmp-123")));
    EXPECT_EQ(read(f / "notes.txt"), "a user's file");
    EXPECT_EQ(read(f / "x-1.ndx"), "not a session's name");
    // A copy the reader refuses is set aside too.
    store.SetAside(found[0]);
    EXPECT_EQ(read(f / (dead + "-1.ndx.bad")), "program one");
    store.ReleaseClaimed();
    // With its one good copy set aside, the dead session has nothing left to offer, so the release
    // leaves no lock file for it.
    EXPECT_FALSE(fs::exists(f / (dead + ".lock")));
}

// An information file that is a FIFO or a folder never blocks the start:
// its copy is set aside as damaged, as with any unreadable information.
TEST_F(RecoveryStoreTest, InformationThatIsNoRegularFileSetsItsCopyAside) {
    fs::create_directories(folder());
    const fs::path f = folder();
    const std::string dead = "11-22-deadbeef";
    put(f / (dead + "-1.ndx"), "copy with a FIFO for info");
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a plain
    // open would hang this test.
    ASSERT_EQ(::mkfifo((f / (dead + "-1.info")).c_str(), 0600), 0);
    put(f / (dead + "-2.ndx"), "copy with a folder for info");
    // A folder can be opened for reading, but reading from it fails, so this takes another path
    // than the FIFO.
    fs::create_directory(f / (dead + "-2.info"));
    ScriptedUi ui;
    RecoveryStore store(folder());
    ASSERT_TRUE(store.Begin());
    EXPECT_TRUE(store.ClaimOrphans().empty());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.last().text.find(dead + "-1.ndx.bad"), std::string::npos);
    EXPECT_NE(ui.last().text.find(dead + "-2.ndx.bad"), std::string::npos);
    EXPECT_EQ(read(f / (dead + "-1.ndx.bad")), "copy with a FIFO for info");
    store.ReleaseClaimed();
}

TEST_F(RecoveryStoreTest, UnusableFolderIsReportedOnceAndWritesNothing) {
    fs::create_directories(dir);
    // An ordinary file occupies the folder's path, so the folder can't be created.
    put(dir / "recovery", "a file where the folder should be");
    ScriptedUi ui;
    RecoveryStore store(folder());
    EXPECT_FALSE(store.Begin());
    EXPECT_FALSE(store.Write(1, "/x.ndx", "x.ndx", "bytes"));
    // The second attempt fails as well but adds no box: the count below stays at one, so a user
    // isn't told again at every try.
    EXPECT_FALSE(store.Begin());
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(read(dir / "recovery"), "a file where the folder should be");
}

}  // namespace
