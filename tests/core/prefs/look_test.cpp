// The light and dark looks: telling a dark palette, the user's choice in
// the environment, which default a drawing colour takes, and the views'
// fixed colours and background.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/prefs/colours.h"
#include "core/prefs/user_setup.h"
#include "core/settings/settings.h"

namespace morvelin {
namespace {

struct PaletteCase {
    const char* name;
    uint32_t window;
    uint32_t text;
    bool dark;
};

// Failures name the case instead of printing its bytes.
void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.name; }

class DarkPaletteTest : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(DarkPaletteTest, ToldFromWindowAndTextColours) {
    const PaletteCase& c = GetParam();
    EXPECT_EQ(IsDarkPalette(c.window, c.text), c.dark);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Palettes, DarkPaletteTest, ::testing::Values(
    PaletteCase{"WhiteOnBlack",        Rgb(0, 0, 0),       Rgb(255, 255, 255), true},
    PaletteCase{"BlackOnWhite",        Rgb(255, 255, 255), Rgb(0, 0, 0),       false},
    PaletteCase{"LightGreyDesktop",    Rgb(239, 239, 239), Rgb(0, 0, 0),       false},
    PaletteCase{"DarkGreyDesktop",     Rgb(53, 53, 53),    Rgb(255, 255, 255), true},
    PaletteCase{"DarkBlueWithCream",   Rgb(20, 30, 60),    Rgb(250, 240, 200), true},
    PaletteCase{"MidGreyWithBlack",    Rgb(128, 128, 128), Rgb(0, 0, 0),       false},
    PaletteCase{"MidGreyWithWhite",    Rgb(128, 128, 128), Rgb(255, 255, 255), true},
    PaletteCase{"EquallyBrightIsLight", Rgb(90, 90, 90),   Rgb(90, 90, 90),    false},
    // Green weighs more than blue for the eye: dark blue text on a green
    // window is a light palette, though blue's number is larger.
    PaletteCase{"GreenWindowBlueText", Rgb(0, 160, 0),     Rgb(0, 0, 255),     false}),
    [](const ::testing::TestParamInfo<PaletteCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST(LookChoiceTest, ReadsDarkOrLightAndLeavesAnythingElseToTheDesktop) {
    struct Case {
        const char* text;
        LookChoice choice;
    } cases[] = {
        {"dark", LookChoice::Dark},      {"DARK", LookChoice::Dark},
        {" Light\t", LookChoice::Light}, {"light", LookChoice::Light},
        {"", LookChoice::Desktop},       {"   ", LookChoice::Desktop},
        {nullptr, LookChoice::Desktop},  {"darkish", LookChoice::Desktop},
        {"dar", LookChoice::Desktop},    {"auto", LookChoice::Desktop},
        {"da rk", LookChoice::Desktop},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseLookChoice(c.text), c.choice) << (c.text ? c.text : "(none)");
}

TEST(ViewInkTest, LightFormsAreTheTextViewsOwnAndDarkFormsReadOnTheDarkBackground) {
    EXPECT_EQ(ViewInkColour(ViewInk::Text, false), kDefaultTextColour);
    EXPECT_EQ(ViewInkColour(ViewInk::LineNumber, false), kLineNumberColour);
    EXPECT_EQ(ViewInkColour(ViewInk::DimField, false), kDimFieldColour);
    EXPECT_EQ(ViewInkColour(ViewInk::HiddenFieldBack, false), kHiddenFieldBackground);
    EXPECT_EQ(ViewInkColour(ViewInk::Background, false), Rgb(255, 255, 255));
    EXPECT_EQ(ViewInkColour(ViewInk::Count, true), 0u);

    const unsigned back = Brightness(ViewInkColour(ViewInk::Background, true));
    EXPECT_LT(back, 64u);
    // Text and lines stand out from the background in the dark look; the
    // fields drawn dim stay dimmer than ordinary text.
    for (ViewInk ink :
         {ViewInk::Text, ViewInk::LineNumber, ViewInk::BoxOutline, ViewInk::GridFixedText,
          ViewInk::GridSelectedText, ViewInk::SpecSelectedText, ViewInk::EditorInk,
          ViewInk::EditorWave, ViewInk::OutsideField})
        EXPECT_GE(Brightness(ViewInkColour(ink, true)), back + 96) << int(ink);
    EXPECT_LT(Brightness(ViewInkColour(ViewInk::DimField, true)),
              Brightness(ViewInkColour(ViewInk::Text, true)));
    EXPECT_GT(Brightness(ViewInkColour(ViewInk::DimField, true)), back + 48);
    // What a SuperModule's window greys is told apart from text and from
    // the dim fields in either look.
    for (bool dark : {false, true})
        for (ViewInk other : {ViewInk::Text, ViewInk::DimField})
            EXPECT_GE(std::abs(int(Brightness(ViewInkColour(ViewInk::OutsideField, dark))) -
                               int(Brightness(ViewInkColour(other, dark)))),
                      24)
                << dark << int(other);
    // Areas stay dark.
    for (ViewInk ink : {ViewInk::BoxFill, ViewInk::HiddenFieldBack, ViewInk::SelectionBand,
                        ViewInk::GridFixedBack, ViewInk::EditorBack})
        EXPECT_LT(Brightness(ViewInkColour(ink, true)), 110u) << int(ink);
    // Wires and names in their colours read as well as text (blue least
    // of all, so the control colour is checked for it).
    EXPECT_GE(Brightness(DefaultDrawColour(kControlColour, true)), back + 140);
    for (int i = 0; i < kDrawColourCount; ++i) {
        EXPECT_GE(Brightness(DefaultDrawColour(i, true)), back + 80) << i;
        EXPECT_EQ(DefaultDrawColour(i, false), DrawColourDefinition(i).defaultColour) << i;
    }
    EXPECT_EQ(DefaultDrawColour(kDrawColourCount, true), 0u);
}

TEST(ViewBackgroundTest, SystemWindowColourWhenAskedForOtherwiseTheLooksOwn) {
    const uint32_t system = Rgb(40, 44, 52);
    EXPECT_EQ(ViewBackgroundColour(false, system, false), Rgb(255, 255, 255));
    EXPECT_EQ(ViewBackgroundColour(false, system, true), ViewInkColour(ViewInk::Background, true));
    EXPECT_EQ(ViewBackgroundColour(true, system, false), system);
    EXPECT_EQ(ViewBackgroundColour(true, system, true), system);
    EXPECT_EQ(ViewBackgroundColour(true, 0xFF000000u | Rgb(1, 2, 3), true), Rgb(1, 2, 3));
}

// Each case gets a settings file of its own and starts in the light look.
class LookColourTest : public ::testing::Test {
protected:
    void useSettings(const std::string& contents) {
        m_Path = (std::filesystem::temp_directory_path() /
                  ("morvelin_look_" + std::to_string(::getpid()) + ".ini"))
                     .string();
        std::ofstream(m_Path) << contents;
        SetSettingsPath(m_Path);
        ResetDrawColours();
    }
    void TearDown() override {
        SetDarkLook(false);
        ResetDrawColours();
        if (!m_Path.empty()) std::filesystem::remove(m_Path);
    }
    std::string m_Path;
};

TEST_F(LookColourTest, WhichDefaultApplies) {
    // clang-format off
    struct Case {
        const char* stored;  // the [Colours] text of "signal"; null: no key
        bool dark;
        uint32_t expected;
    } cases[] = {
        {nullptr, false, Rgb(0, 128, 0)},      // the table's default
        {nullptr, true,  Rgb(96, 200, 96)},    // its dark counterpart
        {"255",   false, Rgb(255, 0, 0)},      // the user's value wins...
        {"255",   true,  Rgb(255, 0, 0)},      // ...in either look
        {"32768", true,  Rgb(0, 128, 0)},      // even the light default
        {"green", true,  0},                   // a text that is no number
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::string name =
            std::string(c.stored ? c.stored : "(none)") + (c.dark ? " dark" : " light");
        useSettings(c.stored ? std::string("[Colours]\nsignal=") + c.stored + "\n" : "");
        SetDarkLook(c.dark);
        EXPECT_EQ(DrawColour(kSignalColour), c.expected) << name;
        EXPECT_EQ(StoredDrawColour(kSignalColour), c.expected) << name;
        EXPECT_EQ(DrawColourSetByUser(kSignalColour), c.stored != nullptr) << name;
        // An entry without a key follows the look.
        EXPECT_EQ(DrawColour(kControlColour), DefaultDrawColour(kControlColour, c.dark)) << name;
        SetDarkLook(false);
    }
}

TEST_F(LookColourTest, SwitchingTheLookMovesOnlyTheColoursTheUserHasNotSet) {
    useSettings("[Colours]\ncontrol=65280\n");
    EXPECT_EQ(DrawColour(kSignalColour), Rgb(0, 128, 0));
    SetDrawColour(kMiscColour, Rgb(1, 2, 3));  // chosen in User Setup
    SetDrawColour(kSelectionColour, DefaultDrawColour(kSelectionColour, false));
    EXPECT_TRUE(DrawColourSetByUser(kMiscColour));
    EXPECT_FALSE(DrawColourSetByUser(kSelectionColour));

    SetDarkLook(true);
    EXPECT_TRUE(DarkLook());
    EXPECT_EQ(DrawColour(kSignalColour), DefaultDrawColour(kSignalColour, true));
    EXPECT_EQ(DrawColour(kSelectionColour), DefaultDrawColour(kSelectionColour, true));
    EXPECT_EQ(DrawColour(kControlColour), Rgb(0, 255, 0));
    EXPECT_EQ(DrawColour(kMiscColour), Rgb(1, 2, 3));

    SetDarkLook(false);
    EXPECT_EQ(DrawColour(kSignalColour), Rgb(0, 128, 0));
    EXPECT_EQ(DrawColour(kControlColour), Rgb(0, 255, 0));
    EXPECT_EQ(DrawColour(kMiscColour), Rgb(1, 2, 3));
}

TEST_F(LookColourTest, UserSetupInTheDarkLookStoresOnlyChosenColours) {
    useSettings("");
    SetDarkLook(true);
    {
        UserSetup s;
        for (int i = 0; i < kDrawColourCount; ++i)
            EXPECT_EQ(s.MakeSwatch(i), DefaultDrawColour(i, true)) << i;
        s.ChooseColour(kBadSignalColour, Rgb(200, 0, 0));
    }
    // The dark defaults shown on the swatches are not the user's values:
    // only the chosen one is stored, and the rest still follow the look.
    for (int i = 0; i < kBadSignalColour; ++i)
        EXPECT_EQ(ReadTextSetting(kColoursSection, DrawColourDefinition(i).key, "<none>"), "<none>")
            << i;
    EXPECT_EQ(ReadTextSetting(kColoursSection, "bad signal", ""), std::to_string(Rgb(200, 0, 0)));
    SetDarkLook(false);
    EXPECT_EQ(DrawColour(kSignalColour), Rgb(0, 128, 0));
    EXPECT_EQ(DrawColour(kBadSignalColour), Rgb(200, 0, 0));
}

}  // namespace
}  // namespace morvelin
