/*
 * Checks which module database file is chosen and how it is loaded on demand. DatabaseFileName
 * turns its argument and two settings into a path and a flag for the default, and EnsureDatabase
 * fills an NdrDbase from that file or reports the failure in a box. The program folder and the
 * settings path are shared by the whole process, so the fixture sets both before a test and resets
 * them afterwards. A ScriptedUi is created before EnsureDatabase runs, to record its boxes and
 * wait cursors.
 */
#include "core/dbase/database_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/dbase/ndr_dbase.h"
#include "core/io/program_folder.h"
#include "core/settings/settings.h"
#include "core/ui/scripted_ui.h"
#include "tests/support/box_checks.h"

using namespace morvelin;
using namespace morvelin::testing;
namespace fs = std::filesystem;

namespace {

// One operator, DELAY, in the description text the device sends.
const char* const kDescription =
    "{\n"
    "  {\n"
    "    TYPE:OPERATOR\n"
    "    NAME:opstart \n"
    "    OPERATOR_NAME:DELAY\n"
    "    OPERATOR_CLASS:DSP\n"
    "  }\n"
    "  {\n"
    "    TYPE:OPERATOREND\n"
    "    NAME:opend\n"
    "  }\n"
    "}\n";

// A program folder and a settings file of its own for each test.
class DatabaseFileTest : public ::testing::Test {
protected:
    // The folder is emptied first so that a database or setting from an aborted run cannot decide
    // a result. With the marker file in bin, shipped and user data share that one folder, which is
    // why the default paths expected below all lie in bin.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(MORVELIN_BINARY_DIR) / "app-test" / info->name();
        fs::remove_all(dir);
        fs::create_directories(dir / "bin");
        // A build tree: its data beside the executables.
        put(bin(kBuildTreeMarker), "");
        SetSettingsPath((dir / "MORVELIN.INI").string());
        SetProgramFolder((dir / "bin").string());
    }
    void TearDown() override {
        SetProgramFolder("");
        SetSettingsPath("");
        fs::remove_all(dir);
    }
    std::string bin(const std::string& name) const { return (dir / "bin" / name).string(); }
    // Replaces the file's content in binary mode, so the zero byte of the damaged stored form is
    // written as it is. The parent folder must exist already.
    static void put(const std::string& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }

    fs::path dir;
};

// An empty name drops the folder the fixture set, and ProgramFolder falls back to that of the
// running executable. A trailing slash is removed from a set folder, and JoinPath adds no second
// slash after the root.
TEST_F(DatabaseFileTest, ProgramFolderIsTheExecutablesUnlessSet) {
    SetProgramFolder("");
    EXPECT_EQ(ProgramFolder(), fs::read_symlink("/proc/self/exe").parent_path().string());
    SetProgramFolder("/opt/morvelin/");
    EXPECT_EQ(ProgramFolder(), "/opt/morvelin");
    EXPECT_EQ(JoinPath("/", "ndrdbase.SBS"), "/ndrdbase.SBS");
}

// Argument -1 leaves the choice of head to OldHead, where any value but 0 in these cases means the
// old one, while 0 or 1 overrides it. A non-empty Module Dbase then wins over both: with OldHead 1
// and "/data/ndrdbase.SBS" the path is taken as written and is not the default.
TEST_F(DatabaseFileTest, NameFollowsOldHeadAndModuleDbaseSetting) {
    const struct {
        const char* oldHeadSetting;  // nullptr: key absent
        int argument;
        const char* moduleDbase;  // nullptr: key absent
        std::string path;
        bool isDefault;
    } cases[] = {
        {nullptr, -1, nullptr, bin("ndrdbase.SBS"), true},
        {"0", -1, nullptr, bin("ndrdbase.SBS"), true},
        {"1", -1, nullptr, bin("ndrdbvtn.SBS"), true},
        {"7", -1, nullptr, bin("ndrdbvtn.SBS"), true},
        {"1", 0, nullptr, bin("ndrdbase.SBS"), true},  // the argument wins over the setting
        {"0", 1, nullptr, bin("ndrdbvtn.SBS"), true},
        {nullptr, -1, "/data/my.sbs", "/data/my.sbs", false},
        {nullptr, -1, "", bin("ndrdbase.SBS"), true},  // present but empty: the default
        {"1", -1, "/data/ndrdbase.SBS", "/data/ndrdbase.SBS", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.oldHeadSetting ? c.oldHeadSetting : "-") + " " +
                     std::to_string(c.argument) + " " + (c.moduleDbase ? c.moduleDbase : "-"));
        // Absent keys are cases of their own, so the values of the previous round must go.
        // Otherwise the row with OldHead "7" and no Module Dbase would depend on what ran before
        // it.
        fs::remove(dir / "MORVELIN.INI");
        if (c.oldHeadSetting) WriteTextSetting("Quentara", "OldHead", c.oldHeadSetting);
        if (c.moduleDbase) WriteTextSetting("Filenames", "Module Dbase", c.moduleDbase);
        const DatabaseFile f = DatabaseFileName(c.argument);
        EXPECT_EQ(f.path, c.path);
        EXPECT_EQ(f.isDefault, c.isDefault);
    }
}

TEST_F(DatabaseFileTest, DefaultIsRecognisedIgnoringCase) {
    std::string upper = bin("NDRDBASE.sbs");
    WriteTextSetting("Filenames", "Module Dbase", upper);
    DatabaseFile f = DatabaseFileName(-1);
    // The path keeps the spelling of the setting; only the comparison with the default ignores
    // case.
    EXPECT_EQ(f.path, upper);
    EXPECT_TRUE(f.isDefault);
    // The same name in another folder is not the default.
    WriteTextSetting("Filenames", "Module Dbase", (dir / "ndrdbase.SBS").string());
    EXPECT_FALSE(DatabaseFileName(-1).isDefault);
    // Neither is the old-head name when the new one is asked for.
    WriteTextSetting("Filenames", "Module Dbase", bin("ndrdbvtn.SBS"));
    EXPECT_FALSE(DatabaseFileName(0).isDefault);
    EXPECT_TRUE(DatabaseFileName(1).isDefault);
}

TEST_F(DatabaseFileTest, EnsureLoadsTextDatabaseAddsPassThroughOperatorsUnderWaitCursor) {
    put(bin("ndrdbase.SBS"), kDescription);
    ScriptedUi s;
    NdrDbase db;
    EXPECT_TRUE(EnsureDatabase(db, true));
    EXPECT_TRUE(s.boxes.empty());
    EXPECT_EQ(s.waitCount, 1);
    EXPECT_EQ(s.waitDepth, 0);  // the arrow cursor is back
    // DELAY from the file plus the audio and control pass-through operators, which the file does
    // not contain.
    ASSERT_EQ(db.OperatorCount(), 3u);
    EXPECT_NE(db.FindOperator("delay"), nullptr);
    ASSERT_NE(db.FindOperator(kAudioNodeOperator), nullptr);
    ASSERT_NE(db.FindOperator(kControlNodeOperator), nullptr);
    EXPECT_EQ(db.FindOperator(kAudioNodeOperator)->OperatorClass(), "NODE");
    EXPECT_EQ(db.Path(), bin("ndrdbase.SBS"));

    // Already loaded: true at once, no cursor, nothing read again.
    fs::remove(bin("ndrdbase.SBS"));
    // The file is gone, so a second read would fail and return false.
    EXPECT_TRUE(EnsureDatabase(db, true));
    EXPECT_EQ(s.waitCount, 1);
    EXPECT_EQ(db.OperatorCount(), 3u);
}

TEST_F(DatabaseFileTest, EnsureLoadsStoredFormFromModuleDbaseWithoutDuplicatingNodes) {
    // A stored database that already holds the pass-through operators.
    NdrDbase source;
    ASSERT_TRUE(source.ParseText(kDescription));
    // Added before StoredForm is taken, so the file holds three operators. Loading it must still
    // give three; adding the two nodes without looking for them first would give five.
    source.AddNodeOperators();
    const std::string path = (dir / "elsewhere.sbs").string();
    put(path, source.StoredForm());
    WriteTextSetting("Filenames", "Module Dbase", path);
    WriteIntSetting("Quentara", "OldHead", 1);  // ignored: the path is set

    ScriptedUi s;
    NdrDbase db;
    EXPECT_TRUE(EnsureDatabase(db, true));
    EXPECT_EQ(db.OperatorCount(), 3u);
    EXPECT_EQ(db.Path(), path);
    EXPECT_TRUE(s.boxes.empty());
}

TEST_F(DatabaseFileTest, EnsureFailsWithTheBoxAndLeavesNothingBehind) {
    const struct {
        const char* name;
        std::optional<std::string> content;  // none: no file
    } cases[] = {
        {"missing", std::nullopt},
        {"empty", ""},
        // Reads as a database without operators, which is not a database.
        {"text without any block", "{ nothing here\n"},
        // One good operator, then an empty description: the read fails after A.
        {"fails after one operator",
         "{ { TYPE:OPERATOR\n OPERATOR_NAME:A\n } { TYPE:OPERATOREND\n } }\n{ }\n"},
        {"stored form damaged", std::string("\x07\x00garbage", 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(bin("ndrdbase.SBS"));
        // The missing case has no content and writes no file, unlike the empty case, which leaves
        // a file of zero bytes.
        if (c.content) put(bin("ndrdbase.SBS"), *c.content);
        ScriptedUi s;
        NdrDbase db;
        EXPECT_FALSE(EnsureDatabase(db, true));
        // In the case that fails after one operator, A has been read by the time the error shows,
        // so a count of zero means the partial result was thrown away. The database therefore does
        // not pass for a loaded one in the second call below.
        EXPECT_EQ(db.OperatorCount(), 0u);
        EXPECT_EQ(s.waitDepth, 0);
        ASSERT_TRUE(ExpectOneBox(s, "Use MIDI/GETDBASE to download from the Vortan",
                                 "No Module Database Loaded", BoxIcon::Warning));
        EXPECT_EQ(s.boxes[0].buttons, BoxButtons::Ok);
        // Without the message (start-up): the same result, no box.
        s.clear();
        EXPECT_FALSE(EnsureDatabase(db, false));
        EXPECT_TRUE(s.boxes.empty());
        EXPECT_EQ(s.waitDepth, 0);
    }
    // A folder in place of the database file: the box tells why in its
    // detail line.
    fs::remove(bin("ndrdbase.SBS"));
    fs::create_directory(bin("ndrdbase.SBS"));
    ScriptedUi s;
    NdrDbase db;
    EXPECT_FALSE(EnsureDatabase(db, true));
    ASSERT_TRUE(ExpectOneBox(s, "Use MIDI/GETDBASE to download from the Vortan",
                             "No Module Database Loaded", BoxIcon::Warning));
    EXPECT_EQ(s.boxes[0].detail, "Cannot open the module database file \"" +
                                     std::string(bin("ndrdbase.SBS")) + "\" (it is a folder).");
    fs::remove(bin("ndrdbase.SBS"));
}

TEST_F(DatabaseFileTest, EnsureAppliesTheChannelLimitSetting) {
    // A head whose channel block repeats up to 8 times.
    put(bin("ndrdbase.SBS"),
        "{ { TYPE:OPERATOR\nNAME:opstart \nOPERATOR_NAME:HEADM\nOPERATOR_CLASS:HEAD\n}\n"
        "{ TYPE:ED_INT\nNAME:channels\nMINIMUM:1\nMAXIMUM:8\nDEFAULT:2\n}\n"
        "{ TYPE:MULTIPLE\nNAME:chan\nACTION_SPECIFIER:@channels\n}\n"
        "{ TYPE:SIGNAL\nNAME:out\nCONNECT_TAG:out\n}\n"
        "{ TYPE:MULTIPLEEND\nNAME:chanend\n}\n"
        "{ TYPE:OPERATOREND\nNAME:opend\n} }\n");
    // Reads the upper limit of the channels entry after loading. A missing operator or entry gives
    // "?", which fails the comparison instead of dereferencing a null pointer.
    auto maximum = [](const NdrDbase& db) {
        const OperatorDesc* head = db.FindOperator("HEADM");
        const OperatorEntry* count =
            head ? head->FindEntryByText("channels", AttributeCode::NAME) : nullptr;
        return count ? count->FieldText(AttributeCode::MAXIMUM) : std::string("?");
    };
    ScriptedUi s;
    // The order matters, because no round removes the setting: the case without it has to come
    // first. The limit 2 lowers the file's 8 to 2, while -3 is no usable limit and leaves 8.
    for (const auto& [setting, expected] :
         std::vector<std::pair<std::string, std::string>>{{"", "8"}, {"2", "2"}, {"-3", "8"}}) {
        SCOPED_TRACE(setting);
        if (!setting.empty()) WriteTextSetting("Mode", "maxChannels", setting);
        // A fresh object for each setting, since EnsureDatabase returns at once for a loaded one
        // and the new limit would not be applied.
        NdrDbase db;
        ASSERT_TRUE(EnsureDatabase(db, true));
        EXPECT_EQ(maximum(db), expected);
    }
    EXPECT_TRUE(s.boxes.empty());
}

}  // namespace
