/*
 * Checks that CaptionBox stores a "don't show again" tick as an integer setting under the caption,
 * and that a later call with that caption answers without showing a box.
 */
#include "core/program/caption_box.h"

#include "tests/core/nodrel/nodrel_fixture.h"

namespace morvelin::testing {
namespace {

using CaptionBoxes = NodrelTest;

TEST_F(CaptionBoxes, DontShowAgainIsStoredUnderTheCaptionAndSuppresses) {
    ui.answer(BoxAnswer::No);
    ui.dontShowAgainAnswers.push_back(true);
    EXPECT_EQ(CaptionBox("Loading file from MIDI", "All changes will be lost. Continue ?", true),
              BoxAnswer::No);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].captionBox);
    // Only the tick is stored, not the answer: this call was answered No, yet the suppressed one
    // below gives Yes.
    EXPECT_EQ(ReadIntSetting("Help Dialogs", "Loading file from MIDI", 0), 1);
    // Suppressed: answers Yes at once, shows nothing.
    EXPECT_EQ(CaptionBox("Loading file from MIDI", "All changes will be lost. Continue ?", true),
              BoxAnswer::Yes);
    EXPECT_EQ(ui.boxes.size(), 1u);
    // Another caption is not affected; an information box answers Ok.
    EXPECT_EQ(CaptionBox("External Connections", "x"), BoxAnswer::Ok);
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ReadIntSetting("Help Dialogs", "External Connections", 0), 0);
    // Written directly, so the setting alone suppresses the box, without a tick before it.
    WriteIntSetting("Help Dialogs", "External Connections", 1);
    EXPECT_EQ(CaptionBox("External Connections", "x"), BoxAnswer::Ok);
    EXPECT_EQ(ui.boxes.size(), 2u);
}

}  // namespace
}  // namespace morvelin::testing
