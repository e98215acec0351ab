// The text view's lines on paper: long lines go on in indented rows, and a
// page holds whole rows.
#include "core/textview/print_wrap.h"

#include <gtest/gtest.h>

namespace morvelin {
namespace {

// A line of items each `w` wide at x = 10 * their index, the first a name.
TextLine Line(int items) {
    TextLine l;
    for (int i = 0; i < items; ++i) {
        TextItem it;
        it.kind = i == 0 ? TextItemKind::Name : TextItemKind::Field;
        it.text = std::string(1, char('a' + i % 26));
        it.x = 100 + 10 * i;
        l.items.push_back(it);
    }
    return l;
}

std::string Placed(const PrintedText& t) {
    std::string out;
    for (const PrintedItem& p : t.items)
        out += std::to_string(p.line) + ":" + std::to_string(p.item) + "@" + std::to_string(p.x) +
               "," + std::to_string(p.row) + " ";
    return out;
}

TEST(PrintWrap, LongLinesGoOnIndentedAndShortOnesStay) {
    const auto width = [](const std::string&) { return 8; };
    struct Case {
        const char* name;
        std::vector<TextLine> lines;
        int pageWidth;
        const char* placed;
        int rows;
    };
    const Case cases[] = {
        {"fits", {Line(3)}, 100, "0:0@0,0 0:1@10,0 0:2@20,0 ", 1},
        // Items at 0..40; the page is 35 wide: the fourth and fifth go to
        // the next row, indented to the first field (10).
        {"wraps", {Line(5)}, 35, "0:0@0,0 0:1@10,0 0:2@20,0 0:3@10,1 0:4@20,1 ", 2},
        {"two lines", {Line(4), Line(1)}, 35, "0:0@0,0 0:1@10,0 0:2@20,0 0:3@10,1 1:0@0,2 ", 3},
        // Wider than the page alone: it keeps a row of its own, no loop; an
        // indent past half the page is given up.
        {"narrow page", {Line(3)}, 5, "0:0@0,0 0:1@0,1 0:2@0,2 ", 3},
        {"blank line", {TextLine{}, Line(1)}, 100, "1:0@0,1 ", 2},
    };
    for (const Case& c : cases) {
        const PrintedText t = WrapForPrint(c.lines, c.pageWidth, width);
        EXPECT_EQ(Placed(t), c.placed) << c.name;
        EXPECT_EQ(t.rows, c.rows) << c.name;
    }
}

TEST(PrintWrap, PagesHoldWholeRows) {
    EXPECT_EQ(RowsPerPage(100, 30), 3);
    EXPECT_EQ(RowsPerPage(10, 30), 1);  // a row taller than the page still prints
    EXPECT_EQ(PagesFor(7, 3), 3);
    EXPECT_EQ(PagesFor(6, 3), 2);
    EXPECT_EQ(PagesFor(0, 3), 1);
}

}  // namespace
}  // namespace morvelin
