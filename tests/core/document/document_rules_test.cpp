#include "core/document/document_rules.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>

#include "core/document/document_io.h"
#include "core/nodrel/nodrel_writer.h"
#include "tests/core/textview/view_fixture.h"
#include "tests/support/box_checks.h"
#include "tests/support/files.h"

namespace morvelin::testing {
namespace {

namespace fs = std::filesystem;

TEST(DocumentRules, BackupNameInTheSameFolder) {
    struct Case {
        const char* path;
        const char* backup;
    } cases[] = {
        {"/data/X.NDR", "/data/X.bak"},
        {"/my.dir/X.NDR", "/my.dir/X.bak"},
        {"/data/X.Y.NDR", "/data/X.bak"},
        {"/data/NODOT", "/data/NODOT.bak"},
        {"X.ndx", "X.bak"},
        {"/data/X.bak", "/data/X.bak.bak"},  // never the file itself
    };
    for (const Case& c : cases) EXPECT_EQ(BackupFileName(c.path), c.backup) << c.path;
}

TEST(DocumentRules, TitleAndPathMarking) {
    DocumentState d;
    d.SetPathName(kUntitledProgramPath);
    EXPECT_EQ(d.Title(), "UNTITLED.NDX");
    d.SetModifiedFlag(true);
    EXPECT_EQ(d.Title(), "UNTITLED.NDX*");
    EXPECT_EQ(d.PathName(), "~untitled.ndx");
    EXPECT_EQ(d.UnmarkedPath(), "untitled.ndx");
    d.SetModifiedFlag(true);  // no change: no second mark
    EXPECT_EQ(d.Title(), "UNTITLED.NDX*");
    EXPECT_EQ(d.PathName(), "~untitled.ndx");
    // Save As: the mark removed, saved (unmodified), the new path set.
    d.MarkPath(false);
    d.SetModifiedFlag(false);
    EXPECT_EQ(d.Title(), "UNTITLED.NDX");
    d.SetPathName("/home/u/prog.ndx");
    EXPECT_EQ(d.PathName(), "/home/u/prog.ndx");
    EXPECT_EQ(d.Title(), "PROG.NDX");
    // A title of its own (a SuperModule window) keeps its text.
    d.SetTitle("Editing SuperModule main");
    d.SetModifiedFlag(true);
    EXPECT_EQ(d.Title(), "Editing SuperModule main*");
    d.SetModifiedFlag(false);
    EXPECT_EQ(d.Title(), "Editing SuperModule main");
    EXPECT_EQ(d.PathName(), "/home/u/prog.ndx");
}

TEST(DocumentRules, RecentFileListInMemory) {
    std::vector<std::string> list;
    for (const char* p : {"/a", "/b", "/c", "/d", "/e"}) AddToRecentFiles(list, p);
    EXPECT_EQ(list, (std::vector<std::string>{"/e", "/d", "/c", "/b"}));
    AddToRecentFiles(list, "/c");
    EXPECT_EQ(list, (std::vector<std::string>{"/c", "/e", "/d", "/b"}));
    AddToRecentFiles(list, " SUPERMOD");
    EXPECT_EQ(list, (std::vector<std::string>{"/c", "/e", "/d", "/b"}));
    // A new program and one fetched from the device have no file to open.
    AddToRecentFiles(list, kReceivedProgramPath);
    AddToRecentFiles(list, kUntitledProgramPath);
    EXPECT_EQ(list, (std::vector<std::string>{"/c", "/e", "/d", "/b"}));
}

TEST_F(ViewTest, RecentFileCleanUpAtStartUp) {
    const struct {
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        {"File1", "/x/prog.ndx", "/x/prog.ndx"},
        {"File2", "/x/ SUPERMOD", ""},
        {"File3", "/x/SUPERMOD.NDX", ""},                 // substring match
        {"File4", "/x/supermod.ndx", "/x/supermod.ndx"},  // letter case counts
        {"File5", "/x/UNTITLED.TXT", ""},
        {"File7", "SUPERMOD", ""},
    };
    for (const auto& c : cases) WriteTextSetting(kRecentFileSection, c.key, c.value);
    CleanRecentFileSettings();
    for (const auto& c : cases)
        EXPECT_EQ(ReadTextSetting(kRecentFileSection, c.key, "?"), c.after) << c.key;
    EXPECT_EQ(ReadTextSetting(kRecentFileSection, "File6", "?"), "?");  // not created
}

TEST_F(ViewTest, WritableTestAndSaveWithBackup) {
    Read(kViewProgram);
    const std::string path = Path("PROG.NDR");
    EXPECT_TRUE(IsWritable(path));  // does not exist yet
    EXPECT_TRUE(CanSaveInPlace(path));
    EXPECT_FALSE(CanSaveInPlace(kUntitledProgramPath));
    EXPECT_FALSE(CanSaveInPlace("relative.ndx"));

    // First save: no backup; the plain form asks its caption box.
    ASSERT_TRUE(SaveProgramFile(*program, path));
    EXPECT_FALSE(std::filesystem::exists(Path("PROG.bak")));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.last().caption, "Saving Nodrel");
    const std::string first = ReadFile(path);

    // Second save: the old file becomes the backup (an older one replaced).
    WriteFile(Path("PROG.bak"), "old backup");
    F("filt", "gain")->SetValue("7");
    ASSERT_TRUE(SaveProgramFile(*program, path));
    EXPECT_EQ(ReadFile(Path("PROG.bak")), first);
    EXPECT_NE(ReadFile(path).find(" 7 "), std::string::npos);

    // A read-only file (also for root) is not written, nor backed up.
    const std::string before = ReadFile(path);
    ::chmod(path.c_str(), 0444);
    ui.clear();
    EXPECT_FALSE(IsWritable(path));
    EXPECT_FALSE(CanSaveInPlace(path));
    EXPECT_FALSE(SaveProgramFile(*program, path));
    ASSERT_EQ(ui.boxes.size(), 1u);
    ExpectLastBox(ui, path, "Cannot write to file", BoxIcon::Warning);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(ReadFile(Path("PROG.bak")), first);
    ::chmod(path.c_str(), 0644);
    EXPECT_FALSE(IsWritable(dir.string()));  // a folder is no file to write
}

// Why a document's file may not be saved to, and the sentence Save shows
// before it asks for another name.
TEST_F(ViewTest, WhyAFileMayNotBeWritten) {
    const std::string file = Path("RO.NDX");
    WriteFile(file, "x");
    struct Case {
        std::string path;
        mode_t mode;  // for `file` only
        std::string why;
    };
    const Case cases[] = {
        {file, 0644, ""},
        {file, 0444, "the file is read-only"},
        {Path("MISSING.NDX"), 0, ""},  // Save creates it
        {kUntitledProgramPath, 0, ""},
        {kSuperModulePath, 0, ""},
        {"relative.ndx", 0, ""},
        {dir.string(), 0, "it is a folder"},
    };
    for (const Case& c : cases) {
        if (c.path == file) ::chmod(file.c_str(), c.mode);
        EXPECT_EQ(WhyNotWritable(c.path), c.why) << c.path << " " << c.mode;
    }
    ::chmod(file.c_str(), 0644);
    EXPECT_EQ(NotWritableSaveText("/p/x.ndx", "the file is read-only"),
              "The program cannot be saved to \"/p/x.ndx\" because the file is read-only. "
              "Choose another name for it.");
    EXPECT_EQ(NotWritableSaveText("/p/x.ndx", "the folder: Permission denied"),
              "The program cannot be saved to \"/p/x.ndx\" because its folder takes no new "
              "files (Permission denied). Choose another name for it.");
    EXPECT_EQ(NotWritableSaveText("/p/x.ndx", "Input/output error"),
              "The program cannot be saved to \"/p/x.ndx\" because of an error (Input/output "
              "error). Choose another name for it.");
}

// A program of this many knobs needs more archive numbers than the
// extended form holds (each knob is a module and two fields).
std::string KnobProgram(int knobs) {
    std::string text = "HEADM adc t g adc-null adc-null\r\n";
    for (int i = 0; i < knobs; ++i) text += "KNOB k" + std::to_string(i) + " 0.5\r\n";
    return text + "TAIL tail\r\n";
}

// The extended form's limit is said before anything is written: Save As
// .ndx of a program beyond it is refused with the numbers and the way out,
// the old file stays as it was and no backup is made; .ndr saves it.
TEST_F(ViewTest, SaveRefusesAProgramBeyondTheExtendedFormBeforeWriting) {
    Read(KnobProgram(12000));
    const ExtendedFormSize size = MeasureExtendedForm(*program);
    EXPECT_FALSE(size.Fits());
    EXPECT_GT(size.objects, size_t(kMaxArchiveIndex));
    const std::string path = Path("BIG.NDX");
    WriteFile(path, "the old file");
    ui.clear();
    EXPECT_FALSE(SaveProgramFile(*program, path));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.last().caption, "Cannot save file");
    const std::string& text = ui.last().text;
    EXPECT_NE(text.find("needs " + std::to_string(size.objects / 1000) + " "), std::string::npos)
        << text;
    EXPECT_NE(text.find("at most 32 766"), std::string::npos) << text;
    EXPECT_NE(text.find("(.ndr)"), std::string::npos) << text;
    EXPECT_EQ(ReadFile(path), "the old file");
    EXPECT_FALSE(fs::exists(Path("BIG.bak")));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != "test.ini") left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"BIG.NDX"});

    ui.clear();
    EXPECT_TRUE(SaveProgramFile(*program, Path("BIG.ndr")));
}

// The measure agrees with the archive: a program it says fits is stored,
// one of a single number more is not.
TEST_F(ViewTest, TheMeasureOfTheExtendedFormIsTheArchivesOwn) {
    Read(KnobProgram(10));
    const ExtendedFormSize small = MeasureExtendedForm(*program);
    std::string bytes, error;
    ASSERT_TRUE(ProgramArchive(*program, bytes, error)) << error;
    EXPECT_TRUE(small.Fits());
    EXPECT_EQ(small.bytes, bytes.size());
    EXPECT_TRUE(ExtendedFormRefusal(small).empty());
    // Knobs cost the same each: fill the form to its last number.
    const size_t perKnob = small.objects - MeasureExtendedForm(*[&] {
                                               Read(KnobProgram(9));
                                               return program.get();
                                           }())
                                               .objects;
    const size_t knobs = 10 + (kMaxArchiveIndex - small.objects) / perKnob;
    Read(KnobProgram(int(knobs)));
    ASSERT_TRUE(MeasureExtendedForm(*program).Fits());
    EXPECT_TRUE(ProgramArchive(*program, bytes, error)) << error;
    Read(KnobProgram(int(knobs + 1)));
    EXPECT_FALSE(MeasureExtendedForm(*program).Fits());
    EXPECT_FALSE(ProgramArchive(*program, bytes, error));
}

TEST_F(ViewTest, SaveStopsWhenTheBackupCannotBeMade) {
    // Something other than an older backup file holds the backup name: it
    // is left alone, the save is refused with the "Cannot make backup" box
    // and the file on disk keeps its contents.
    Read(kViewProgram);
    const std::string path = Path("PROG.NDX");
    ASSERT_TRUE(SaveProgramFile(*program, path));
    const std::string saved = ReadFile(path);
    F("filt", "gain")->SetValue("7");
    for (bool withContents : {false, true}) {
        std::filesystem::create_directory(Path("PROG.bak"));
        if (withContents) WriteFile(Path("PROG.bak") + "/keep.txt", "keep");
        ui.clear();
        EXPECT_FALSE(SaveProgramFile(*program, path)) << withContents;
        ASSERT_EQ(ui.boxes.size(), 1u);
        ExpectLastBox(ui, Path("PROG.bak"), "Cannot make backup");
        EXPECT_TRUE(std::filesystem::is_directory(Path("PROG.bak")));
        EXPECT_EQ(ReadFile(path), saved);
        if (withContents) {
            EXPECT_EQ(ReadFile(Path("PROG.bak") + "/keep.txt"), "keep");
        }
    }
}

TEST_F(ViewTest, OpenProgramFileAndItsFailures) {
    EXPECT_TRUE(OpenProgramFile(*program, " supermod"));
    EXPECT_EQ(program->Count(), 0u);
    EXPECT_TRUE(ui.boxes.empty());

    const std::string missing = Path("missing.ndr");
    EXPECT_FALSE(OpenProgramFile(*program, missing));
    ASSERT_EQ(ui.boxes.size(), 1u);
    ExpectLastBox(ui, missing, "Cannot open file", BoxIcon::Error);

    WriteFile(Path("p.ndr"), kViewProgram);
    ui.clear();
    ASSERT_TRUE(OpenProgramFile(*program, Path("p.ndr")));
    EXPECT_EQ(program->Count(), 6u);
    EXPECT_TRUE(ui.boxes.empty());
    // Connections are resolved.
    EXPECT_NE(F("filt", "in")->source(), nullptr);
}

// A folder, a FIFO or a file above the size limit opened as a program:
// the usual box, with the reason in its detail line; nothing hangs and
// nothing is thrown.
TEST_F(ViewTest, OpeningWhatIsNoProgramFileSaysWhy) {
    fs::create_directory(Path("folder.ndr"));
    ASSERT_EQ(mkfifo(Path("fifo.ndr").c_str(), 0600), 0);
    { std::ofstream big(Path("big.ndr")); }
    fs::resize_file(Path("big.ndr"), kMaxProgramFileBytes + 1);  // sparse
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {{"folder.ndr", "it is a folder"},
                 {"fifo.ndr", "it is not a regular file"},
                 {"big.ndr", "it is larger than 64 MiB"}};
    for (const auto& c : cases) {
        ui.clear();
        EXPECT_FALSE(OpenProgramFile(*program, Path(c.name))) << c.name;
        ASSERT_TRUE(ExpectOneBox(ui, Path(c.name), "Cannot open file", BoxIcon::Error)) << c.name;
        EXPECT_EQ(ui.boxes[0].detail, c.reason) << c.name;
        EXPECT_EQ(program->Count(), 0u) << c.name;
    }
}

// Opening a program removes what interrupted saves of it left behind.
TEST_F(ViewTest, OpeningAProgramRemovesStaleTemporariesOfItsSaves) {
    WriteFile(Path("p.ndr"), kViewProgram);
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    const std::string stale = Path((".p.ndr." + std::to_string(child) + ".Ab12Cd").c_str());
    WriteFile(stale, "half a program");
    ASSERT_TRUE(OpenProgramFile(*program, Path("p.ndr")));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(Path("p.ndr")));
}

// Saving over a file without write permission is refused (also for root)
// with the reason in the detail line; the file stays.
TEST_F(ViewTest, SavingOverAReadOnlyFileSaysWhy) {
    Read(kViewProgram);
    WriteFile(Path("ro.ndr"), "kept");
    fs::permissions(Path("ro.ndr"), fs::perms::owner_read);
    EXPECT_FALSE(SaveProgramFile(*program, Path("ro.ndr")));
    ASSERT_TRUE(ExpectOneBox(ui, Path("ro.ndr"), "Cannot write to file", BoxIcon::Warning));
    EXPECT_EQ(ui.boxes[0].detail, "the file is read-only");
    EXPECT_EQ(ReadFile(Path("ro.ndr")), "kept");
}

TEST_F(ViewTest, LoadReceivedText) {
    Read(kViewProgram);
    DocumentState state;
    state.SetPathName("/x/old.ndx");
    std::string text = "HEADM adc \"got\" tag k9-out adc-null\r\nKNOB k9 0.75\r\nTAIL tail\r\n";
    text += std::string(1, '\0') + "garbage after the end";
    ASSERT_TRUE(LoadReceivedProgram(state, *program, text));
    EXPECT_EQ(state.PathName(), "untitled.ndr");
    EXPECT_EQ(state.Title(), "UNTITLED.NDR");
    EXPECT_EQ(Order(), (std::vector<std::string>{"adc", "k9", "tail"}));
    EXPECT_NE(F("adc", "out_left")->source(), nullptr);
    // A received text far larger than the device's buffer is read whole.
    std::string big = "HEADM adc \"big\" tag adc-null adc-null\r\n";
    for (int i = 0; i < 2000; ++i) big += "KNOB k" + std::to_string(i) + " 0.5\r\n";
    big += "TAIL tail\r\n";
    ASSERT_GT(big.size(), 16384u);
    ASSERT_TRUE(LoadReceivedProgram(state, *program, big));
    EXPECT_EQ(program->Count(), 2002u);
    // Nothing readable: false, the program left empty.
    EXPECT_FALSE(LoadReceivedProgram(state, *program, ""));
    EXPECT_EQ(program->Count(), 0u);
}

}  // namespace
}  // namespace morvelin::testing

namespace morvelin::testing {
namespace {

// A file that does not open shows one box, with the reason below its text:
// the system's error, why nothing could be read, or where the extended
// form stopped reading (then in the reader's own box, and no second one).
TEST_F(ViewTest, OpenFailuresSayWhyInOneBox) {
    WriteFile(Path("empty.ndr"), "");
    // An extended file cut off in the middle of its modules.
    Read(kViewProgram);
    ASSERT_TRUE(SaveProgramFile(*program, Path("whole.ndx")));
    const std::string whole = ReadFile(Path("whole.ndx"));
    WriteFile(Path("broken.ndx"), whole.substr(0, whole.size() / 2));
    std::filesystem::create_directory(Path("folder.ndr"));
    struct Case {
        std::string path;
        const char* caption;
        std::string text;
        std::string detail;
    } cases[] = {
        {Path("missing.ndr"), "Cannot open file", Path("missing.ndr"), "No such file or directory"},
        {Path("folder.ndr"), "Cannot open file", Path("folder.ndr"), "it is a folder"},
        {Path("empty.ndr"), "Cannot open file", Path("empty.ndr"), "The file is empty"},
        {Path("broken.ndx"), "Problem loading file", Path("broken.ndx"),
         "The extended form stops reading: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ui.clear();
        NdrFile p(db);
        EXPECT_FALSE(OpenProgramFile(p, c.path));
        ASSERT_EQ(ui.boxes.size(), 1u) << ui.last().caption;
        EXPECT_EQ(ui.last().caption, c.caption);
        EXPECT_EQ(ui.last().text, c.text);
        EXPECT_EQ(ui.last().detail.rfind(c.detail, 0), 0u) << ui.last().detail;
        EXPECT_GT(ui.last().detail.size(), 0u);
    }
}

// A write that fails on the way (here: past the file-size limit) says so
// with the system's reason, and leaves no file behind.
TEST_F(ViewTest, SaveFailureSaysWhy) {
    Read(kViewProgram);
    const std::string path = Path("PROG.NDX");
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*previous)(int) = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = SaveProgramFile(*program, path);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.last().caption, "Cannot save file");
    EXPECT_EQ(ui.last().text, path);
    EXPECT_EQ(ui.last().detail, std::strerror(EFBIG));
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace morvelin::testing
