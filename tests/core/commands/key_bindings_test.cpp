// The commands' keys: the table's defaults, the desktop habits, the
// conflicts shown, and [Keys] across a restart, including values the
// user mistyped.
#include "core/commands/key_bindings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/commands/commands.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "tests/support/param_names.h"

namespace morvelin::testing {
namespace {

// Gives each test that saves or loads its own settings file, keys.ini in a folder named after the
// test, so stored keys cannot leak from one test to the next. The plain TESTs do without it, as
// they keep their KeyBindings in memory.
class KeyBindingsTest : public ::testing::Test {
public:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("morvelin-keys-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an aborted run may have left, since an old keys.ini would be loaded as the
        // user's choices.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        SetSettingsPath((dir / "keys.ini").string());
    }
    void TearDown() override {
        SetSettingsPath("");
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST(KeyLists, SplitAndJoin) {
    EXPECT_EQ(SplitKeys("Ctrl+Z|Alt+Backspace"), (KeyList{"Ctrl+Z", "Alt+Backspace"}));
    // Only the bar separates keys: the second plus of "Alt++" is the key itself, and the space
    // after "Alt+=" is trimmed. Pieces that are blank after trimming are dropped, so " | " gives
    // an empty list and not two empty keys.
    EXPECT_EQ(SplitKeys("Alt++| Alt+= |<ZoomIn>"), (KeyList{"Alt++", "Alt+=", "<ZoomIn>"}));
    EXPECT_EQ(SplitKeys(" | "), KeyList{});
    EXPECT_EQ(JoinKeys({"Ctrl+S", "F12"}), "Ctrl+S|F12");
    EXPECT_EQ(JoinKeys({}), "");
}

TEST(KeyBindingsDefaults, AreTheTablesAndShareNoKey) {
    const KeyBindings keys;
    EXPECT_EQ(keys.Keys(cmd::kMidiSend), KeyList{"Ctrl+S"});
    EXPECT_EQ(keys.Keys(cmd::kFileSave), KeyList{});
    EXPECT_EQ(keys.Keys(cmd::kCtrlA), KeyList{"Ctrl+A"});
    EXPECT_TRUE(keys.Conflicts().empty());
}

struct HabitCase {
    const char* name;
    int command;
    KeyList keys;
};
// GoogleTest finds this overload through the argument's namespace and prints a failing case by its
// name rather than as raw bytes.
void PrintTo(const HabitCase& c, std::ostream* os) { *os << c.name; }

class DesktopHabitsTest : public ::testing::TestWithParam<HabitCase> {};

TEST_P(DesktopHabitsTest, GiveTheKeysAndTakeThemFromTheOthers) {
    KeyBindings keys;
    keys.SetDesktopHabits();
    EXPECT_EQ(keys.Keys(GetParam().command), GetParam().keys);
    EXPECT_TRUE(keys.Conflicts().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopHabitsTest,
    ::testing::Values(
        HabitCase{"SaveIsCtrlS", cmd::kFileSave, {"Ctrl+S"}},
        HabitCase{"SendIsCtrlShiftS", cmd::kMidiSend, {"Ctrl+Shift+S"}},
        HabitCase{"SelectAllIsCtrlA", cmd::kSelectAll, {"Ctrl+A"}},
        // The frame's Ctrl+A key gives its key up.
        HabitCase{"FrameCtrlAHasNone", cmd::kCtrlA, {}},
        HabitCase{"AddModuleIsInsert", cmd::kAddModule, {"Ins"}},
        HabitCase{"ZoomInIsCtrlPlus", cmd::kZoomIn, {"Ctrl++", "Ctrl+="}},
        HabitCase{"ZoomOutIsCtrlMinus", cmd::kZoomOut, {"Ctrl+-"}},
        // Untouched commands keep the table's keys.
        HabitCase{"UndoUnchanged", cmd::kEditUndo, {"Ctrl+Z", "Alt+Backspace"}}),
    ByCaseName());
// clang-format on

TEST(KeyBindingsConflicts, NameTheKeyAndEveryCommandIgnoringCase) {
    // kMidiSend has Ctrl+S from the table, so the two Set calls bring the commands on that key to
    // three. "ctrl+s" and "Ctrl+S" count as one key, hence a single conflict.
    KeyBindings keys;
    keys.Set(cmd::kFileSave, {"ctrl+s"});
    keys.Set(cmd::kFilePrint, {"Ctrl+S", "Ctrl+P"});
    const std::vector<KeyConflict> c = keys.Conflicts();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].commands.size(), 3u);
    // An unknown command is not given keys.
    keys.Set(-5, {"F9"});
    EXPECT_EQ(keys.Keys(-5), KeyList{});
}

TEST_F(KeyBindingsTest, ChoicesAreKeptAcrossARestart) {
    KeyBindings keys;
    keys.SetDesktopHabits();
    keys.Set(cmd::kEditUndo, {});  // no key at all
    ASSERT_TRUE(keys.Save());
    // The fallback "?" tells a missing entry from a stored empty one: kEditUndo reads "" because
    // having no key is a choice that must survive the restart.
    EXPECT_EQ(ReadTextSetting(kKeysSection, std::to_string(cmd::kFileSave), "?"), "Ctrl+S");
    EXPECT_EQ(ReadTextSetting(kKeysSection, std::to_string(cmd::kEditUndo), "?"), "");
    // A command at its default writes nothing.
    EXPECT_EQ(ReadTextSetting(kKeysSection, std::to_string(cmd::kEditCopy), "?"), "?");

    KeyBindings again;
    again.Load();
    EXPECT_EQ(again.Keys(cmd::kFileSave), KeyList{"Ctrl+S"});
    EXPECT_EQ(again.Keys(cmd::kMidiSend), KeyList{"Ctrl+Shift+S"});
    EXPECT_EQ(again.Keys(cmd::kEditUndo), KeyList{});
    EXPECT_EQ(again.Keys(cmd::kEditCopy), DefaultKeys(cmd::kEditCopy));

    // Back to the defaults: what was stored is written back as the default.
    again.ResetAll();
    // Save has to overwrite the entries already in the file. If it merely skipped commands at
    // their default, the old Ctrl+Shift+S would stay there and the third object would load it for
    // kMidiSend.
    ASSERT_TRUE(again.Save());
    KeyBindings third;
    third.Load();
    EXPECT_EQ(third.Keys(cmd::kMidiSend), KeyList{"Ctrl+S"});
    EXPECT_EQ(third.Keys(cmd::kFileSave), KeyList{});
}

TEST_F(KeyBindingsTest, AHandWrittenSectionIsReadAsWritten) {
    { std::ofstream(dir / "keys.ini") << "[Keys]\n57603= Ctrl+S |  \n99999=F9\nfoo=bar\n"; }
    // The stream above is a temporary that closes at the end of its statement, so the file is
    // complete before Load reads it. 57603 is the number of kFileSave; the blank piece after the
    // bar, the unknown 99999 and the name foo add no keys.
    KeyBindings keys;
    keys.Load();
    EXPECT_EQ(keys.Keys(cmd::kFileSave), KeyList{"Ctrl+S"});
    // Still the table's key: the conflict is shown, not hidden.
    EXPECT_EQ(keys.Conflicts().size(), 1u);
    EXPECT_EQ(keys.Keys(99999), KeyList{});
}

}  // namespace
}  // namespace morvelin::testing
