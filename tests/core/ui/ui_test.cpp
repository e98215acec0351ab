/*
 * Checks what a failed check shows in its box, and how nested ScriptedUi objects capture boxes and
 * answer them in place of a user.
 */
#include <gtest/gtest.h>

#include "core/ui/scripted_ui.h"

using namespace morvelin;

TEST(Ui, AssertionReportNamesConditionLineAndFile) {
    ScriptedUi s;
    const int line = __LINE__ + 1;  // the check on the next line
    EXPECT_FALSE(MORVELIN_CHECK(1 + 1 == 3));
    ASSERT_EQ(s.boxes.size(), 1u);
    EXPECT_EQ(s.boxes[0].text, "1 + 1 == 3");
    EXPECT_EQ(s.boxes[0].caption,
              "Assertion Failed at line " + std::to_string(line) + " of file \"ui_test.cpp\"");
    EXPECT_EQ(s.boxes[0].icon, BoxIcon::Warning);
    EXPECT_TRUE(MORVELIN_CHECK(2 > 1));
    EXPECT_EQ(s.boxes.size(), 1u);
}

TEST(Ui, ScriptedAnswersInOrderThenFirstButton) {
    ScriptedUi s;
    s.answer(BoxAnswer::Cancel);
    EXPECT_EQ(messageBox("a", "b", BoxIcon::Warning, BoxButtons::OkCancel), BoxAnswer::Cancel);
    // The single scripted answer is used up, so YesNo falls back to its first button.
    EXPECT_EQ(messageBox("a", "b", BoxIcon::Warning, BoxButtons::YesNo), BoxAnswer::Yes);
    {
        ScriptedUi inner;
        messageBox("inner");
        EXPECT_EQ(inner.boxes.size(), 1u);
    }
    // With inner destroyed, s captures again: two questions plus this box make 3.
    messageBox("after");
    EXPECT_EQ(s.boxes.size(), 3u);
    EXPECT_EQ(s.last().text, "after");
}
