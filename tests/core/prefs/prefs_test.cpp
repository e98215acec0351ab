/*
 * Checks that colours and fonts survive the trip to and from a settings file on disk. useSettings
 * writes the file, makes it the current one and drops the colour table held in memory, so a test
 * calls it before it reads a colour or loads a font. The colour tests share one table, while each
 * FontSetting holds its own values and passes them on through Save and Load.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/prefs/colours.h"
#include "core/prefs/font_setting.h"
#include "core/settings/settings.h"

namespace morvelin {
namespace {

// Each test gets a settings file of its own with the given contents.
class PrefsTest : public ::testing::Test {
protected:
    // ResetDrawColours comes last so that the next DrawColour reads the new file instead of
    // answering from what an earlier test loaded.
    void useSettings(const std::string& contents) {
        m_Path = (std::filesystem::temp_directory_path() /
                  ("morvelin_prefs_" + std::to_string(::getpid()) + ".ini"))
                     .string();
        // The stream is a temporary, so it is flushed and closed at the semicolon, before anything
        // reads the path.
        std::ofstream(m_Path) << contents;
        SetSettingsPath(m_Path);
        ResetDrawColours();
    }
    void TearDown() override {
        if (!m_Path.empty()) std::filesystem::remove(m_Path);
        ResetDrawColours();
    }
    std::string m_Path;
};

TEST_F(PrefsTest, ColourTableDefaultsWhenMissing) {
    useSettings("");
    const uint32_t expected[kDrawColourCount] = {
        Rgb(0, 128, 0),   Rgb(0, 0, 255), Rgb(255, 0, 255), Rgb(255, 0, 0),
        Rgb(255, 0, 255), Rgb(0, 128, 0), Rgb(128, 32, 32)};
    for (int i = 0; i < kDrawColourCount; ++i) EXPECT_EQ(DrawColour(i), expected[i]) << i;
    EXPECT_EQ(DrawColour(7), 0u);
    EXPECT_EQ(DrawColour(-1), 0u);
    EXPECT_STREQ(DrawColourDefinition(6).key, "bad signal");
    EXPECT_STREQ(DrawColourDefinition(5).label, "Unconnected");
}

TEST_F(PrefsTest, ColourTableReadsStoredDecimalTexts) {
    // A key with a blank ("bad signal"), letter case of the key ignored by
    // the settings file, a non-numeric text reads as 0 and an over-long
    // number keeps only the colour bytes.
    useSettings("[Colours]\nsignal=255\nBAD SIGNAL=65280\ncontrol=blue\nmisc=4294967295\n");
    // Red is the lowest byte, so 255 is pure red and 65280 = 255 * 256 is pure green. 4294967295
    // is 0xFFFFFFFF and loses its top byte. The selection has no key here and keeps its default.
    EXPECT_EQ(DrawColour(kSignalColour), Rgb(255, 0, 0));
    EXPECT_EQ(DrawColour(kBadSignalColour), Rgb(0, 255, 0));
    EXPECT_EQ(DrawColour(kControlColour), 0u);
    EXPECT_EQ(DrawColour(kMiscColour), 0xFFFFFFu);
    EXPECT_EQ(DrawColour(kSelectionColour), Rgb(255, 0, 0));
}

TEST_F(PrefsTest, ColourTableSavesAndReloads) {
    useSettings("");
    SetDrawColour(kSelectionColour, Rgb(1, 2, 3));
    SaveDrawColours();
    EXPECT_EQ(ReadTextSetting(kColoursSection, "selection", ""), std::to_string(Rgb(1, 2, 3)));
    // Saving writes untouched colours too: the default signal goes out as 128 * 256 = 32768.
    EXPECT_EQ(ReadTextSetting(kColoursSection, "signal", ""), std::to_string(Rgb(0, 128, 0)));
    ResetDrawColours();
    EXPECT_EQ(DrawColour(kSelectionColour), Rgb(1, 2, 3));
}

// The fraction is dropped: 100 * 5 / 36 is 13.9 and gives 13, and 7 gives 0 from 35 / 36.
TEST(FontHeightRule, TenthsOfAPointTimesFiveOverThirtySix) {
    struct Case {
        int tenths;
        int height;
    } cases[] = {{100, 13}, {80, 11}, {120, 16}, {115, 15}, {0, 0}, {7, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FontHeightFromPointTenths(c.tenths), c.height) << c.tenths;
}

TEST_F(PrefsTest, FontLoadUsesDefaultsAndSaveOnlyWhenChanged) {
    useSettings("");
    FontSetting f;
    f.Load(kNodrelFontSection);
    EXPECT_EQ(f.m_FaceName, "Arial");
    EXPECT_EQ(f.m_Height, 16);
    f.Save();  // not changed: nothing written
    EXPECT_EQ(ReadTextSetting(kNodrelFontSection, kFaceNameKey, "<none>"), "<none>");

    f.ApplyChoice(100, 700, true, false, "DejaVu Sans");
    EXPECT_EQ(f.m_Height, 13);
    EXPECT_EQ(f.m_Weight, 700);
    EXPECT_EQ(f.m_Italic, 1);
    EXPECT_TRUE(f.m_Changed);
    f.Save();
    EXPECT_EQ(ReadTextSetting(kNodrelFontSection, kFaceNameKey, ""), "DejaVu Sans");
    EXPECT_EQ(ReadIntSetting(kNodrelFontSection, kDefaultHeightKey, 0), 13);

    FontSetting g;
    g.Load(kNodrelFontSection);
    EXPECT_EQ(g.m_FaceName, "DejaVu Sans");
    EXPECT_EQ(g.m_Height, 13);
    EXPECT_EQ(ReadIntSetting(kGraphicsFontSection, kDefaultHeightKey, -1), -1);
}

// ApplyChoice converts first and limits afterwards: 5000 tenths come to 694 and end at
// kMaxFontHeight, while 30 and 2880 come to 4 and 400 and pass as they are.
TEST_F(PrefsTest, FontChoiceIsHeldWithinTheStoredRange) {
    useSettings("");
    FontSetting f;
    f.Load(kGraphicsFontSection);
    struct Case {
        int tenths;
        int height;
    } cases[] = {{10, kMinFontHeight}, {30, 4}, {2880, 400}, {5000, kMaxFontHeight}};
    for (const Case& c : cases) {
        f.ApplyChoice(c.tenths, 400, false, false, "Sans");
        EXPECT_EQ(f.m_Height, c.height) << c.tenths;
    }
    f.Save();
    EXPECT_EQ(ReadIntSetting(kGraphicsFontSection, kDefaultHeightKey, 0), kMaxFontHeight);
}

// Load does not pull a bad height to the nearest limit as ApplyChoice does: -12 and 30000 both
// fall back to the default 16. A face name is cut to 31 characters.
TEST_F(PrefsTest, FontLoadRejectsDamagedValues) {
    useSettings("[GraphicsFont]\nFaceName=" + std::string(40, 'x') +
                "\nDefaultHeight=-12\n[NodrelFont]\nFaceName=\nDefaultHeight=30000\n");
    FontSetting g;
    g.Load(kGraphicsFontSection);
    EXPECT_EQ(g.m_FaceName, std::string(31, 'x'));
    EXPECT_EQ(g.m_Height, 16);
    FontSetting n;
    n.Load(kNodrelFontSection);
    EXPECT_EQ(n.m_FaceName, "Arial");
    EXPECT_EQ(n.m_Height, 16);
}

}  // namespace
}  // namespace morvelin
