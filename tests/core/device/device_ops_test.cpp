/*
 * Runs the editor's device operations against a simulated Vortan and checks the replies, boxes,
 * status texts and files that result. A request goes out through bench.link, the answer waits in
 * bench.toEditor, and Deliver passes it to the editor in blocks of the size given by the test's
 * parameter. Results are therefore looked at after Deliver, and answers to a save prompt are
 * queued before it. Tests that turn bench.simulate off look at the outgoing bytes in
 * bench.out->sent. The last group needs no link: it applies a device's program text to an open
 * document.
 */
#include "core/device/device_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "core/dbase/database_file.h"
#include "core/edit/edit_context.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/settings/settings.h"
#include "tests/support/comms_bench.h"

using namespace morvelin;
using namespace morvelin::testing;
namespace fs = std::filesystem;

namespace {

// Reads in binary so that dumps compare byte for byte. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The parameter is the block size in which replies reach the editor, so each test here also checks
// that messages are put together again from pieces. The simulator loads the same demo database as
// db, as both sides must know the same operators to read each other's programs.
class DeviceOpsTest : public ::testing::TestWithParam<std::size_t> {
protected:
    CommsBench bench{GetParam()};
    NdrDbase db;
    void SetUp() override {
        ASSERT_TRUE(bench.sim.LoadDatabase(DemoDatabasePath()));
        bench.sim.SetStateFolder((bench.folder / "vortan").string());
        ASSERT_TRUE(db.LoadDatabase(DemoDatabasePath(), 0));
        // The pass-through operators are not part of the loaded file and are added afterwards, as
        // EnsureDatabase does for the editor.
        db.AddNodeOperators();
    }
    std::string DemoText() {
        NdrFile program(db);
        EXPECT_TRUE(ReadProgramFile(std::string(MORVELIN_SOURCE_DIR) + "/data/demo.ndr", db, true,
                                    program));
        ResolveConnections(program, false);
        return ProgramText(program);
    }
};

}  // namespace

TEST_P(DeviceOpsTest, SendTheDemoProgramAndGetItBack) {
    NdrFile program(db);
    ASSERT_TRUE(
        ReadProgramFile(std::string(MORVELIN_SOURCE_DIR) + "/data/demo.ndr", db, true, program));
    ResolveConnections(program, false);
    RecordingTarget target;
    // Zero means that the program went out, not that the device took it. The verdict comes as a
    // reply during Deliver, hence the status text "Awaiting Reply.." in between.
    ASSERT_EQ(SendProgram(bench.link, &target, program), 0);
    EXPECT_EQ(bench.ui.statusTexts.back(), "Awaiting Reply..");
    bench.Deliver();
    ASSERT_EQ(target.replies.size(), 1u);
    EXPECT_EQ(target.replies[0].code, kCodeAccepted);
    EXPECT_EQ(bench.ui.statusTexts.back(), "Accepted by the Vortan");
    EXPECT_EQ(bench.sim.ProgramText(), ProgramText(program));
    EXPECT_TRUE(std::filesystem::exists(bench.folder / "vortan" / kSimProgramFile));

    // The same target is used again, so the program arrives as its second reply, after the
    // acceptance.
    ASSERT_EQ(GetProgram(bench.link, &target), 0);
    bench.Deliver();
    ASSERT_EQ(target.replies.size(), 2u);
    EXPECT_EQ(target.replies[1].code, kCodeProgram);
    // The reply is read into a new program and written out again, so the final comparison covers
    // the reader and the writer as well as the transfer. Both programs have their connections
    // resolved in the same way before their texts are compared.
    NdrFile back(db);
    ASSERT_GT(ReadProgramText(target.replies[1].text, &db, true, back), 0);
    ResolveConnections(back, false);
    EXPECT_EQ(ProgramText(back), ProgramText(program));
    EXPECT_TRUE(bench.ui.boxes.empty());
}

TEST_P(DeviceOpsTest, CodeFollowsErrorsOnScreen) {
    bench.simulate = false;
    NdrFile program(db);
    program.LoadNew("t");
    WriteIntSetting("Quentara", "ErrorsOnScreen", 1);
    SendProgram(bench.link, nullptr, program);
    // Byte 4 of a message holds its code. The cast is needed because char may be signed, and a
    // code above 0x7F would then compare as a negative number.
    EXPECT_EQ(uint8_t(bench.out->sent[4]), kCodeProgramErrorsOnScreen);
    WriteIntSetting("Quentara", "ErrorsOnScreen", 0);
    // Emptied so that byte 4 below belongs to the second message and not to the first.
    bench.out->sent.clear();
    SendProgram(bench.link, nullptr, program);
    EXPECT_EQ(uint8_t(bench.out->sent[4]), kCodeProgram);
}

// The error reaches two places, the target that waits for a reply and a box for the user, and the
// simulator keeps nothing of the refused text.
TEST_P(DeviceOpsTest, AProgramTheDeviceCannotReadIsAnsweredWithAnError) {
    RecordingTarget target;
    SendText(bench.link, &target, "NO_SUCH_OPERATOR a b c\n");
    bench.Deliver();
    ASSERT_EQ(target.replies.size(), 1u);
    EXPECT_EQ(target.replies[0].code, kCodeDeviceError);
    ASSERT_EQ(bench.ui.boxes.size(), 1u);
    EXPECT_EQ(bench.ui.last().caption, "Vortan Error");
    EXPECT_FALSE(bench.ui.last().text.empty());
    EXPECT_TRUE(bench.sim.ProgramText().empty());
}

// What the simulated Vortan keeps of a program sent to it: the text up to
// its zero byte, without realtime bytes that came between, and only a
// program its reader takes without a complaint.
TEST(SimulatedVortanPrograms, KeepsWhatItsReaderTakes) {
    const std::string good = ReadAll(std::string(MORVELIN_SOURCE_DIR) + "/data/demo.ndr");
    std::string timed = BuildMessage(1, kCodeProgram, good);
    timed.insert(timed.size() / 2, Bytes({0xF8, 0xFE}));  // clock and active sensing
    std::string unresolved = good;
    // The 7 is the length of "dly-out". Should the demo program lose that name, find returns npos
    // and replace throws, so the case cannot quietly turn into a test of an unchanged program.
    unresolved.replace(unresolved.find("dly-out"), 7, "nosuch-out");
    const struct {
        const char* name;
        std::string message;
        std::string kept;  // "" for refused
    } cases[] = {
        {"whole", BuildMessage(1, kCodeProgram, good), good},
        {"realtime bytes inside", timed, good},
        {"text after the zero byte", BuildMessage(1, kCodeProgram, good + std::string("\0junk", 5)),
         good},
        {"an operator the reader does not know",
         BuildMessage(1, kCodeProgram, good + "NO_SUCH_OPERATOR \"x\" 1 2\r\n"), ""},
        {"a connection to no module", BuildMessage(1, kCodeProgram, unresolved), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bench for each case, because ProgramText must start empty: after an accepted
        // program, a refusal could not be told from the text kept earlier.
        CommsBench bench;
        ASSERT_TRUE(bench.sim.LoadDatabase(DemoDatabasePath()));
        bench.sim.Feed(c.message);
        EXPECT_EQ(bench.sim.ProgramText(), c.kept);
        // Feed hands the message straight to the simulator and Deliver is not called, so its
        // answer is still unread in toEditor. The check also guards the access to byte 4 below.
        ASSERT_FALSE(bench.toEditor.empty());
        EXPECT_EQ(uint8_t(bench.toEditor[4]), c.kept.empty() ? kCodeDeviceError : kCodeAccepted);
    }
}

TEST_P(DeviceOpsTest, TooLongTextIsRefusedNotCut) {
    bench.simulate = false;
    // The limit is 63999 characters, so this text is one too long. It is refused as a whole,
    // before any byte goes out.
    EXPECT_NE(SendText(bench.link, nullptr, std::string(64000, 'a')), 0);
    EXPECT_EQ(bench.ui.last().text, TooLongText(64000, 63999));
    EXPECT_TRUE(bench.out->sent.empty());

    // A program of exactly the largest size goes; one byte more does not.
    NdrDbase db;
    ASSERT_TRUE(db.LoadDatabase(DemoDatabasePath(), 0));
    NdrFile program(db);
    ASSERT_TRUE(
        ReadProgramFile(std::string(MORVELIN_SOURCE_DIR) + "/data/demo.ndr", db, true, program));
    // The description in the head is free text, so it can pad the program to an exact size without
    // changing its structure.
    ModuleField* description =
        FindFieldByAttribute("obj_desription", AttributeCode::NAME, *program.m_Head);
    ASSERT_NE(description, nullptr);
    // The size of everything except the description. If the text had 5000 characters and the
    // description 20, base would be 4980, and a description of size - base letters would bring the
    // total to exactly size.
    const std::size_t base = ProgramText(program).size() - description->value().size();
    for (std::size_t size : {kMaxProgramText, kMaxProgramText + 1}) {
        SCOPED_TRACE(size);
        description->ChangeText(std::string(size - base, 'd'));
        // Confirms that the description is written one character for one; any quoting or cutting
        // would spoil the boundary tested here.
        ASSERT_EQ(ProgramText(program).size(), size);
        bench.ui.clear();
        bench.out->sent.clear();
        const int code = SendProgram(bench.link, nullptr, program);
        // The three checks turn together: at kMaxProgramText the call returns 0, shows no box and
        // sends bytes, and one byte more reverses all three.
        EXPECT_EQ(code == 0, size == kMaxProgramText);
        EXPECT_EQ(bench.ui.boxes.empty(), size == kMaxProgramText);
        EXPECT_EQ(bench.out->sent.empty(), size != kMaxProgramText);
    }
}

TEST_P(DeviceOpsTest, GetDbase) {
    // Zero only says that the request was sent; the database and the "Upload Complete" box come
    // with Deliver.
    ASSERT_EQ(GetDatabase(bench.link), 0);
    bench.Deliver();
    EXPECT_EQ(bench.ui.last().caption, "Upload Complete");
    EXPECT_EQ(bench.ui.last().text, "OK");
    EXPECT_EQ(bench.db.OperatorCount(), bench.sim.Database().OperatorCount());
}

TEST_P(DeviceOpsTest, GetDbaseRefusedWhenTheFileIsNotWriteable) {
    const std::string path = DatabaseFileName(-1).path;
    // Creates the file empty, since permissions can be changed only on a file that exists.
    std::ofstream(path).close();
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    EXPECT_NE(GetDatabase(bench.link), 0);
    EXPECT_EQ(bench.ui.last().caption, "Dbase file not writeable");
    EXPECT_EQ(bench.ui.last().text, path);
    EXPECT_EQ(bench.ui.last().icon, BoxIcon::Error);
    // The file is tested before the request is made, so the device does not send a database that
    // could not be stored.
    EXPECT_TRUE(bench.out->sent.empty());
}

TEST_P(DeviceOpsTest, UserFilesAndSetupBothWays) {
    // The length is given because the bytes are binary. 0x80, 0xF7 and 0xF0 lie in the range MIDI
    // reserves for status bytes, so they arrive intact only if the payload is encoded for the
    // transfer.
    std::string image("\x01\x80\xF7\xF0 user files", 15);
    std::string bim = (bench.folder / "in.bim").string();
    std::ofstream(bim, std::ios::binary) << image;
    // A .bim file holds the bare image, and SendDumpFile builds the message around it. The .bin
    // file saved further down is already a complete message and is sent as it stands.
    EXPECT_EQ(SendDumpFile(bench.link, kCodeUserFiles, bim), 0);
    EXPECT_EQ(bench.sim.UserFiles(), image);

    // Get User Files saves the whole message; sending that file back byte
    // for byte gives the device the same files.
    std::string saved = (bench.folder / "files.bin").string();
    // Queued before the request because the save prompt comes up while the reply is delivered.
    bench.ui.saveAnswers.push_back(saved);
    GetUserFiles(bench.link);
    bench.Deliver();
    EXPECT_EQ(bench.ui.offeredPaths.back(), "files.bin");
    EXPECT_EQ(ReadAll(saved), BuildMessage(1, kCodeUserFiles, GuardedBlock(image)));
    // Emptied so that the comparison after the second send cannot succeed on the files of the
    // first.
    bench.sim.SetUserFiles("");
    EXPECT_EQ(SendDumpFile(bench.link, kCodeUserFiles, saved), 0);
    EXPECT_EQ(bench.sim.UserFiles(), image);

    bench.sim.SetSetup("setup bytes");
    std::string nvram = (bench.folder / "nvram.bin").string();
    bench.ui.saveAnswers.push_back(nvram);
    GetSetup(bench.link);
    bench.Deliver();
    EXPECT_EQ(bench.ui.offeredPaths.back(), "nvram.bin");
    EXPECT_EQ(ReadAll(nvram), BuildMessage(1, kCodeSetup, GuardedBlock("setup bytes")));
}

// A dump that lost bytes on the way (a gap, or changed bytes) is not
// saved as if whole: the user is asked, and saves it only on Yes.
TEST_P(DeviceOpsTest, ADamagedDumpIsReportedBeforeItIsSaved) {
    bench.sim.SetUserFiles(std::string(3000, 'u'));
    const std::string whole = BuildMessage(1, kCodeUserFiles, GuardedBlock(std::string(3000, 'u')));
    struct Case {
        const char* name;
        std::string arrived;
        bool asks;
    };
    std::string gap = whole;
    gap.erase(1000, 128);
    std::string changed = whole;
    // Flips one bit and leaves the top bit alone, so the byte stays a data byte if it was one. The
    // message keeps its length and framing, and only its content can give the damage away.
    changed[2000] = char(changed[2000] ^ 0x04);
    const Case cases[] = {
        {"whole", whole, false}, {"a gap", gap, true}, {"changed", changed, true}};
    for (const Case& c : cases) {
        for (BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Yes}) {
            SCOPED_TRACE(std::string(c.name) + (answer == BoxAnswer::Yes ? ", yes" : ", no"));
            bench.ui.clear();
            const std::string path = (bench.folder / "files.bin").string();
            // A file saved in an earlier round would make the existence check below pass or fail
            // for the wrong reason.
            std::filesystem::remove(path);
            bench.ui.saveAnswers.push_back(path);
            if (c.asks) bench.ui.answer(answer);
            GetUserFiles(bench.link);
            // Set between the request and Deliver: the request makes the editor expect a dump, and
            // this then replaces the simulator's own reply with the bytes under test.
            bench.toEditor = c.arrived;
            bench.Deliver();
            if (!c.asks) {
                EXPECT_TRUE(bench.ui.boxes.empty());
                // Compared inside EXPECT_TRUE so that a failure does not print a dump of more than
                // 3000 bytes.
                EXPECT_TRUE(ReadAll(path) == whole);
                // An undamaged dump raises no question, so the second answer has nothing to apply
                // to and one round is enough. This leaves only the inner loop.
                break;
            }
            ASSERT_EQ(bench.ui.boxes.size(), 1u);
            EXPECT_EQ(bench.ui.last().caption, "Communications");
            EXPECT_EQ(bench.ui.last().text, std::string("The user files") + kDamagedDumpText);
            EXPECT_EQ(std::filesystem::exists(path), answer == BoxAnswer::Yes);
            if (answer == BoxAnswer::Yes) {
                // On Yes the bytes are saved as they arrived, with no attempt to repair them.
                EXPECT_TRUE(ReadAll(path) == c.arrived);
            }
        }
    }
    bench.ui.saveAnswers.clear();
}

// Only the lower-case ending .bim marks a bare image. IMAGE.BIM therefore goes out unwrapped as
// "raw", while an empty .bim still yields a complete message with nothing in its payload.
TEST_P(DeviceOpsTest, BimIsCaseSensitiveAndEmptyBimSendsAnEmptyPayload) {
    bench.simulate = false;
    std::string upper = (bench.folder / "IMAGE.BIM").string();
    std::ofstream(upper, std::ios::binary) << "raw";
    SendDumpFile(bench.link, kCodeSetup, upper);
    EXPECT_EQ(bench.out->sent, "raw");
    bench.out->sent.clear();
    std::string empty = (bench.folder / "empty.bim").string();
    std::ofstream(empty).close();
    SendDumpFile(bench.link, kCodeSetup, empty);
    EXPECT_EQ(bench.out->sent, BuildMessage(1, kCodeSetup, {}));
    bench.out->sent.clear();
    std::string missing = (bench.folder / "missing.bim").string();
    EXPECT_NE(SendDumpFile(bench.link, kCodeSetup, missing), 0);
    EXPECT_EQ(bench.ui.last().text, "Cannot process file: " + missing);
    EXPECT_TRUE(bench.out->sent.empty());
}

// A dump file that is a folder, a FIFO or too large is refused at once
// (a FIFO never blocks) with the reason below "Cannot process file", and
// nothing goes out; a received dump saved onto one shows the reason and
// leaves it as it was.
TEST_P(DeviceOpsTest, DumpFilesThatAreNoRegularFilesAreRefusedWithTheReason) {
    bench.simulate = false;
    const fs::path dir = bench.folder;
    fs::create_directory(dir / "folder.bim");
    fs::create_directory(dir / "folder.bin");
    // Opening a FIFO for reading waits until someone opens it for writing, and nobody does here.
    // The kind of file has to be found out first, or the test would hang. Both endings are tried
    // because they are sent in different ways.
    ASSERT_EQ(::mkfifo((dir / "fifo.bim").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo.bin").c_str(), 0600), 0);
    std::ofstream(dir / "large.bin").close();
    // One byte above the limit is the smallest size that must be refused.
    fs::resize_file(dir / "large.bin", kMaxDumpFileBytes + 1);  // sparse
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {{"folder.bim", "it is a folder"},
                 {"folder.bin", "it is a folder"},
                 {"fifo.bim", "it is not a regular file"},
                 {"fifo.bin", "it is not a regular file"},
                 {"large.bin", "it is larger than 64 MiB"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.ui.clear();
        const std::string path = (dir / c.name).string();
        EXPECT_NE(SendDumpFile(bench.link, kCodeSetup, path), 0);
        ASSERT_EQ(bench.ui.boxes.size(), 1u);
        EXPECT_EQ(bench.ui.last().text, "Cannot process file: " + path);
        EXPECT_EQ(bench.ui.last().detail, c.reason);
        EXPECT_TRUE(bench.out->sent.empty());
    }
}

TEST_P(DeviceOpsTest, AReceivedDumpSavedOntoNoRegularFileSaysWhy) {
    const fs::path dir = bench.folder;
    fs::create_directory(dir / "folder.bin");
    ASSERT_EQ(::mkfifo((dir / "fifo.bin").c_str(), 0600), 0);
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {{"folder.bin", "it is a folder"}, {"fifo.bin", "it is not a regular file"}};
    bench.sim.SetSetup("setup bytes");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.ui.clear();
        const std::string path = (dir / c.name).string();
        bench.ui.saveAnswers.push_back(path);
        GetSetup(bench.link);
        bench.Deliver();
        // Exactly one box, raised while the reply is delivered: the request itself succeeds, and
        // the chosen path proves unusable only when the dump is to be written.
        ASSERT_EQ(bench.ui.boxes.size(), 1u);
        EXPECT_EQ(bench.ui.last().text, path);
        EXPECT_EQ(bench.ui.last().caption, "Cannot write to file");
        EXPECT_EQ(bench.ui.last().detail, c.reason);
    }
    // Both must still be what they were; writing through a temporary file and a rename, for
    // instance, could have replaced the FIFO by a regular file.
    EXPECT_TRUE(fs::is_directory(dir / "folder.bin"));
    EXPECT_TRUE(fs::is_fifo(dir / "fifo.bin"));
}

TEST_P(DeviceOpsTest, UnsolicitedMessagesOfTheDevice) {
    // Three messages wait together for one Deliver, so the editor has to separate them and pass
    // each to its own receiver: the text list, a box and the object list. With blocks of 7 bytes
    // they are also cut at arbitrary places.
    bench.sim.SendText(kCodeText36, "Tuner ready");
    bench.sim.SendError("Overload");
    UserObjectRecord r;
    r.size = 4;
    // 0x3F800000 is 1.0 as a 32-bit IEEE float with the high byte first, which is why the
    // formatted value is "1".
    r.data = {0x3F, 0x80, 0, 0};
    bench.sim.SendUserObject(r);
    bench.Deliver();
    EXPECT_EQ(bench.texts, std::vector<std::string>{"Tuner ready"});
    EXPECT_EQ(bench.ui.last().text, "Overload");
    ASSERT_EQ(bench.objects.size(), 1u);
    EXPECT_EQ(FormatUserObject(bench.objects[0]).data, "1");
}

// Replies arrive whole (MIDI) or cut into small reads (a slow line).
INSTANTIATE_TEST_SUITE_P(Blocks, DeviceOpsTest, ::testing::Values(8192, 100, 7),
                         [](const auto& info) { return "Block" + std::to_string(info.param); });

namespace {

// One difference between the open program and the device's. The text in from is looked up
// literally in the demo program and replaced by to; changed is the number of values
// UpdateParameters must report.
struct UpdateCase {
    const char* name;
    const char* from;  // replaced in the device's program text
    const char* to;
    int changed;  // -1: "Presets not the same"
};

// Failures name the case instead of printing its bytes.
void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.name; }

class UpdateParamsTest : public ::testing::TestWithParam<UpdateCase> {};

// Replaces the first occurrence only and returns the text unchanged if there is none. The test
// asserts that the text did change, so a case whose from no longer matches the demo program fails
// instead of passing as "nothing to update".
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST_P(UpdateParamsTest, ValuesOfTheDevicesProgram) {
    ScriptedUi ui;
    NdrDbase db;
    ASSERT_TRUE(db.LoadDatabase(DemoDatabasePath(), 0));
    db.AddNodeOperators();
    NdrFile program(db);
    SimpleEditDocument doc(program);
    ASSERT_TRUE(
        ReadProgramFile(std::string(MORVELIN_SOURCE_DIR) + "/data/demo.ndr", db, true, program));
    ResolveConnections(program, false);
    const std::string before = ProgramText(program);
    const UpdateCase& c = GetParam();
    const std::string device = Replace(before, c.from, c.to);
    ASSERT_NE(device, before);
    EXPECT_EQ(UpdateParameters(doc, device), c.changed);
    // A negative result must leave no trace: the text is as before and the document is not marked
    // as modified.
    if (c.changed < 0) {
        EXPECT_EQ(ui.last().text, "Presets not the same");
        EXPECT_EQ(ui.last().caption, "Updating Parameters");
        EXPECT_EQ(ProgramText(program), before);
        EXPECT_FALSE(doc.IsModified());
    } else if (c.changed == 0) {
        EXPECT_TRUE(ui.boxes.empty());
        EXPECT_EQ(ProgramText(program), before);
        EXPECT_FALSE(doc.IsModified());
    } else {
        EXPECT_TRUE(ui.boxes.empty());
        // The cases with changes differ from the demo program in values alone, so taking those
        // over must reproduce the device's text exactly.
        EXPECT_EQ(ProgramText(program), device);
        EXPECT_TRUE(doc.IsModified());
    }
}

// TwoValues turns 0.35 into 0.25 and 0.5 into 0.75, which counts as 2. TypeMismatchLate changes
// 250 to 300 in one module and then swaps the LFO and C_SCALE that follow. An update that wrote
// values while still comparing would have stored the 300 before meeting the mismatch, so all
// modules must be compared first.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateParamsTest,
    ::testing::Values(UpdateCase{"OneValue", "1 1000 250 0", "1 1000 300 0", 1},
                      UpdateCase{"TwoValues", "0.35 0.5", "0.25 0.75", 2},
                      // A value where this program has a connection: the
                      // connection stays.
                      UpdateCase{"ConnectedInputKept", "1000 time-out", "1000 300", 0},
                      // A mismatch after a pair whose value differs changes
                      // nothing either.
                      UpdateCase{"TypeMismatchLate",
                                 "1 1000 250 0 ;=125,125,100,0\r\n"
                                 "LFO \"wobble\" 0.3 0.4 0 0 ;=125,275,100,0\r\n"
                                 "C_SCALE \"sweep\" wobble-out 800 1200 ;=275,275,100,0\r\n",
                                 "1 1000 300 0 ;=125,125,100,0\r\n"
                                 "C_SCALE \"sweep\" wobble-out 800 1200 ;=275,275,100,0\r\n"
                                 "LFO \"wobble\" 0.3 0.4 0 0 ;=125,275,100,0\r\n",
                                 -1},
                      UpdateCase{"OneModuleMore", "TAIL", "KNOB \"extra\" \"X\" 0 1 0 0\r\nTAIL",
                                 -1}),
    [](const auto& info) { return std::string(info.param.name); });
