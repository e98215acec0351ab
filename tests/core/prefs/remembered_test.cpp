/*
 * Checks what dialogs carry over from one use to the next: the folder of the last chosen file, and
 * the window rectangle with the controls anchored inside it. A RememberedFolder or
 * RememberedPlacement takes its start value from the settings under a key, follows changes while
 * it lives, and its value is expected in the settings once its scope has ended. That is why many
 * tests use an inner block and read the stored text after it. The fixture gives the tests a
 * settings file of their own, since the settings path is shared by the whole process.
 */
#include "core/prefs/remembered.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/settings/settings.h"
#include "core/ui/scripted_ui.h"

namespace morvelin {
namespace {

namespace fs = std::filesystem;

class RememberedTest : public ::testing::Test {
protected:
    // The process id in the name keeps test programs running at the same time apart. A file left
    // by an earlier run is removed first, because its values would otherwise count as remembered.
    void SetUp() override {
        m_Path = (fs::temp_directory_path() /
                  ("morvelin_remembered_" + std::to_string(::getpid()) + ".ini"))
                     .string();
        fs::remove(m_Path);
        SetSettingsPath(m_Path);
    }
    // The settings are pointed away from the file before it is deleted, so later settings calls no
    // longer go to this test's path.
    void TearDown() override {
        SetSettingsPath("");
        fs::remove(m_Path);
    }
    static std::string stored(const char* key) {
        return ReadTextSetting(kPlacementSection, key, "<none>");
    }
    std::string m_Path;
};

TEST_F(RememberedTest, FolderOfAChosenFileIsRememberedAcrossDialogs) {
    {
        RememberedFolder f(kOpenFileFolderKey);
        EXPECT_EQ(f.Folder(), "");
        f.Chosen("/home/me/progs/LIVE.NDX");
        EXPECT_EQ(f.Folder(), "/home/me/progs");
    }
    EXPECT_EQ(stored(kOpenFileFolderKey), "/home/me/progs");
    // The next dialog (and the next run, which reads the same file) starts
    // there; another key keeps its own folder.
    RememberedFolder again(kOpenFileFolderKey);
    EXPECT_EQ(again.Folder(), "/home/me/progs");
    RememberedFolder other(kSmodSaveFolderKey);
    EXPECT_EQ(other.Folder(), "");
}

TEST_F(RememberedTest, CancelWritesTheUnchangedFolderAndAGoneFolderIsHandedOn) {
    // The folder does not exist, and nothing here replaces or empties it: it is handed out and
    // written back as it was.
    WriteTextSetting(kPlacementSection, kBinaryOpenFolderKey, "/no/such/drive/dumps");
    {
        RememberedFolder f(kBinaryOpenFolderKey);
        EXPECT_EQ(f.Folder(), "/no/such/drive/dumps");
    }
    EXPECT_EQ(stored(kBinaryOpenFolderKey), "/no/such/drive/dumps");
    {
        RememberedFolder f(kSmodCreateFolderKey);  // nothing remembered, cancelled
    }
    EXPECT_EQ(stored(kSmodCreateFolderKey), "");
}

// The folder is what stands before the last slash, without the slash itself, except that "/c.ndx"
// keeps "/" since cutting it would leave no folder. A run of slashes is dropped whole, so
// "/a//b.ndx" gives "/a", and a bare name gives an empty folder.
TEST_F(RememberedTest, FolderOfPathKeepsTheRoot) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/a/b/c.ndx", "/a/b"}, {"/c.ndx", "/"}, {"/a/b/", "/a/b"},
        {"rel/x.ndr", "rel"},   {"x.ndr", ""},   {"/a//b.ndx", "/a"},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderOfPath(c.path), c.folder) << c.path;
    // A choice without a folder leaves the remembered one.
    RememberedFolder f(kOpenFileFolderKey);
    f.Chosen("/x/y.ndx");
    f.Chosen("y.ndx");
    EXPECT_EQ(f.Folder(), "/x");
}

TEST_F(RememberedTest, RememberingChoosersStartWhereTheLastChoiceWas) {
    // The scripted answers are used up in order, with nullopt standing for a cancelled dialog.
    // Open and save dialogs append to the same offeredPaths, so the save calls below are found at
    // index 2 and later.
    ScriptedUi ui;
    ui.openAnswers = {std::string("/progs/live/LIVE.NDX"), std::nullopt};
    ui.saveAnswers = {std::string("/lib/parts/chorus.ndx"), std::nullopt};
    EXPECT_EQ(ChooseRememberedOpenFile(kOpenFileFolderKey, "Open", {}), "/progs/live/LIVE.NDX");
    EXPECT_EQ(ChooseRememberedOpenFile(kOpenFileFolderKey, "Open", {}), std::nullopt);  // cancelled
    ASSERT_EQ(ui.offeredPaths.size(), 2u);
    EXPECT_EQ(ui.offeredPaths[0], "");
    EXPECT_EQ(ui.offeredPaths[1], "/progs/live");
    EXPECT_EQ(stored(kOpenFileFolderKey), "/progs/live");

    EXPECT_TRUE(ChooseRememberedSaveFile(kSmodSaveFolderKey, "Save", "chorus.ndx", {}, "ndx"));
    EXPECT_FALSE(ChooseRememberedSaveFile(kSmodSaveFolderKey, "Save", "flanger.ndx", {}, "ndx"));
    ASSERT_EQ(ui.offeredPaths.size(), 4u);
    // With no folder remembered under this key the suggested name is offered bare. After the
    // choice of "/lib/parts/chorus.ndx", the next suggestion is joined to "/lib/parts".
    EXPECT_EQ(ui.offeredPaths[2], "chorus.ndx");
    EXPECT_EQ(ui.offeredPaths[3], "/lib/parts/flanger.ndx");
    EXPECT_EQ(stored(kSmodSaveFolderKey), "/lib/parts");
    EXPECT_EQ(stored(kOpenFileFolderKey), "/progs/live");
    // A name with a folder of its own is offered as it is.
    EXPECT_FALSE(ChooseRememberedSaveFile(kSmodSaveFolderKey, "Save", "sub/name.ndx", {}, "ndx"));
    ASSERT_EQ(ui.offeredPaths.size(), 5u);
    EXPECT_EQ(ui.offeredPaths[4], "sub/name.ndx");
}

// Parsing does not fail; it makes the best of each position. Leading digits count and the rest is
// dropped, so "12px" is 12; an empty or unreadable number is 0 but keeps its place; a fifth number
// is ignored. Values wrap to 16 bits: 70000 - 65536 = 4464, and 65535 becomes -1.
TEST_F(RememberedTest, StoredRectangleForms) {
    const struct {
        const char* text;
        Rect16 rect;
    } cases[] = {
        {"10,20,310,220", {10, 20, 310, 220}},
        {" 10 , 20 ,310, 220", {10, 20, 310, 220}},
        {"10,20", {10, 20, 0, 0}},  // missing numbers count as 0
        {"", {0, 0, 0, 0}},
        {"-50,-8,200,100", {-50, -8, 200, 100}},
        {"a,b,c,d", {0, 0, 0, 0}},
        {"12px,3,,7", {12, 3, 0, 7}},
        {"70000,0,65535,1", {4464, 0, -1, 1}},  // 16 bits, wrapping
        {"1,2,3,4,5", {1, 2, 3, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParsePlacement(c.text), c.rect) << c.text;
    EXPECT_EQ(FormatPlacement({-5, 6, 300, 400}), "-5,6,300,400");
    // The ends of the 16-bit range must survive writing and reading back unchanged.
    EXPECT_EQ(ParsePlacement(FormatPlacement({-32768, 0, 32767, 9})),
              (Rect16{-32768, 0, 32767, 9}));
}

TEST_F(RememberedTest, EmptyRectangleTakesTheWindowsAndIsStoredOnClose) {
    // Four ways to have no usable rectangle: nothing stored, all zero, a width of 100 - 100 = 0,
    // and a right edge left of the left one, 40 - 50 = -10. The last two have a good height, so
    // one bad direction is enough.
    for (const char* storedText : {"", "0,0,0,0", "100,100,100,300", "50,50,40,90"}) {
        SCOPED_TRACE(storedText);
        WriteTextSetting(kPlacementSection, kOpDialogPlacementKey, storedText);
        {
            RememberedPlacement p;
            // The result tells whether the stored rectangle was used; false means that the
            // window's own was taken instead.
            EXPECT_FALSE(p.Attach(kOpDialogPlacementKey, {30, 40, 330, 240}));
            EXPECT_EQ(p.Rectangle(), (Rect16{30, 40, 330, 240}));
        }
        EXPECT_EQ(stored(kOpDialogPlacementKey), "30,40,330,240");
    }
}

TEST_F(RememberedTest, RememberedRectangleIsAppliedAndFollowsTheWindow) {
    WriteTextSetting(kPlacementSection, kInputDlgPlacementKey, "200,150,600,450");
    {
        RememberedPlacement p;
        EXPECT_TRUE(p.Attach(kInputDlgPlacementKey, {0, 0, 100, 100}, {{0, 0, 1600, 1000}}));
        EXPECT_EQ(p.Rectangle(), (Rect16{200, 150, 600, 450}));
        // The stored text must be this later rectangle and not the one applied by Attach.
        p.WindowChanged({210, 160, 700, 560});
    }
    EXPECT_EQ(stored(kInputDlgPlacementKey), "210,160,700,560");
    // Not attached: nothing follows and nothing is written.
    {
        RememberedPlacement p;
        p.WindowChanged({1, 1, 5, 5});
        EXPECT_FALSE(p.Attached());
    }
    EXPECT_EQ(stored(kTextDialogPlacementKey), "<none>");
}

// A rectangle stays put if enough of it shows, and otherwise moves to the nearest screen with its
// size kept where it fits. "Partly off" shows 1600 - 1550 = 50 by 1000 - 900 = 100 pixels and
// stays; the sliver shows just 10 across and moves to left 1600 - 400 = 1200. "Right of every
// screen" ends at the second screen's edge: 2880 - 400 = 2480. A window larger than its screen is
// cut to it. Without screens, or with an empty rectangle, the input comes back unchanged.
TEST_F(RememberedTest, OffScreenRectangleMovesOntoTheNearestScreen) {
    const std::vector<Rect16> two = {{0, 0, 1600, 1000}, {1600, 0, 2880, 1024}};
    const struct {
        const char* name;
        Rect16 rect;
        std::vector<Rect16> screens;
        Rect16 expected;
    } cases[] = {
        {"inside", {100, 100, 500, 400}, two, {100, 100, 500, 400}},
        {"on the second screen", {2000, 100, 2400, 400}, two, {2000, 100, 2400, 400}},
        {"partly off but enough shows",
         {1550, 900, 1950, 1200},
         {{0, 0, 1600, 1000}},
         {1550, 900, 1950, 1200}},
        {"right of every screen", {3500, 100, 3900, 400}, two, {2480, 100, 2880, 400}},
        {"above the first", {100, -900, 500, -600}, two, {100, 0, 500, 300}},
        {"left and below", {-900, 1500, -500, 1800}, two, {0, 700, 400, 1000}},
        {"only a sliver shows",
         {1590, 100, 1990, 400},
         {{0, 0, 1600, 1000}},
         {1200, 100, 1600, 400}},
        {"larger than the screen",
         {5000, 5000, 7000, 6500},
         {{0, 0, 1600, 1000}},
         {0, 0, 1600, 1000}},
        {"no screens", {5000, 5000, 5100, 5100}, {}, {5000, 5000, 5100, 5100}},
        {"empty rectangle", {5000, 5000, 5000, 5000}, two, {5000, 5000, 5000, 5000}},
        {"small window fully shown at an edge",
         {1590, 0, 1600, 10},
         {{0, 0, 1600, 1000}},
         {1590, 0, 1600, 10}},
        // Neither screen holds 32 pixels of it, together they show it all.
        {"small window across two screens", {1580, 100, 1620, 140}, two, {1580, 100, 1620, 140}},
        {"a sliver on two screens one above the other",
         {1590, 100, 1990, 400},
         {{0, 0, 1600, 200}, {0, 200, 1600, 1000}},
         {1200, 0, 1600, 200}},  // onto the first of the two nearest
    };
    for (const auto& c : cases) EXPECT_EQ(PlaceOnScreens(c.rect, c.screens), c.expected) << c.name;

    // Attach moves a stored rectangle from a monitor that is gone.
    WriteTextSetting(kPlacementSection, kSpecDialogPlacementKey, "3000,200,3400,500");
    RememberedPlacement p;
    // The window's rectangle is passed empty, so the result can come only from the stored one. Its
    // width of 400 is kept: 1600 - 400 = 1200.
    EXPECT_TRUE(p.Attach(kSpecDialogPlacementKey, {}, {{0, 0, 1600, 1000}}));
    EXPECT_EQ(p.Rectangle(), (Rect16{1200, 200, 1600, 500}));
}

TEST_F(RememberedTest, AnchoredControlsKeepTheirDistances) {
    RememberedPlacement p;
    // Two lists anchored at the bottom only, a button at both edges, in a
    // client area of 400 x 300.
    p.Anchor(1, false, true, {10, 40, 190, 250}, 400, 300);
    p.Anchor(2, false, true, {210, 40, 390, 250}, 400, 300);
    p.Anchor(3, true, true, {300, 260, 390, 290}, 400, 300);
    ASSERT_EQ(p.AnchoredControls().size(), 3u);
    // Distances are measured from the client area's edge to the control's edge: 300 - 250 = 50 at
    // the bottom here, and 400 - 390 = 10 at the right for the button.
    EXPECT_EQ(p.AnchoredControls()[0].bottomDistance, 50);
    EXPECT_EQ(p.AnchoredControls()[2].rightDistance, 10);
    const auto& a = p.AnchoredControls();
    // The dialog grows: the lists get taller, not wider.
    EXPECT_EQ(RememberedPlacement::AnchoredRect(a[0], {10, 40, 190, 250}, 500, 400),
              (Rect16{10, 40, 190, 350}));
    EXPECT_EQ(RememberedPlacement::AnchoredRect(a[1], {210, 40, 390, 250}, 500, 400),
              (Rect16{210, 40, 390, 350}));
    // With anchor right only the right edge moves; left and top stay.
    EXPECT_EQ(RememberedPlacement::AnchoredRect(a[2], {300, 260, 390, 290}, 500, 400),
              (Rect16{300, 260, 490, 390}));
    // Shrunk below the distances: no negative size.
    EXPECT_EQ(RememberedPlacement::AnchoredRect(a[2], {300, 260, 390, 290}, 100, 100),
              (Rect16{300, 260, 300, 260}));
}

}  // namespace
}  // namespace morvelin
