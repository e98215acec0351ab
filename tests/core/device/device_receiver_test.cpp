#include "core/device/device_receiver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <utility>

#include "core/dbase/database_file.h"
#include "tests/support/comms_bench.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

class FrameTest : public ::testing::Test {
protected:
    CommsBench bench;
    void Receive(int code, const std::string& payload, std::size_t block = 0) {
        bench.input->Receive(BuildMessage(1, code, payload), block);
    }
};

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(DefaultFileName, ByCode) {
    const std::pair<int, const char*> table[] = {
        {8, "unknown.ndr"}, {10, "unknown.ndr"}, {12, "ndrdbase.sbf"},
        {15, "files.bin"},  {17, "nvram.bin"},   {19, "card.bim"},
        {21, "prog.bin"},   {99, "dump.bin"},    {3, "dump.bin"}};
    for (auto [code, name] : table) EXPECT_EQ(DefaultFileName(code), name) << code;
}

TEST_F(FrameTest, DeviceErrorShowsItsTextUpToTheZeroByte) {
    Receive(kCodeDeviceError, std::string("Line 3: bad value\0junk", 22));
    ASSERT_EQ(bench.ui.boxes.size(), 1u);
    EXPECT_EQ(bench.ui.last().text, "Line 3: bad value");
    EXPECT_EQ(bench.ui.last().caption, "Vortan Error");
    EXPECT_EQ(bench.ui.last().icon, BoxIcon::Warning);
    // A report without the zero byte ends at the message's end byte.
    bench.ui.clear();
    bench.input->Receive(MessageHead(1, kCodeDeviceError) + "no zero\xF7", 0);
    ASSERT_EQ(bench.ui.boxes.size(), 1u);
    EXPECT_EQ(bench.ui.last().text, "no zero");
}

// A Ui whose boxes stay open while more reports arrive.
class NestingUi : public ScriptedUi {
public:
    std::function<void()> whileOpen;
    BoxAnswer messageBox(const std::string& t, const std::string& c, BoxIcon i,
                         BoxButtons b) override {
        BoxAnswer a = ScriptedUi::messageBox(t, c, i, b);
        if (whileOpen) whileOpen();
        return a;
    }
};

TEST_F(FrameTest, AtMostTenErrorBoxesAreOpen) {
    NestingUi nesting;
    int arrived = 0;
    nesting.whileOpen = [&] {
        if (++arrived < 11) Receive(kCodeDeviceError, "report " + std::to_string(arrived));
    };
    Receive(kCodeDeviceError, "report 0");
    EXPECT_EQ(nesting.boxes.size(), 10u);
    EXPECT_EQ(bench.receiver.OpenErrorBoxes(), 0);
}

TEST_F(FrameTest, ErrorDuringGetClearsTheTarget) {
    RecordingTarget target;
    bench.simulate = false;
    bench.link.Request(&target, kCodeGetProgram, {}, true);
    Receive(kCodeDeviceError, "busy");
    ASSERT_EQ(target.replies.size(), 1u);
    EXPECT_EQ(target.replies[0].code, 13);
    EXPECT_FALSE(target.replies[0].hasReceiver);
    EXPECT_EQ(bench.link.CurrentReplyTarget(), nullptr);
}

TEST_F(FrameTest, UserObjectRecordKeepsFortyBytes) {
    UserObjectRecord r;
    r.path = 3;
    r.command = 0x1234;
    r.id = 0xBEEF01;
    r.type = 7;
    r.size = 100;
    r.data = {0x40, 0x49, 0x0F, 0xDB};  // pi as a single-precision number
    r.data.resize(100, 0x55);
    Receive(kCodeUserObject, EncodeUserObject(r), 50);
    ASSERT_EQ(bench.objects.size(), 1u);
    const UserObjectRecord& got = bench.objects[0];
    EXPECT_EQ(got.data.size(), 40u);
    UserObjectTexts t = FormatUserObject(got);
    EXPECT_EQ(t.path, "3");
    EXPECT_EQ(t.command, "4660");
    EXPECT_EQ(t.id, "beef01");
    EXPECT_EQ(t.type, "7");
    EXPECT_EQ(t.dsize, "100");
    EXPECT_EQ(t.data, "3.1415927");
    EXPECT_TRUE(bench.ui.boxes.empty());
    // More data than the record says it holds: only its size is kept.
    r.size = 2;
    r.data = {1, 2, 3, 4};
    Receive(kCodeUserObject, EncodeUserObject(r));
    ASSERT_EQ(bench.objects.size(), 2u);
    EXPECT_EQ(bench.objects[1].data, (std::vector<uint8_t>{1, 2}));
}

// Whether a dump arrived whole: the user files and the setup carry a
// guarded block (or nothing); every other message counts as whole.
TEST(DumpIsWhole, ByCodeAndBlock) {
    const std::string block = GuardedBlock("dump bytes");
    std::string damaged = block;
    damaged[12] = char(damaged[12] ^ 1);
    const struct {
        const char* name;
        int code;
        std::string message;
        bool whole;
    } cases[] = {
        {"user files", kCodeUserFiles, BuildMessage(1, kCodeUserFiles, block), true},
        {"damaged user files", kCodeUserFiles, BuildMessage(1, kCodeUserFiles, damaged), false},
        {"setup", kCodeSetup, BuildMessage(1, kCodeSetup, block), true},
        {"damaged setup", kCodeSetup, BuildMessage(1, kCodeSetup, damaged), false},
        {"an empty dump", kCodeSetup, BuildMessage(1, kCodeSetup, {}), true},
        {"cut before its tail", kCodeSetup, MessageHead(1, kCodeSetup), false},
        {"a program", kCodeProgram, BuildMessage(1, kCodeProgram, damaged), true},
    };
    for (const auto& c : cases) EXPECT_EQ(DumpIsWhole(c.code, c.message), c.whole) << c.name;
}

// An upload folder that cannot take the upload file: the database is
// collected in memory and still arrives.
TEST_F(FrameTest, AnUploadFolderThatCannotBeWrittenLosesNothing) {
    std::ofstream(bench.folder / "plain") << "a file, no folder";
    bench.uploadFolder = (bench.folder / "plain" / "uploads").string();
    Receive(kCodeDatabase, ReadAll(DemoDatabasePath()), 4096);
    EXPECT_EQ(bench.ui.last().caption, "Upload Complete");
    EXPECT_EQ(bench.ui.last().text, "OK");
    EXPECT_EQ(bench.replaced, 1);
}

TEST_F(FrameTest, TextMessagesOpenDataWindowsOfAtMost32767Characters) {
    Receive(kCodeText34, "hello");
    Receive(kCodeText38, std::string(35000, 'z'), 8192);
    ASSERT_EQ(bench.texts.size(), 2u);
    EXPECT_EQ(bench.texts[0], "hello");
    EXPECT_EQ(bench.texts[1].size(), 32767u);
}

TEST_F(FrameTest, AcceptedCodesDoNothing) {
    Receive(kCodeAccepted, {});
    Receive(kCodeAccepted23, "abc");
    EXPECT_TRUE(bench.ui.boxes.empty());
    EXPECT_TRUE(bench.ui.offeredPaths.empty());
}

// A program nobody asked for opens in a window of its own; where none
// can be opened it is offered for saving as the Nodrel file it is, which
// both tools read, never as a raw message.
TEST_F(FrameTest, UnsolicitedProgramIsAProgram) {
    const std::string text = "KNOB k \"K\" 0 1 0.5 0\r\n" + std::string(20000, ';');
    bench.openPrograms = true;
    Receive(kCodeProgram, text, 8192);
    ASSERT_EQ(bench.arrived.size(), 1u);
    EXPECT_EQ(bench.arrived[0].first, text);
    EXPECT_EQ(bench.arrived[0].second, ProgramArrival::Unasked);
    EXPECT_EQ(bench.ui.statusTexts.back(), kProgramUnaskedText);
    EXPECT_TRUE(bench.ui.offeredPaths.empty());

    bench.openPrograms = false;
    std::string path = (bench.folder / "got.ndr").string();
    bench.ui.saveAnswers.push_back(path);
    Receive(kCodeProgramErrorsOnScreen, text, 8192);
    EXPECT_EQ(bench.ui.offeredPaths, std::vector<std::string>{"unknown.ndr"});
    EXPECT_EQ(ReadAll(path), text);
}

// Only the answer to a request that still waits for a program reaches
// its window; a program to a Send, or to a window whose wait ended, is a
// program of its own.
TEST_F(FrameTest, AProgramReachesOnlyTheRequestWaitingForIt) {
    bench.simulate = false;
    bench.openPrograms = true;
    SysexLink::Clock::time_point now{};
    bench.link.SetClock([&] { return now; });
    struct Case {
        bool takesProgram;
        bool timeOut;
        bool reachesTarget;
        ProgramArrival how;
    } cases[] = {
        {true, false, true, ProgramArrival::Unasked},
        {true, true, false, ProgramArrival::Late},
        {false, false, false, ProgramArrival::Unasked},  // the answer to a Send
        {false, true, false, ProgramArrival::Unasked},
    };
    for (const Case& c : cases) {
        RecordingTarget target;
        target.takesProgram = c.takesProgram;
        bench.arrived.clear();
        bench.link.Request(&target, kCodeGetProgram, {}, true);
        if (c.timeOut) {
            now += std::chrono::seconds(kDefaultReplyTimeout + 1);
            bench.link.CheckReplyTimeout();
        }
        Receive(kCodeProgram, "DELAY d 1 2\r\n");
        ASSERT_EQ(target.replies.size(), 1u);
        EXPECT_EQ(target.replies[0].hasReceiver, c.reachesTarget);
        EXPECT_EQ(bench.arrived.size(), c.reachesTarget ? 0u : 1u);
        if (!c.reachesTarget && !bench.arrived.empty()) {
            EXPECT_EQ(bench.arrived[0].second, c.how);
            EXPECT_EQ(bench.arrived[0].first, "DELAY d 1 2\r\n");
        }
    }
}

// Ten boxes stay open while the device goes on; the rest are counted, and
// boxes open again as soon as some have closed.
TEST_F(FrameTest, AFloodOfReportsKeepsTenBoxesOpen) {
    bench.keepBoxesOpen = true;
    for (int i = 0; i < 500; ++i) Receive(kCodeDeviceError, "report " + std::to_string(i));
    ASSERT_EQ(bench.openBoxes.size(), 10u);
    EXPECT_EQ(bench.openBoxes.back(), "report 9");
    EXPECT_EQ(bench.receiver.ErrorsNotShown(), 490);
    EXPECT_EQ(bench.ui.statusTexts.back(), "490 more reports of the Vortan not shown");
    EXPECT_EQ(bench.notes.size(), 490u);
    EXPECT_EQ(bench.notes.back(), "Not shown (ten reports are open): report 499");
    for (int i = 0; i < 3; ++i) bench.receiver.ErrorBoxClosed();
    for (int i = 0; i < 5; ++i) Receive(kCodeDeviceError, "later " + std::to_string(i));
    ASSERT_EQ(bench.openBoxes.size(), 13u);
    EXPECT_EQ(bench.openBoxes.back(), "later 2");
    EXPECT_EQ(bench.receiver.OpenErrorBoxes(), 10);
    for (int i = 0; i < 10; ++i) bench.receiver.ErrorBoxClosed();
    EXPECT_EQ(bench.receiver.ErrorsNotShown(), 0);
    EXPECT_TRUE(bench.ui.boxes.empty());  // none was modal
}

// A Ui whose save dialog stays open while more dumps arrive.
class DumpFloodUi : public ScriptedUi {
public:
    std::function<void()> whileChoosing;
    std::optional<std::string> chooseSaveFile(const std::string& t, const std::string& p,
                                              const std::vector<FileFilter>& f,
                                              const std::string& e) override {
        if (whileChoosing) std::exchange(whileChoosing, nullptr)();
        return ScriptedUi::chooseSaveFile(t, p, f, e);
    }
};

// 300 unsolicited dumps: one save dialog, then one question for the rest.
TEST_F(FrameTest, AFloodOfDumpsAsksOnceForTheRest) {
    for (const BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::No}) {
        DumpFloodUi flood;
        const std::filesystem::path dir =
            bench.folder / (answer == BoxAnswer::Yes ? "all" : "first");
        std::filesystem::create_directories(dir);
        flood.saveAnswers.push_back((dir / "files.bin").string());
        flood.answer(answer);
        flood.whileChoosing = [&] {
            for (int i = 1; i < 300; ++i) Receive(kCodeSetup, {});
        };
        Receive(kCodeUserFiles, {});
        EXPECT_EQ(flood.offeredPaths.size(), 1u);
        ASSERT_EQ(flood.boxes.size(), 1u);
        EXPECT_EQ(flood.boxes[0].text, "299" + std::string(kMoreDumpsText));
        std::size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
        EXPECT_EQ(files, answer == BoxAnswer::Yes ? 300u : 1u);
        EXPECT_EQ(ReadAll(dir / "files.bin"), BuildMessage(1, kCodeUserFiles, {}));
        if (answer == BoxAnswer::Yes) {
            EXPECT_EQ(ReadAll(dir / "nvram.bin"), BuildMessage(1, kCodeSetup, {}));
            EXPECT_TRUE(std::filesystem::exists(dir / "nvram-299.bin"));
        } else {
            EXPECT_EQ(flood.statusTexts.back(), "299 messages from the Vortan discarded");
        }
    }
}

TEST_F(FrameTest, DatabaseUploadReplacesTheDatabase) {
    std::string text = ReadAll(DemoDatabasePath());
    Receive(kCodeDatabase, text, 4096);
    EXPECT_EQ(bench.ui.last().caption, "Upload Complete");
    EXPECT_EQ(bench.ui.last().text, "OK");
    EXPECT_EQ(bench.replaced, 1);
    EXPECT_GT(bench.db.OperatorCount(), 2u);
    EXPECT_NE(bench.db.FindOperator("A_TO_A"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(bench.folder / "ndrdbase.tmp"));
    // Stored in its stored form at the database path before the two
    // pass-through operators are added; it reads back.
    NdrDbase back;
    EXPECT_TRUE(back.LoadDatabase(DatabaseFileName(-1).path, 0));
    EXPECT_EQ(back.OperatorCount() + 2, bench.db.OperatorCount());
}

// The database an upload replaces is kept once beside it, and the box's
// detail line says where.
TEST_F(FrameTest, DatabaseUploadKeepsThePreviousDatabaseOnce) {
    const std::string text = ReadAll(DemoDatabasePath());
    const std::string path = DatabaseFileName(-1).path;
    const std::string backup = (bench.folder / "ndrdbase-previous.SBS").string();
    { std::ofstream(path, std::ios::binary) << "the database in use"; }
    Receive(kCodeDatabase, text, 4096);
    EXPECT_EQ(bench.ui.last().text, "OK");
    EXPECT_EQ(bench.ui.last().detail, "The previous database is kept as " + backup + ".");
    EXPECT_EQ(ReadAll(backup), "the database in use");
    const std::string stored = ReadAll(path);
    NdrDbase back;
    EXPECT_TRUE(back.LoadDatabase(path, 0));
    // The next upload keeps the one it replaces, in the same file.
    Receive(kCodeDatabase, text, 4096);
    EXPECT_EQ(ReadAll(backup), stored);
    size_t backups = 0;
    for (const auto& e : std::filesystem::directory_iterator(bench.folder))
        backups += e.path().filename().string().find("previous") != std::string::npos;
    EXPECT_EQ(backups, 1u);
}

// A fetched database with more objects than the stored form can number
// is written as the description text it came as, the box says so in its
// detail line, and the file reads back as the same database.
TEST_F(FrameTest, ADatabaseTooLargeForTheStoredFormIsKeptAsText) {
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text +=
            "{\n{\nTYPE:OPERATOR\nNAME:opstart \nOPERATOR_NAME:OP" + std::to_string(i) + "\n}\n";
        for (int k = 0; k < 3; ++k)
            text += "{\nTYPE:ED_FLOAT\nNAME:v" + std::to_string(k) + "\nDEFAULT:1\n}\n";
        text += "{\nTYPE:OPERATOREND\nNAME:opend\n}\n}\n";
    }
    Receive(kCodeDatabase, text, 8192);
    ASSERT_EQ(bench.ui.boxes.size(), 1u) << bench.ui.boxes[0].text;
    EXPECT_EQ(bench.ui.last().caption, "Upload Complete");
    EXPECT_EQ(bench.ui.last().text, "OK");
    EXPECT_EQ(bench.ui.last().detail, kUploadKeptAsTextDetail);
    EXPECT_EQ(bench.replaced, 1);
    const std::string path = DatabaseFileName(-1).path;
    EXPECT_EQ(ReadAll(path), text);
    NdrDbase back;
    ASSERT_TRUE(back.LoadDatabase(path, 0)) << back.LastError();
    EXPECT_EQ(back.OperatorCount(), 3000u);
    EXPECT_NE(back.FindOperator("OP2999"), nullptr);
}

TEST_F(FrameTest, DamagedUploadKeepsTheDatabaseAndTheTemporaryFile) {
    Receive(kCodeDatabase, "{ not a database");
    EXPECT_EQ(bench.ui.last().text, "NOT successful");
    EXPECT_EQ(bench.replaced, 0);
    EXPECT_TRUE(std::filesystem::exists(bench.folder / "ndrdbase.tmp"));
}
