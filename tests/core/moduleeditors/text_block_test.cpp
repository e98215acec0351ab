/*
 * Checks the way of a text block from stored lines to shown text and back. JoinLines turns the
 * lines into paragraphs, WrapText sets soft breaks (CR CR LF) beside the hard ones (CR LF), and
 * SplitLines cuts edited text into lines for StoreTextLines. The first tests give these functions
 * plain strings; those on TextBlockTest run the same path on the module tb and read its fields
 * back. Soft breaks belong to the display alone, so showing a text and storing it again must leave
 * the lines as they were.
 */
#include "core/moduleeditors/text_block.h"

#include <string>
#include <vector>

#include "editors_fixture.h"

namespace morvelin::testing {
namespace {

using Lines = std::vector<std::string>;

std::string Repeat(char c, size_t n) { return std::string(n, c); }

TEST(TextBlockJoin, LinesJoinByTheirLength) {
    struct Case {
        const char* name;
        Lines lines;
        std::string text;
    };
    const std::string l35 = Repeat('a', 34) + "b";  // 35 characters
    const std::string l39 = Repeat('c', 39);
    // The length of a line decides what follows it: under 32 it ends a paragraph, from 32 to 38 a
    // space is added, from 39 on nothing is. A space at the end overrides this, so "ends here "
    // joins with its 10 characters.
    const Case cases[] = {
        {"short lines end paragraphs", {"line one", "line two"}, "line one\r\nline two"},
        {"32 to 38 join with a space", {l35, "next"}, l35 + " next"},
        {"39 and more join directly", {l39, "next"}, l39 + "next"},
        {"a trailing space joins", {"ends here ", "next"}, "ends here next"},
        {"the last line adds nothing", {"only"}, "only"},
        {"an empty line is a paragraph", {"a", "", "b"}, "a\r\n\r\nb"},
        {"no lines", {}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(JoinLines(c.lines), c.text) << c.name;
}

TEST(TextBlockWrap, SoftBreaksAtThirtyNineColumns) {
    struct Case {
        const char* name;
        std::string in, out;
    };
    const std::string w20 = Repeat('x', 20), w18 = Repeat('y', 18), w19 = Repeat('z', 19);
    // The break goes after the space in front of the word that does not fit. 20 + 1 + 19 is 40, so
    // the z word moves; 20 + 1 + 18 is exactly 39 and stays.
    const Case cases[] = {
        {"fits", "short text", "short text"},
        {"a word that crosses column 39 moves", w20 + " " + w19, w20 + " \r\r\n" + w19},
        {"ending on column 39 stays", w20 + " " + w18, w20 + " " + w18},
        {"a hard break resets the column", w20 + "\r\n" + w20 + " " + w18,
         w20 + "\r\n" + w20 + " " + w18},
        {"old soft breaks are dropped and placed anew", "ab \r\r\ncd", "ab cd"},
        {"an old soft break before a long word is kept", w20 + " \r\r\n" + w19,
         w20 + " \r\r\n" + w19},
        {"a word longer than a line is not cut", Repeat('q', 50), Repeat('q', 50)},
        {"a space past column 39 before a hard break breaks nothing",
         w20 + " " + w18 + " \r\n" + w18, w20 + " " + w18 + " \r\n" + w18},
    };
    for (const Case& c : cases) EXPECT_EQ(WrapText(c.in), c.out) << c.name;
}

TEST(TextBlockWrap, CaretsMoveWithInsertedAndDroppedBreaks) {
    const std::string w20 = Repeat('x', 20), w19 = Repeat('z', 19);
    // Offset 20 is the space and 21 the first z. The break goes in at 21, so a caret standing
    // right there moves along with the word.
    std::vector<size_t> carets = {5, 21, 25};
    const std::string out = WrapText(w20 + " " + w19, &carets);
    EXPECT_EQ(carets, (std::vector<size_t>{5, 24, 28}));  // after the break: 3 later
    carets = {1, 7};
    EXPECT_EQ(WrapText("ab \r\r\ncd", &carets), "ab cd");
    EXPECT_EQ(carets, (std::vector<size_t>{1, 4}));  // after the dropped break: 3 earlier
    carets = {0, 6};
    EXPECT_EQ(UnwrapText("ab \r\r\ncd", false, &carets), "ab cd");
    EXPECT_EQ(carets, (std::vector<size_t>{0, 3}));
}

// The flag picks what a soft break leaves behind: false removes all three characters, true keeps
// one CR where the line was wrapped. Hard breaks pass unchanged either way.
TEST(TextBlockUnwrap, SoftBreaksBecomeNothingOrACr) {
    EXPECT_EQ(UnwrapText("a \r\r\nb\r\nc", false), "a b\r\nc");
    EXPECT_EQ(UnwrapText("a \r\r\nb\r\nc", true), "a \rb\r\nc");
}

TEST(TextBlockSplit, LinesAreCutAtEveryCrAndTrimmed) {
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    };
    const std::string w20 = Repeat('x', 20), w19 = Repeat('z', 19);
    // SplitLines wraps before it cuts, which is why 40 characters without a break give two lines.
    // The space in front of the break is trimmed off.
    const Case cases[] = {
        {"two paragraphs", "line one\r\nline two", {"line one", "line two"}},
        {"wrapped again", w20 + " " + w19, {w20, w19}},
        {"trailing blanks go", "abc   \r\nd\t", {"abc", "d"}},
        {"a closing hard break adds no line", "abc\r\n", {"abc"}},
        {"empty lines stay", "a\r\n\r\nb", {"a", "", "b"}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.name;
}

class TextBlockTest : public EditorsTest {
public:
    Lines Stored() { return ReadTextLines(*M("tb")); }
};

TEST_F(TextBlockTest, TwoShortLinesShowAsTwoAndStoreUnchanged) {
    const std::string shown = TextBlockDisplayText(*M("tb"));
    EXPECT_EQ(shown, "line one\r\nline two");
    ASSERT_TRUE(StoreTextLines(*M("tb"), SplitLines(shown)));
    EXPECT_EQ(Stored(), (Lines{"line one", "line two"}));
    EXPECT_EQ(Value("tb", "lines"), "2");
}

TEST_F(TextBlockTest, ALongLineJoinsTheNextAndIsRewrapped) {
    const std::string l35 = "aaaa bbbb cccc dddd eeee ffff gggg.";  // 35 characters
    ASSERT_TRUE(StoreTextLines(*M("tb"), {l35, "hhhhhhhh"}));
    const std::string shown = TextBlockDisplayText(*M("tb"));
    // 35 characters are in the range joined by a space, and 35 + 1 + 8 is 44, past column 39, so
    // the break lands behind that space. Splitting trims the space and gives back both lines.
    EXPECT_EQ(shown, l35 + " \r\r\nhhhhhhhh");
    ASSERT_TRUE(StoreTextLines(*M("tb"), SplitLines(shown)));
    EXPECT_EQ(Stored(), (Lines{l35, "hhhhhhhh"}));
}

TEST_F(TextBlockTest, MoreLinesAddRepeatsAndFewerRemoveThem) {
    ASSERT_TRUE(StoreTextLines(*M("tb"), {"one", "two", "three", "four"}));
    EXPECT_EQ(Stored(), (Lines{"one", "two", "three", "four"}));
    EXPECT_EQ(Value("tb", "lines"), "4");
    EXPECT_EQ(Value("tb", "line4"), "four");
    ASSERT_TRUE(StoreTextLines(*M("tb"), {"solo"}));
    EXPECT_EQ(Stored(), Lines{"solo"});
    EXPECT_EQ(Value("tb", "lines"), "1");
}

TEST_F(TextBlockTest, DeletingAllTextRemovesEveryRepeatAndTextCanComeBack) {
    ASSERT_TRUE(StoreTextLines(*M("tb"), SplitLines("")));
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(Value("tb", "lines"), "0");
    EXPECT_EQ(F("tb", "line1"), nullptr);
    // With no repeat left, new text still finds its place.
    ASSERT_TRUE(StoreTextLines(*M("tb"), {"again", "and more"}));
    EXPECT_EQ(Stored(), (Lines{"again", "and more"}));
    EXPECT_EQ(Value("tb", "lines"), "2");
}

TEST_F(TextBlockTest, MoreThan128LinesAreRefusedAndNothingIsStored) {
    // One line over the limit. The refusal has to come before the first change, since both old
    // lines must survive it.
    Lines many(129, "x");
    EXPECT_FALSE(StoreTextLines(*M("tb"), many));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.last().text, kTooManyLinesText);
    EXPECT_EQ(Stored(), (Lines{"line one", "line two"}));
}

TEST_F(TextBlockTest, StoringIsUndone) {
    {
        // Storing changes the repeats and their count. The group makes this one step, so a single
        // UndoLast restores both; the block ends the group before that call.
        ScopedUndoGroup group(kTextModuleEditingGroup);
        ASSERT_TRUE(StoreTextLines(*M("tb"), {"a", "b", "c"}));
        group.commit();
    }
    UndoLast();
    EXPECT_EQ(Stored(), (Lines{"line one", "line two"}));
    EXPECT_EQ(Value("tb", "lines"), "2");
}

}  // namespace
}  // namespace morvelin::testing
