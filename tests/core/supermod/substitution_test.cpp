/*
 * Checks how enabled key and replacement pairs rewrite a string in place, how an optional callback
 * edits a replacement before it is inserted, and how an empty key is reported. Pair and Chained
 * build the inputs for a table run through one parameterised test; separate tests cover the
 * defaults, the callback and the message box.
 */
#include "core/supermod/substitution.h"

#include <gtest/gtest.h>

#include "core/ui/scripted_ui.h"
#include "tests/support/box_checks.h"
#include "tests/support/param_names.h"

namespace morvelin {
using namespace morvelin::testing;
namespace {

// Bit i of bits enables slot i, so slot 0 sets 1 and slot 1 would set 2. The other slots keep
// their default keys and stay disabled.
Substitutions Pair(int i, const std::string& key, const std::string& repl, bool on = true) {
    Substitutions s;
    s.keys[i] = key;
    s.replacements[i] = repl;
    if (on) s.bits |= 1 << i;
    return s;
}

struct SubCase {
    const char* name;
    Substitutions subs;
    std::string text;
    std::string expected;
};

void PrintTo(const SubCase& c, std::ostream* os) { *os << c.name; }

class SubstitutionCases : public ::testing::TestWithParam<SubCase> {};

TEST_P(SubstitutionCases, Apply) {
    std::string t = GetParam().text;
    ApplySubstitutions(t, GetParam().subs);
    EXPECT_EQ(t, GetParam().expected);
}

// Slot 1 keeps its default key "^2" and bits becomes 3: slot 0 turns "^1" into "^2", which slot 1
// then turns into "7".
Substitutions Chained() {
    Substitutions s = Pair(0, "^1", "^2");
    s.replacements[1] = "7";
    s.bits |= 2;
    return s;
}

// ReplacementHoldsKey needs the search to go on behind the inserted text; rescanning "x^1" would
// never end.
INSTANTIATE_TEST_SUITE_P(
    Table, SubstitutionCases,
    ::testing::Values(SubCase{"Enabled", Pair(0, "^1", "250"), "^1", "250"},
                      SubCase{"Disabled", Pair(0, "^1", "250", false), "^1", "^1"},
                      SubCase{"EmptyReplacementEatsSpaces", Pair(0, "^1", ""), "^1   x", "x"},
                      SubCase{"TwiceReplacedTwice", Pair(0, "^1", "ab"), "^1-^1", "ab-ab"},
                      SubCase{"ReplacementHoldsKey", Pair(0, "^1", "x^1"), "^1^1", "x^1x^1"},
                      SubCase{"KeyAtEndPartial", Pair(0, "^12", "Q"), "a^1", "a^1"},
                      SubCase{"LaterPairSeesEarlierResult", Chained(), "^1", "7"},
                      SubCase{"EmptyKeyIgnored", Pair(0, "", "Q"), "abc", "abc"}),
    ByCaseName());

TEST(Substitution, DefaultKeysAreCaretDigits) {
    Substitutions s;
    EXPECT_EQ(s.keys[0], "^1");
    EXPECT_EQ(s.keys[3], "^4");
    EXPECT_EQ(s.bits, 0);
}

TEST(Substitution, OuterAppliesToNonEmptyReplacementOnly) {
    int calls = 0;
    auto outer = [&](std::string& r) {
        ++calls;
        if (r == "^2") r = "7";
    };
    std::string t = "^1";
    ApplySubstitutions(t, Pair(0, "^1", "^2"), outer);
    EXPECT_EQ(t, "7");
    t = "^1 y";
    ApplySubstitutions(t, Pair(0, "^1", ""), outer);
    EXPECT_EQ(t, "y");
    // The empty replacement skipped the callback, so only the first call counted.
    EXPECT_EQ(calls, 1);
}

TEST(Substitution, EmptyKeyIsRefusedWithItsBox) {
    ScriptedUi ui;
    Substitutions s;
    EXPECT_TRUE(CheckSubstitutionKeys(s.keys));
    s.keys[2].clear();
    EXPECT_FALSE(CheckSubstitutionKeys(s.keys));
    ASSERT_TRUE(ExpectOneBox(ui, "Key string has zero length", "Bad substitution string"));
}

}  // namespace
}  // namespace morvelin
