/*
 * Exercises the INI settings functions by reading and writing small files, then checking both the
 * values returned and what is left on disk. Most tests share a fixture that points the settings at
 * a file in a fresh folder; its helpers touch that file directly, so a test can compare the raw
 * text with what the settings functions report. The chosen path is state of the whole process,
 * which is why it is set before the first read or write and cleared afterwards. Tests that expect
 * a message box keep a ScriptedUi alive across the calls and inspect the boxes it collected. The
 * last test does without the fixture, and puts back the environment variables it changes.
 */
#include "core/settings/settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/ui/scripted_ui.h"
#include "tests/support/files.h"

using namespace morvelin;
using namespace morvelin::testing;
namespace fs = std::filesystem;

namespace {

// Each test gets its own empty folder and points the settings at a file in it.
class SettingsTest : public ::testing::Test {
protected:
    // The folder is named after the running test, for example
    // settings-test/SettingsTest.ChangesMadeOnDiskAreSeen, so tests run side by side in separate
    // processes do not share a file. The INI file itself is not created here: it stays missing
    // until a test calls put() or makes a successful write.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(MORVELIN_BINARY_DIR) / "settings-test" /
              (std::string(info->test_suite_name()) + "." + info->name());
        // Leftovers of a run that ended before TearDown would otherwise turn up in the file
        // listings and in the first read.
        fs::remove_all(dir);
        fs::create_directories(dir);
        ini = (dir / "MORVELIN.INI").string();
        SetSettingsPath(ini);
    }
    void TearDown() override {
        SetSettingsPath("");
        // The overloads taking an error_code do not throw on file system errors, so a failed
        // cleanup does not fail the test. Owner rights are restored first because a folder without
        // them could not be emptied.
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }

    // Writes the file as another program would: in place, no rename.
    void put(const std::string& content) { WriteFile(ini, content); }
    std::string get() const { return ReadFile(ini); }
    // Hidden names are listed too, so a temporary such as .MORVELIN.INI.123.abc would show up. The
    // order is whatever the file system gives, which does not matter to the callers here, as they
    // expect exactly one name.
    std::vector<std::string> filesInDir() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
        return names;
    }

    fs::path dir;
    std::string ini;
};

// Reading must have no side effect on disk: after two reads that return their defaults the folder
// is still missing. The first write then creates both missing folder levels along with the file.
TEST_F(SettingsTest, MissingFileReadsDefaultsAndFirstWriteCreatesFolderAndFile) {
    SetSettingsPath((dir / "new" / "sub" / "MORVELIN.INI").string());
    EXPECT_EQ(ReadIntSetting("Mode", "TextOnly", 7), 7);
    EXPECT_EQ(ReadTextSetting("Drivers", "MIDI In", "SB16 MIDI In"), "SB16 MIDI In");
    EXPECT_FALSE(fs::exists(dir / "new"));
    EXPECT_TRUE(WriteIntSetting("Mode", "TextOnly", 1));
    EXPECT_EQ(ReadIntSetting("Mode", "TextOnly", 7), 1);
    EXPECT_EQ(ReadFile(dir / "new" / "sub" / "MORVELIN.INI"), "[Mode]\nTextOnly=1\n");
}

// A write removes what writers killed half way left beside the file.
TEST_F(SettingsTest, AWriteRemovesStaleTemporariesOfKilledWriters) {
    // The child exits at once and is reaped, which yields a process number that no longer belongs
    // to a running process. Without the waitpid it would remain as a zombie and its number would
    // still be in use. The number goes into the name of the stale file, marking its writer as
    // dead.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    const fs::path stale = dir / (".MORVELIN.INI." + std::to_string(child) + ".q1W2e3");
    WriteFile(stale, "[Mode]\nhalf");
    EXPECT_TRUE(WriteIntSetting("Mode", "TextOnly", 1));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"MORVELIN.INI"});
}

// The lookup ignores the case of ASCII letters in section and key names, and blanks around the key
// and the value do not count.
TEST_F(SettingsTest, SectionsAndKeysMatchIgnoringCase) {
    put("[MoDe]\n  textONLY = 3 \n[Drivers]\nMIDI In=Port A\n");
    EXPECT_EQ(ReadIntSetting("mode", "TextOnly", 0), 3);
    EXPECT_EQ(ReadIntSetting("MODE", "TEXTONLY", 0), 3);
    EXPECT_EQ(ReadTextSetting("drivers", "midi in", ""), "Port A");
    // Writing under another spelling changes the existing line, keeping its spelling.
    EXPECT_TRUE(WriteIntSetting("mode", "TEXTONLY", 0));
    // Only the value is exchanged: the indentation and the blanks around the equals sign stay,
    // while the blank that followed the old 3 is gone.
    EXPECT_EQ(get(), "[MoDe]\n  textONLY = 0\n[Drivers]\nMIDI In=Port A\n");
    // Non-ASCII letters are not folded.
    put("[Mode]\n\xC4=1\n");
    EXPECT_EQ(ReadIntSetting("Mode", "\xE4", 5), 5);
}

// Storing an empty text is not a deletion. The line File1= remains, so a later text read finds the
// key and returns the empty text instead of the default.
TEST_F(SettingsTest, EmptyTextKeepsTheKeyAndReadsEmpty) {
    put("[Recent File List]\nFile1=/a/SUPERMOD.NDX\nFile2=/b.ndr\n");
    EXPECT_TRUE(WriteTextSetting("Recent File List", "File1", ""));
    EXPECT_EQ(get(), "[Recent File List]\nFile1=\nFile2=/b.ndr\n");
    EXPECT_EQ(ReadTextSetting("Recent File List", "File1", "default"), "");
    // An integer key present with the empty value reads as the default.
    EXPECT_EQ(ReadIntSetting("Recent File List", "File1", 42), 42);
}

// The sample mixes comments, malformed lines, CRLF line ends and a last line without a line end,
// so that one comparison shows whether a rewrite disturbs any of them.
TEST_F(SettingsTest, RewriteKeepsOrderCommentsAndUnknownLines) {
    const std::string before =
        "; Morvelin settings\r\n"
        "stray line before any section\r\n"
        "[Mode]\r\n"
        "TextOnly=0\r\n"
        "# hash comment\r\n"
        "this line has no equals sign\r\n"
        "[unclosed section\r\n"
        "=no key\r\n"
        "ViewText=1\r\n"
        "\r\n"
        "; about colours\r\n"
        "[Colours]\r\n"
        "signal=255\r\n"
        "[Empty]";
    put(before);
    EXPECT_EQ(ReadIntSetting("Mode", "ViewText", 0), 1);  // malformed lines are skipped
    EXPECT_TRUE(WriteIntSetting("Mode", "TextOnly", 1));
    EXPECT_TRUE(WriteIntSetting("Mode", "Use3D", 1));     // new key: end of its section
    EXPECT_TRUE(WriteIntSetting("Empty", "x", 2));        // section without keys, no last EOL
    EXPECT_TRUE(WriteTextSetting("Views", "mode", "3"));  // new section: end of file
    // "[unclosed section" does not start a section, so ViewText still belongs to [Mode]. Use3D
    // goes straight after ViewText, ahead of the blank line that separates the sections. [Empty]
    // first gets the line end it lacked, the new section is set off by a blank line, and the added
    // lines use CRLF like the rest of the file.
    EXPECT_EQ(get(),
              "; Morvelin settings\r\n"
              "stray line before any section\r\n"
              "[Mode]\r\n"
              "TextOnly=1\r\n"
              "# hash comment\r\n"
              "this line has no equals sign\r\n"
              "[unclosed section\r\n"
              "=no key\r\n"
              "ViewText=1\r\n"
              "Use3D=1\r\n"
              "\r\n"
              "; about colours\r\n"
              "[Colours]\r\n"
              "signal=255\r\n"
              "[Empty]\r\n"
              "x=2\r\n"
              "\r\n"
              "[Views]\r\n"
              "mode=3\r\n");
}

// Blocks with the same section name act as one section when searched, and the first match counts:
// k reads 1, not 2 or 3.
TEST_F(SettingsTest, RepeatedSectionsAndKeysFirstOneWins) {
    put("[A]\nk=1\nk=2\n[B]\nj=0\n[a]\nk=3\nm=4\n");
    EXPECT_EQ(ReadIntSetting("A", "k", 0), 1);
    EXPECT_EQ(ReadIntSetting("A", "m", 0), 4);  // found in the second block
    EXPECT_TRUE(WriteIntSetting("A", "m", 5));
    EXPECT_TRUE(WriteIntSetting("A", "n", 6));
    // The existing m is changed where it stands, in the second block, whereas the new key n is
    // added at the end of the first block.
    EXPECT_EQ(get(), "[A]\nk=1\nk=2\nn=6\n[B]\nj=0\n[a]\nk=3\nm=5\n");
}

// The leading decimal digits are taken and reduced to a signed 16-bit value: 70000 - 65536 = 4464,
// and 65535 - 65536 = -1. Text without leading digits gives 0, and parsing stops at the first
// other character, so 0x10 gives 0 as well.
TEST_F(SettingsTest, IntegersReadAsSixteenBitLeadingDecimal) {
    const struct {
        const char* text;
        int16_t expected;
    } cases[] = {
        {"70000", 4464},
        {"-5", -5},
        {"12abc", 12},
        {"abc", 0},
        {"65535", -1},
        {"32768", -32768},
        {"-32769", 32767},
        {"+17", 17},
        {"  9 ", 9},
        {"- 5", 0},
        {"0x10", 0},
        {"\"21\"", 21},
        // Far beyond 32 bits: wraps like the classic arithmetic, never traps
        // (the value mod 2^32 is 0x630FFFFF, whose low half reads -1).
        {"99999999999999999999", -1},
    };
    std::string file = "[N]\n";
    int i = 0;
    for (const auto& c : cases) file += "k" + std::to_string(i++) + "=" + c.text + "\n";
    put(file);
    // The counter restarts so that k0, k1 and so on line up with the same cases as when the file
    // was built. The default passed below is 3, which no case expects, so a 0 for "abc" proves
    // that the key was found and parsed.
    i = 0;
    for (const auto& c : cases) {
        const std::string key = "k" + std::to_string(i++);
        EXPECT_EQ(ReadIntSetting("N", key, 3), c.expected) << c.text;
    }
    // Values written are the decimal text of the int given.
    EXPECT_TRUE(WriteIntSetting("N", "w", -12345));
    // The file receives the full text 70000; the narrowing to 4464 happens on reading.
    EXPECT_TRUE(WriteIntSetting("N", "big", 70000));
    EXPECT_EQ(ReadTextSetting("N", "w", ""), "-12345");
    EXPECT_EQ(ReadIntSetting("N", "big", 0), 4464);
}

// Blanks at the ends and quotes that belong to the text must survive a write and a read. Line
// breaks cannot be kept in a one-line value, so each \r or \n becomes one blank: \n gives one and
// \r\n gives two, hence "two lines  here".
TEST_F(SettingsTest, TextsRoundTripBlanksQuotesAndLineBreaks) {
    const struct {
        std::string written, read;
    } cases[] = {
        {"plain", "plain"},
        {"  leading and trailing  ", "  leading and trailing  "},
        {"\"quoted\"", "\"quoted\""},
        {"'single'", "'single'"},
        {"a=b;c[d]", "a=b;c[d]"},
        {"two\nlines\r\nhere", "two lines  here"},
        {"\"", "\""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string key = "t" + std::to_string(i);
        EXPECT_TRUE(WriteTextSetting("Texts", key, cases[i].written));
        // The default "?" differs from the expected texts, so a key that was lost cannot pass as a
        // correct read.
        EXPECT_EQ(ReadTextSetting("Texts", key, "?"), cases[i].read) << cases[i].written;
    }
    // A line break can never inject a key of its own.
    EXPECT_EQ(ReadTextSetting("Texts", "lines", "none"), "none");
    // Hand-written quotes are taken off.
    put("[T]\na=\"  x \"\nb='y'\n");
    // The quotes protect the blanks inside them, so only the quotes disappear.
    EXPECT_EQ(ReadTextSetting("T", "a", ""), "  x ");
    EXPECT_EQ(ReadTextSetting("T", "b", ""), "y");
}

TEST_F(SettingsTest, NamesThatCannotBeStoredStillRoundTrip) {
    // Help Dialogs keys are box captions; they may hold any character.
    const std::string caption = "Warning = [beware]; #1";
    EXPECT_TRUE(WriteIntSetting("Help Dialogs", caption, 1));
    EXPECT_TRUE(WriteIntSetting("Odd]Section", "[key", 2));
    EXPECT_EQ(ReadIntSetting("Help Dialogs", caption, 0), 1);
    EXPECT_EQ(ReadIntSetting("Odd]Section", "[key", 0), 2);
    // Characters that would break the line syntax are stored as underscores: the equals sign in a
    // key, a bracket at the start of a key, and the closing bracket in a section name. Brackets,
    // semicolons and hashes further inside a key are harmless and stay. The reads above still pass
    // the original names, so a lookup has to apply the same replacement as a write.
    EXPECT_EQ(get(), "[Help Dialogs]\nWarning _ [beware]; #1=1\n\n[Odd_Section]\n_key=2\n");
}

// A name of blanks only counts as empty, just like "". Both refused writes raise a box and leave
// the file uncreated, while a read with an empty name simply returns its default.
TEST_F(SettingsTest, EmptyNameIsAnInternalErrorAndWritesNothing) {
    ScriptedUi s;
    EXPECT_FALSE(WriteIntSetting("", "key", 1));
    EXPECT_FALSE(WriteTextSetting("Mode", "  ", "x"));
    ASSERT_EQ(s.boxes.size(), 2u);
    // rfind with start position 0 can match only at the beginning, so this checks a prefix and
    // leaves the line number in the caption open.
    EXPECT_EQ(s.boxes[0].caption.rfind("Assertion Failed at line ", 0), 0u);
    EXPECT_FALSE(fs::exists(ini));
    EXPECT_EQ(ReadIntSetting("", "key", 9), 9);
}

TEST_F(SettingsTest, AtomicWriteLeavesOnlyTheFileAndKeepsPermissions) {
    put("[Mode]\nTextOnly=0\n");
    ASSERT_EQ(chmod(ini.c_str(), 0640), 0);
    // A reader that has the old file open keeps seeing it whole: the file is
    // replaced by a rename, never rewritten in place.
    std::ifstream oldReader(ini, std::ios::binary);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(WriteIntSetting("Mode", "k" + std::to_string(i), i));
    std::stringstream oldText;
    // The text is read through the stream opened before the twenty writes. After a rename that
    // stream still refers to the old file, so it must deliver the old text; a rewrite in place
    // would show the new keys here.
    oldText << oldReader.rdbuf();
    EXPECT_EQ(oldText.str(), "[Mode]\nTextOnly=0\n");
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"MORVELIN.INI"});
    struct stat st {};
    ASSERT_EQ(stat(ini.c_str(), &st), 0);
    // A renamed file brings its own mode with it, so 0640 survives only if the writer copies the
    // mode of the old file. The mask drops the bits that hold the file type.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadIntSetting("Mode", "k19", 0), 19);
}

// A rename onto the link itself would put a regular file in its place and leave the target with
// the old text. The write therefore has to go to the file the link points at.
TEST_F(SettingsTest, SymbolicLinkStaysAndItsTargetIsRewritten) {
    const fs::path real = dir / "real.ini";
    { std::ofstream(real) << "[A]\nx=1\n"; }
    const fs::path link = dir / "link.ini";
    fs::create_symlink(real, link);
    SetSettingsPath(link.string());
    EXPECT_TRUE(WriteIntSetting("A", "x", 2));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "[A]\nx=2\n");
}

// Each step changes the file behind the back of the settings functions, after an earlier read has
// had the chance to remember the old contents.
TEST_F(SettingsTest, ChangesMadeOnDiskAreSeen) {
    put("[Mode]\nTextOnly=1\n");
    EXPECT_EQ(ReadIntSetting("Mode", "TextOnly", 0), 1);
    // Same size, at once, in place: the file times may not even change.
    put("[Mode]\nTextOnly=2\n");
    EXPECT_EQ(ReadIntSetting("Mode", "TextOnly", 0), 2);
    // Another editor replaced the file.
    const std::string other = (dir / "other").string();
    { std::ofstream(other) << "[Mode]\nTextOnly=3\nViewText=1\n"; }
    ASSERT_EQ(rename(other.c_str(), ini.c_str()), 0);
    EXPECT_EQ(ReadIntSetting("Mode", "TextOnly", 0), 3);
    // A write starts from what is on disk now, so the other editor's key stays.
    put("[Mode]\nTextOnly=3\nViewText=1\nSampleMode=1\n");
    EXPECT_TRUE(WriteIntSetting("Mode", "Use3D", 1));
    EXPECT_EQ(get(), "[Mode]\nTextOnly=3\nViewText=1\nSampleMode=1\nUse3D=1\n");
    fs::remove(ini);
    // Values read earlier do not outlive the file: once it is removed, the default comes back
    // instead of the 3 read before.
    EXPECT_EQ(ReadIntSetting("Mode", "TextOnly", 0), 0);
}

// The first read lets the parent remember 0 before the child changes the file, so the final read
// shows whether stale values are noticed.
TEST_F(SettingsTest, ChangeBySecondProcessIsSeen) {
    put("[Mode]\nTextOnly=0\n");
    EXPECT_EQ(ReadIntSetting("Mode", "TextOnly", 5), 0);
    // The child leaves through _exit, so it does not run TearDown, which would delete the folder
    // the parent is still using. Its exit status is 0 only if its write succeeded.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child writes through its own copy of the cache.
        _exit(WriteIntSetting("Mode", "TextOnly", 4) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadIntSetting("Mode", "TextOnly", 5), 4);
}

// A file that exists but cannot be read must not be taken for an empty one, because a write based
// on that would wipe out its contents. The folder is writable, so replacing the file would be
// possible; the refusal has to come from the failed read.
TEST_F(SettingsTest, UnreadableFileIsNeverOverwritten) {
    // The folder is open to everyone and the file readable by no one but
    // root, so that a root run can check this in a child that gives up root.
    char folder[] = "/tmp/morvelin-unreadable-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    ASSERT_EQ(chmod(folder, 0777), 0);
    const std::string path = std::string(folder) + "/MORVELIN.INI";
    { std::ofstream(path) << "[Mode]\nTextOnly=1\n"; }
    ASSERT_EQ(chmod(path.c_str(), 0200), 0);
    // Returns a number instead of using test macros, because a failure recorded in a forked child
    // would not reach the parent. As an exit status, 1 to 5 tell which step failed.
    auto check = [&]() -> int {
        SetSettingsPath(path);
        ScriptedUi s;
        if (ReadIntSetting("Mode", "TextOnly", 7) != 7) return 1;  // reads as empty
        if (WriteIntSetting("Mode", "TextOnly", 2)) return 2;
        if (WriteIntSetting("Mode", "Use3D", 2)) return 3;
        if (s.boxes.size() != 1) return 4;  // reported once
        if (s.boxes[0].text.find("cannot be read (Permission denied)") == std::string::npos)
            return 5;
        return 0;
    };
    // Permission bits do not stop root from reading, so under root the check runs in a child with
    // an ordinary user number.
    if (geteuid() == 0) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The group has to be changed first, since a process that has given up root may no
            // longer change it. Status 10 keeps this failure apart from the results of the check.
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
            _exit(check());
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        EXPECT_EQ(check(), 0);
    }
    // The read permission is given back so that the test itself can verify that the contents are
    // unchanged.
    chmod(path.c_str(), 0600);
    EXPECT_EQ(ReadFile(path), "[Mode]\nTextOnly=1\n");
    fs::remove_all(folder);
}

TEST_F(SettingsTest, NonFileInPlaceOfTheFileIsReportedOnceAndLeftAlone) {
    // The order matters. The folder comes first and uses up the single report for this path, so
    // the pass with the FIFO expects no box although its ScriptedUi is new.
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "fifo" : "directory");
        fs::remove_all(ini);
        if (fifo)
            ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0);  // opening must not block
        else
            fs::create_directories(ini);
        ScriptedUi s;
        EXPECT_EQ(ReadIntSetting("Mode", "TextOnly", 7), 7);
        EXPECT_FALSE(WriteIntSetting("Mode", "TextOnly", 2));
        EXPECT_FALSE(WriteIntSetting("Mode", "TextOnly", 3));
        ASSERT_EQ(s.boxes.size(), fifo ? 0u : 1u);  // reported once per file and run
        if (!fifo) {
            // The folder in place of the file is named as one.
            EXPECT_EQ(s.boxes[0].text,
                      SettingsWriteFailedText(
                          ini,
                          "the file exists but cannot be read (it is a folder), so it was "
                          "left unchanged"));
            EXPECT_EQ(s.boxes[0].caption, "");
            EXPECT_EQ(s.boxes[0].icon, BoxIcon::Warning);
        }
        EXPECT_EQ(fs::is_fifo(ini), fifo);
        EXPECT_EQ(fs::is_directory(ini), !fifo);
    }
}

// Values that could not be saved stay readable for as long as the program runs, and they are
// written out by the next write that succeeds, even if that write is for another key.
TEST_F(SettingsTest, FailedWriteKeepsValuesForTheRunAndStoresThemLater) {
    // The folder cannot be created: a file stands in its place.
    const fs::path blocker = dir / "blocked";
    { std::ofstream(blocker) << "not a folder"; }
    const std::string path = (blocker / "MORVELIN.INI").string();
    SetSettingsPath(path);
    ScriptedUi s;
    EXPECT_FALSE(WriteIntSetting("Mode", "TextOnly", 1));
    EXPECT_FALSE(WriteTextSetting("Mode", "Name", "x"));
    // Two writes failed, but only the first raised a box.
    ASSERT_EQ(s.boxes.size(), 1u);
    EXPECT_EQ(s.boxes[0].text.rfind("The settings could not be saved to \"" + path + "\": ", 0),
              0u);
    EXPECT_EQ(ReadIntSetting("Mode", "TextOnly", 9), 1);
    EXPECT_EQ(ReadTextSetting("Mode", "Name", ""), "x");
    // Once writing works again, everything pending is stored.
    fs::remove(blocker);
    EXPECT_TRUE(WriteIntSetting("Mode", "Use3D", 0));
    // The folder is now created, and the file holds the two pending values in the order they were
    // set, followed by the new one.
    EXPECT_EQ(ReadFile(path), "[Mode]\nTextOnly=1\nName=x\nUse3D=0\n");
    EXPECT_EQ(s.boxes.size(), 1u);
}

TEST_F(SettingsTest, AFailedWriteLeavesNoTemporaryFile) {
    put("[Mode]\nTextOnly=0\n");
    // A file size limit makes writing the new file fail half-way (EFBIG).
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when the size limit is exceeded. With the signal
    // ignored, the write call returns an error that the code under test can handle.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Eight bytes are far less than the 100 characters to be stored. Only the soft limit is
    // lowered, so it can be raised again below without special rights.
    small.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ScriptedUi s;
    const bool written = WriteTextSetting("Mode", "Name", std::string(100, 'x'));
    // The limit applies to the whole process, so it is lifted before the checks, whose own output
    // to a file could otherwise be cut off.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(s.boxes.size(), 1u);
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"MORVELIN.INI"});
    // The old text is intact because the failure hit the replacement file before it took the place
    // of this one.
    EXPECT_EQ(get(), "[Mode]\nTextOnly=0\n");
}

TEST_F(SettingsTest, HugeOrBinaryFilesAreHandled) {
    // The explicit length of 27 is needed because the text contains a zero byte, at which a plain
    // C string would end. The bytes count 8 for the first section, 12 for the garbage line and 7
    // for the rest.
    std::string binary("[A]\nk=1\n\0\xff\xfe garbage\n[B]\nz=2", 27);
    put(binary);
    EXPECT_EQ(ReadIntSetting("A", "k", 0), 1);
    EXPECT_EQ(ReadIntSetting("B", "z", 0), 2);
    EXPECT_TRUE(WriteIntSetting("B", "z", 3));
    EXPECT_EQ(get(), std::string("[A]\nk=1\n\0\xff\xfe garbage\n[B]\nz=3", 27));
    // A byte-order mark before the first section does not hide it.
    put("\xEF\xBB\xBF[Mode]\nTextOnly=1\n");
    EXPECT_EQ(ReadIntSetting("Mode", "TextOnly", 0), 1);
}

// Checks the order of precedence by removing or adding one source at a time. The path is worked
// out anew on each call, so a changed variable takes effect without a restart.
TEST(SettingsLocation, OverrideThenEnvironmentThenXdgThenHome) {
    const char* savedIni = std::getenv("MORVELIN_INI");
    // The values are copied because later setenv calls may invalidate what getenv returned. The
    // saved pointers are used afterwards only to tell an unset variable from an empty one.
    const std::string keepIni = savedIni ? savedIni : "";
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string keepXdg = savedXdg ? savedXdg : "";
    const char* savedHome = std::getenv("HOME");
    const std::string keepHome = savedHome ? savedHome : "";

    SetSettingsPath("");
    unsetenv("MORVELIN_INI");
    setenv("XDG_CONFIG_HOME", "/xdg/conf", 1);
    EXPECT_EQ(SettingsPath(), "/xdg/conf/morvelin/MORVELIN.INI");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(SettingsPath(), "/home/someone/.config/morvelin/MORVELIN.INI");
    // A relative XDG_CONFIG_HOME is passed over, so the result is the same as when it is unset.
    setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(SettingsPath(), "/home/someone/.config/morvelin/MORVELIN.INI");
    setenv("MORVELIN_INI", "/tmp/elsewhere.ini", 1);
    EXPECT_EQ(SettingsPath(), "/tmp/elsewhere.ini");
    SetSettingsPath("/tmp/override.ini");
    EXPECT_EQ(SettingsPath(), "/tmp/override.ini");
    SetSettingsPath("");
    EXPECT_EQ(SettingsPath(), "/tmp/elsewhere.ini");

    // The environment variable is honoured by reads and writes.
    const fs::path file = fs::path(MORVELIN_BINARY_DIR) / "settings-test" / "env.ini";
    fs::create_directories(file.parent_path());
    // With an old copy removed, the existence check after the write proves that this write created
    // the file.
    fs::remove(file);
    setenv("MORVELIN_INI", file.c_str(), 1);
    EXPECT_TRUE(WriteIntSetting("Mode", "TextOnly", 1));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(ReadIntSetting("Mode", "TextOnly", 0), 1);
    fs::remove(file);

    // A variable that was unset must be removed again, since setting it to an empty text would
    // leave it defined for the tests that follow.
    auto restore = [](const char* name, const std::string& v, bool had) {
        if (had)
            setenv(name, v.c_str(), 1);
        else
            unsetenv(name);
    };
    restore("MORVELIN_INI", keepIni, savedIni != nullptr);
    restore("XDG_CONFIG_HOME", keepXdg, savedXdg != nullptr);
    restore("HOME", keepHome, savedHome != nullptr);
}

}  // namespace
