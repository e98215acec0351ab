// Print Setup's choices in the settings: kept as chosen, and a damaged
// value read as not chosen rather than used.
#include "core/prefs/page_setup.h"

#include <gtest/gtest.h>

#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "tests/support/program_fixture.h"

namespace morvelin::testing {
namespace {

class PageSetupTest : public ProgramFixture {};

// Before anything is written, each choice reads as not made: an empty paper name, orientation -1
// and no margins.
TEST_F(PageSetupTest, KeptAsChosen) {
    EXPECT_TRUE(ReadPageSetup().paper.empty());
    EXPECT_EQ(ReadPageSetup().orientation, -1);
    EXPECT_FALSE(ReadPageSetup().HasMargins());
    PageSetup s;
    s.paper = "A5";
    s.orientation = 1;
    // Four different numbers, so that a margin written or read under another side's key fails the
    // comparison.
    const int m[4] = {5, 10, 15, 20};
    for (int i = 0; i < 4; ++i) s.margins[i] = m[i];
    WritePageSetup(s);
    const PageSetup r = ReadPageSetup();
    EXPECT_EQ(r.paper, "A5");
    EXPECT_EQ(r.orientation, 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.margins[i], m[i]);
}

// Each choice is judged by itself, but the margins stand or fall together: left, top and bottom
// are a plausible 5, yet the 5000 on the right makes HasMargins false for the whole set.
TEST_F(PageSetupTest, DamagedValuesAreNotUsed) {
    WriteTextSetting(kPrintSection, kPaperKey, "A4 or A5");
    WriteIntSetting(kPrintSection, kOrientationKey, 7);
    WriteIntSetting(kPrintSection, kMarginLeftKey, 5);
    WriteIntSetting(kPrintSection, kMarginTopKey, 5);
    WriteIntSetting(kPrintSection, kMarginRightKey, 5000);
    WriteIntSetting(kPrintSection, kMarginBottomKey, 5);
    const PageSetup r = ReadPageSetup();
    EXPECT_TRUE(r.paper.empty());
    EXPECT_EQ(r.orientation, -1);
    EXPECT_FALSE(r.HasMargins());
}

}  // namespace
}  // namespace morvelin::testing
