/*
 * Checks the user setup object, which holds a few option switches and the drawing colours, and
 * treats the two differently. Options are read when the object is made, changed in memory and
 * written by Ok, so leaving without Ok drops them. A chosen colour goes into a table shared by all
 * views at once, and is stored even when the dialog is cancelled. The tests must therefore write
 * the settings before making the object, and the fixture resets the shared table around each test.
 */
#include "core/prefs/user_setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/io/program_folder.h"
#include "core/prefs/colours.h"
#include "core/settings/settings.h"
#include "core/ui/scripted_ui.h"

namespace morvelin {
namespace {

namespace fs = std::filesystem;

class UserSetupTest : public ::testing::Test {
protected:
    // The folder is named after the running test, so tests of this fixture do not share files even
    // when they run in separate processes at once. It is emptied first, in case an earlier run
    // stopped before its clean-up.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(MORVELIN_BINARY_DIR) / "prefs-test" / info->name();
        fs::remove_all(dir);
        fs::create_directories(dir / "Bin");
        SetSettingsPath((dir / "MORVELIN.INI").string());
        std::ofstream(dir / "Bin" / kBuildTreeMarker).put('\n');
        SetProgramFolder((dir / "Bin").string());
        // The colour table outlives a test. Without the reset, colours loaded from another test's
        // settings would still be in use here.
        ResetDrawColours();
    }
    void TearDown() override {
        SetProgramFolder("");
        SetSettingsPath("");
        ResetDrawColours();
        fs::remove_all(dir);
    }
    // The whole path is lowered, not just the name, because the database line shows it that way;
    // "bin" here and the real "Bin" thus come out the same. The cast to unsigned char is needed
    // since tolower is undefined for negative values.
    std::string lowerBin(const std::string& name) const {
        std::string s = (dir / "bin" / name).string();
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    fs::path dir;
};

TEST_F(UserSetupTest, OptionsStartFromTheSettingsWithZeroDefaults) {
    WriteIntSetting("Quentara", "ErrorsOnScreen", 1);
    WriteIntSetting("Display", "SysBackColour", 5);
    UserSetup s;
    EXPECT_FALSE(s.Option(UserOption::Use3D));
    EXPECT_TRUE(s.Option(UserOption::ErrorsOnScreen));
    EXPECT_FALSE(s.Option(UserOption::OldHead));
    EXPECT_TRUE(s.Option(UserOption::SysBackColour));
    EXPECT_FALSE(s.RestartNeeded());
    EXPECT_STREQ(UserOptionDefinition(UserOption::OldHead).label, "2 channel only");
    EXPECT_EQ(UserOptionDefinition(UserOption::ErrorsOnScreen).controlId, 1119);
}

TEST_F(UserSetupTest, DatabaseLineFollowsTwoChannelOnlyInLowerCase) {
    UserSetup s;
    EXPECT_EQ(s.DatabaseText(), lowerBin("ndrdbase.sbs"));
    // The line follows the switch at once, before Ok has written anything.
    s.SetOption(UserOption::OldHead, true);
    EXPECT_EQ(s.DatabaseText(), lowerBin("ndrdbvtn.sbs"));
    // Another file named by [Filenames] Module Dbase is marked.
    WriteTextSetting("Filenames", "Module Dbase", "/Data/Mine.SBS");
    // The object was made before this setting was written, so the file name is looked up at the
    // time of the call. The path is lowered too, and " *" is added behind it.
    EXPECT_EQ(s.DatabaseText(), "/data/mine.sbs *");
    EXPECT_EQ(DatabaseLine(false), "/data/mine.sbs *");
}

// The need for a restart is noted when an option is set, not found by comparing old and new
// values. Once noted it stays, even if the option is set back.
TEST_F(UserSetupTest, RestartRulesPerOption) {
    const struct {
        UserOption option;
        bool restart;
    } cases[] = {
        {UserOption::Use3D, true},
        {UserOption::ErrorsOnScreen, false},
        {UserOption::OldHead, true},
        {UserOption::SysBackColour, true},
    };
    for (const auto& c : cases) {
        UserSetup s;
        s.SetOption(c.option, true);
        s.SetOption(c.option, false);  // clicked twice: back to the old state
        EXPECT_EQ(s.RestartNeeded(), c.restart) << UserOptionDefinition(c.option).label;
    }
}

TEST_F(UserSetupTest, OkShowsRestartBoxAndWritesTheOptions) {
    ScriptedUi ui;
    {
        UserSetup s;
        s.SetOption(UserOption::Use3D, true);
        s.SetOption(UserOption::Use3D, false);
        s.SetOption(UserOption::ErrorsOnScreen, true);
        s.Ok();
    }
    // One box appears although Use3D ended where it began, as the note from the first click
    // remains.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.last().caption, "Restart needed");
    EXPECT_EQ(ui.last().text, "Some changes will not take effect\nuntil MORVELIN is restarted");
    EXPECT_TRUE(ui.last().captionBox);
    // The default of 9 cannot be mistaken for an option's value, so a 0 proves that the key was
    // written.
    EXPECT_EQ(ReadIntSetting("Mode", "Use3D", 9), 0);
    EXPECT_EQ(ReadIntSetting("Quentara", "ErrorsOnScreen", 9), 1);
    EXPECT_EQ(ReadIntSetting("Quentara", "OldHead", 9), 0);
    EXPECT_EQ(ReadIntSetting("Display", "SysBackColour", 9), 0);

    // Without a restart option no box.
    ui.clear();
    // A new object is needed, since the first one's restart note would bring the box up again.
    UserSetup s;
    s.SetOption(UserOption::ErrorsOnScreen, false);
    s.Ok();
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(ReadIntSetting("Quentara", "ErrorsOnScreen", 9), 0);
}

TEST_F(UserSetupTest, CancelWritesNoOptionButStoresChangedColours) {
    // Colours are stored as decimal numbers with red in the lowest byte, so 255 reads as Rgb(255,
    // 0, 0).
    WriteTextSetting(kColoursSection, "control", "255");
    {
        UserSetup s;
        s.SetOption(UserOption::OldHead, true);
        // Making the swatches reads each colour from the settings, which must come before the
        // choices below or it would overwrite them.
        for (int i = 0; i < kDrawColourCount; ++i) s.MakeSwatch(i);
        EXPECT_EQ(s.SwatchColour(kControlColour), Rgb(255, 0, 0));
        // A chooser's colour may come with its alpha byte: only the colour
        // is kept.
        s.ChooseColour(kSignalColour, 0xFF000000u | Rgb(10, 20, 30));
        EXPECT_EQ(s.SwatchColour(kSignalColour), Rgb(10, 20, 30));
        // Takes effect at once for every view.
        EXPECT_EQ(DrawColour(kSignalColour), Rgb(10, 20, 30));
        // Chosen and then set back: nothing to store.
        s.ChooseColour(kMiscColour, Rgb(1, 1, 1));
        s.ChooseColour(kMiscColour, Rgb(255, 0, 255));
    }  // cancelled: no Ok
    EXPECT_EQ(ReadTextSetting("Quentara", "OldHead", "<none>"), "<none>");
    EXPECT_EQ(ReadTextSetting(kColoursSection, "signal", ""), std::to_string(Rgb(10, 20, 30)));
    // The key is still missing after two choices: what counts is whether the colour differs from
    // its starting value at the end.
    EXPECT_EQ(ReadTextSetting(kColoursSection, "misc", "<none>"), "<none>");
    EXPECT_EQ(ReadTextSetting(kColoursSection, "control", ""), "255");
}

TEST_F(UserSetupTest, SwatchReadsItsColourAgainIntoTheSharedTable) {
    EXPECT_EQ(DrawColour(kSelectionColour), Rgb(255, 0, 0));  // table loaded
    WriteTextSetting(kColoursSection, "selection", std::to_string(Rgb(0, 0, 9)));
    UserSetup s;
    // Making the object does not refresh the table; the new setting is seen only when its swatch
    // is made.
    EXPECT_EQ(DrawColour(kSelectionColour), Rgb(255, 0, 0));
    EXPECT_EQ(s.MakeSwatch(kSelectionColour), Rgb(0, 0, 9));
    EXPECT_EQ(DrawColour(kSelectionColour), Rgb(0, 0, 9));
    // An index outside the table gives 0 instead of reading past it.
    EXPECT_EQ(s.MakeSwatch(99), 0u);
}

}  // namespace
}  // namespace morvelin
