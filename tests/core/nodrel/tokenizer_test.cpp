/*
 * Checks how Nodrel text is cut into tokens. Most rules sit in one table of input, delimiters and
 * expected tokens, which a single parameterised test runs through a fresh tokenizer for each case.
 * The separate tests after it cover state kept between calls: the one token that can be pushed
 * back, the line count, and the position after skipping blanks.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/nodrel/nodrel_tokenizer.h"
#include "tests/support/param_names.h"

namespace morvelin {
using namespace morvelin::testing;
namespace {

// Copies each token into a string, so the result does not depend on how long the returned pointer
// stays valid. An empty token is a valid pointer and does not end the loop; null does.
std::vector<std::string> AllTokens(NodrelTokenizer& t) {
    std::vector<std::string> out;
    while (const char* tok = t.NextToken()) out.emplace_back(tok);
    return out;
}

struct TokenCase {
    const char* name;
    // A std::string rather than a C string, so that a case can hold a zero byte.
    std::string text;
    const char* delimiters;
    std::vector<std::string> tokens;
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }

class TokenizerCases : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerCases, GivesTheTokens) {
    const TokenCase& c = GetParam();
    NodrelTokenizer t(c.text, c.delimiters);
    EXPECT_EQ(AllTokens(t), c.tokens);
}

// A quote ends a begun token and keeps it, while a semicolon discards it: abc;def loses "abc".
// Commas split only when they are delimiters, and not inside a semicolon token. Literals are
// broken after a hex escape because a following b or c would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Rules, TokenizerCases,
    ::testing::Values(
        TokenCase{"Blanks",
                  "  DELAY  d1\t0.5\r\n\r\nTAIL tail",
                  " ",
                  {"DELAY", "d1", "0.5", "TAIL", "tail"}},
        TokenCase{"QuotesKeepSpaces", "A \"two words\" b", " ", {"A", "two words", "b"}},
        TokenCase{"EmptyQuotes", "A \"\" b", " ", {"A", "", "b"}},
        TokenCase{"QuoteEndsToken", "abc\"def\"", " ", {"abc", "def"}},
        TokenCase{"SemicolonInsideQuotes", "\"a;b\" c", " ", {"a;b", "c"}},
        TokenCase{"CommentToEndOfLine", "X ; a comment\r\nY", " ", {"X", "; a comment", "Y"}},
        TokenCase{"CommentDropsBegunToken", "abc;def ghi\nz", " ", {";def ghi", "z"}},
        TokenCase{"UnclosedQuoteRunsToEnd", "\"abc def", " ", {"abc def"}},
        TokenCase{"HighBytesAreDelimiters",
                  "a\xA0"
                  "b\x01"
                  "c",
                  " ",
                  {"a", "b", "c"}},
        // The lowest and the highest high byte, and the highest control.
        TokenCase{"HighByteEdges",
                  "\x80 a\x80"
                  "b\xFF"
                  "c\x1F"
                  "d\x7F",
                  " ",
                  {"a", "b", "c", "d\x7F"}},
        TokenCase{
            "CommaDelimiters", "2, SUPER main ;=1,2,3", ", ", {"2", "SUPER", "main", ";=1,2,3"}},
        TokenCase{"ZeroByteEndsText", std::string("a b\0c d", 7), " ", {"a", "b"}},
        TokenCase{"Empty", "", " ", {}}),
    ByCaseName());

TEST(NodrelTokenizer, PushBackGivesTheSameTokenAgainOnce) {
    NodrelTokenizer t("first second\nthird");
    EXPECT_STREQ(t.NextToken(), "first");
    const char* second = t.NextToken();
    ASSERT_STREQ(second, "second");
    EXPECT_EQ(t.LineNumber(), 1);  // the line feed ending "second" counts later
    t.PushBack();
    EXPECT_EQ(t.LineNumber(), 1);
    t.PushBack();  // a second push-back does nothing
    EXPECT_STREQ(t.NextToken(), "second");
    EXPECT_STREQ(t.NextToken(), "third");
    EXPECT_EQ(t.NextToken(), nullptr);
    EXPECT_TRUE(t.AtEnd());
}

TEST(NodrelTokenizer, PushBackOfCommentRestoresTheLine) {
    NodrelTokenizer t(";= 1,2,3\nNEXT");
    EXPECT_STREQ(t.NextToken(), ";= 1,2,3");
    t.PushBack();
    EXPECT_STREQ(t.NextToken(), ";= 1,2,3");
    EXPECT_STREQ(t.NextToken(), "NEXT");
    EXPECT_EQ(t.LineNumber(), 2);
}

TEST(NodrelTokenizer, CountsLinesAndLeavesTheCallersTextAlone) {
    std::string text = "A\r\nB\n\r\n\"x\ny\" C";
    const std::string copy = text;
    NodrelTokenizer t(text);
    std::vector<int> lines;
    while (t.NextToken()) lines.push_back(t.LineNumber());
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 5, 5}));  // the quoted token spans a line feed
    EXPECT_EQ(text, copy);
}

TEST(NodrelTokenizer, SkipBlanksStopsAtPrintable) {
    // The byte 0xFF is skipped like a blank, and the single line feed moves the count to 2.
    NodrelTokenizer t(" \r\n\t\xFFx");
    t.SkipBlanks();
    EXPECT_FALSE(t.AtEnd());
    EXPECT_EQ(t.LineNumber(), 2);
    EXPECT_STREQ(t.NextToken(), "x");
}

}  // namespace
}  // namespace morvelin
