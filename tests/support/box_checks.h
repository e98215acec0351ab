// Checks of the boxes a ScriptedUi kept, reported at the caller's line.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/ui/scripted_ui.h"
#include "core/ui/ui.h"

namespace morvelin::testing {

// The caller's file and line, taken where the check is called. The
// compiler built-ins serve where std::source_location does not (clang
// before 15 over libstdc++, which the fuzz build uses).
struct CallerLine {
    const char* file;
    int line;
    CallerLine(const char* f = __builtin_FILE(), int l = __builtin_LINE()) : file(f), line(l) {}
};

// Exactly one box was shown, with this text, caption and (when given)
// icon. Returns whether all of it held, so a test that goes on to look at
// the box can stop at once: ASSERT_TRUE(ExpectOneBox(...)).
inline bool ExpectOneBox(const ScriptedUi& ui, const std::string& text, const std::string& caption,
                         std::optional<BoxIcon> icon = std::nullopt, CallerLine where = {}) {
    ::testing::ScopedTrace trace(where.file, where.line, "ExpectOneBox");
    EXPECT_EQ(ui.boxes.size(), 1u);
    if (ui.boxes.size() != 1) return false;
    const ShownBox& b = ui.boxes[0];
    EXPECT_EQ(b.text, text);
    EXPECT_EQ(b.caption, caption);
    if (icon) {
        EXPECT_EQ(b.icon, *icon);
    }
    return b.text == text && b.caption == caption && (!icon || b.icon == *icon);
}

// The last box shown (others may have come before it) has this text,
// caption and (when given) icon.
inline bool ExpectLastBox(const ScriptedUi& ui, const std::string& text, const std::string& caption,
                          std::optional<BoxIcon> icon = std::nullopt, CallerLine where = {}) {
    ::testing::ScopedTrace trace(where.file, where.line, "ExpectLastBox");
    const ShownBox b = ui.last();
    EXPECT_EQ(b.text, text);
    EXPECT_EQ(b.caption, caption);
    if (icon) {
        EXPECT_EQ(b.icon, *icon);
    }
    return b.text == text && b.caption == caption && (!icon || b.icon == *icon);
}

// The internal-check reports among the boxes, by their text (the
// condition), so a failure names what fired.
inline std::vector<std::string> InternalChecks(const ScriptedUi& ui) {
    std::vector<std::string> fired;
    for (const ShownBox& b : ui.boxes)
        if (b.caption.rfind(kInternalCheckCaption, 0) == 0)
            fired.push_back(b.caption + ": " + b.text);
    return fired;
}

}  // namespace morvelin::testing
