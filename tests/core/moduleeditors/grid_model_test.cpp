#include "core/moduleeditors/grid_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/settings/settings.h"
#include "core/ui/scripted_ui.h"

namespace morvelin {
namespace {

// A surface that records what the grid asks of its window.
class RecordingSurface : public GridSurface {
public:
    void Invalidate(const GridRect& r, bool) override {
        if (r.isEmpty()) ++wholeRepaints;
    }
    void OpenEditor(const GridRect& r, const std::string& text) override {
        editorRect = r;
        editorText = text;
        editorVisible = true;
        ++opened;
    }
    void MoveEditor(const GridRect& r) override { editorRect = r; }
    void SetEditorVisible(bool v) override { editorVisible = v; }
    std::string EditorText() const override { return editorText; }
    void TakeFocus() override {}
    void SetCapture(bool c) override { captured = c; }
    void SetSizingCursor(bool s) override { sizing = s; }
    void SetScrollBars(bool, bool, int h, int v) override {
        hThumb = h;
        vThumb = v;
    }

    int wholeRepaints = 0, opened = 0, hThumb = 0, vThumb = 0;
    GridRect editorRect;
    std::string editorText;
    bool editorVisible = false, captured = false, sizing = false;
};

// A grid of 7 columns and 10 rows with a fixed header row and column
// that records every SetCellText.
class TestGrid : public GridModel {
public:
    bool MultiRowSelect() const override { return multiRow; }
    int ColumnCount() const override { return columns; }
    int RowCount() const override { return 10; }
    bool IsFixedRow(int r) const override { return r == 0; }
    bool IsFixedColumn(int c) const override { return c == 0; }
    bool SetCellText(const std::string& text, int column, int row) override {
        set.push_back(std::to_string(row) + ":" + std::to_string(column) + "=" + text);
        return true;
    }
    bool multiRow = true;
    int columns = 7;
    std::vector<std::string> set;
};

class GridTest : public ::testing::Test {
public:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / "morvelin-grid-tests" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        SetSettingsPath((dir / "test.ini").string());
    }
    void TearDown() override {
        SetSettingsPath("");
        std::filesystem::remove_all(dir);
    }
    // A grid of 100-pixel columns and 20-pixel rows in a 700 x 150 window.
    void Make(TestGrid& g, const std::string& name = "TestGrid") {
        g.Create(&surface, name);
        g.SetClientSize(700, 150);
        g.Paint();
    }
    RecordingSurface surface;
    ScriptedUi ui;
    std::filesystem::path dir;
};

TEST_F(GridTest, ColumnWidthsSettingReadAndWrittenBack) {
    struct Case {
        const char* stored;
        int column, width;  // one width the grid then has
        const char* written;
    };
    // clang-format off
    const Case cases[] = {
        {"2,150,5,-1", 2, 150, "2,150"},
        {"2,150,5,-1", 5, 100, "2,150"},
        {"0,120,3,80", 3, 80, "0,120,3,80"},
        {"1,130,7", 1, 130, "1,130"},        // reading stops at the missing ","
        {"4,200x,6,90", 4, 200, "4,200"},    // and at text that is no ","
        {"-3,50,1,110", 1, 110, "1,110"},    // a negative column is passed over
        {"1,0", 1, kMinColumnWidth, "1,9"},  // no column vanishes
        {"abc", 1, 100, ""},
        // A damaged column number far out allocates no table for it.
        {"100000,150,1,110", 1, 110, "1,110"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteTextSetting("TestGrid", kColumnWidthsKey, c.stored);
        {
            TestGrid g;
            Make(g);
            EXPECT_EQ(g.GetColumnWidth(c.column), c.width);
            g.Destroy();
        }
        // An empty value is not written: the stored text stays.
        const std::string after = ReadTextSetting("TestGrid", kColumnWidthsKey, "");
        EXPECT_EQ(after, *c.written ? std::string(c.written) : std::string(c.stored));
    }
}

TEST_F(GridTest, SetColumnWidthGrowsWithDefaultsAndIgnoresTheMarker) {
    TestGrid g;
    Make(g);
    g.SetColumnWidth(3, 80);
    g.SetColumnWidth(1, kIgnoredColumnWidth);
    EXPECT_EQ(g.ColumnWidthsText(), "3,80");
    EXPECT_EQ(g.GetColumnWidth(1), 100);
    EXPECT_EQ(g.GetColumnWidth(99), 100);
}

TEST_F(GridTest, HitTestingWithFourPixelGrips) {
    TestGrid g;
    Make(g);
    struct Case {
        int x, y, row, column;
        GridHit where;
    };
    // clang-format off
    const Case cases[] = {
        {150, 30, 1, 1, GridHit::Inside},
        {103, 30, 1, 1, GridHit::LeftGrip},
        {104, 30, 1, 1, GridHit::Inside},
        {197, 30, 1, 1, GridHit::RightGrip},
        {196, 30, 1, 1, GridHit::Inside},
        {150, 20, -1, 1, GridHit::Outside},   // the line between two rows
        {100, 30, 1, -1, GridHit::Outside},   // the line between two columns
        {150, 10, 0, 1, GridHit::Inside},     // the header row
        {750, 30, 1, -1, GridHit::Outside},   // right of the window
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const GridModel::HitResult h = g.HitTest(c.x, c.y);
        EXPECT_EQ(h.row, c.row);
        EXPECT_EQ(h.column, c.column);
        EXPECT_EQ(h.where, c.where);
    }
}

TEST_F(GridTest, DraggingARightGripWidensTheColumnAndRepaintsOnRelease) {
    TestGrid g;
    Make(g);
    g.ButtonDown(0, 198, 30, 1);
    EXPECT_TRUE(g.Resizing());
    EXPECT_EQ(g.ResizeColumn(), 1);
    EXPECT_TRUE(surface.sizing);
    g.MouseMove(210, 30, true);
    g.MouseMove(228, 30, true);
    EXPECT_EQ(g.GetColumnWidth(1), 130);
    const int before = surface.wholeRepaints;
    g.ButtonUp();
    EXPECT_FALSE(g.Resizing());
    EXPECT_FALSE(surface.sizing);
    EXPECT_GT(surface.wholeRepaints, before);
    // A left grip resizes the column before it; that of column 0 nothing.
    g.ButtonDown(0, 232, 30, 1);
    EXPECT_EQ(g.ResizeColumn(), 1);
    g.ButtonUp();
    g.ButtonDown(0, 2, 30, 1);
    EXPECT_FALSE(g.Resizing());
}

TEST_F(GridTest, PressOnTheLineBetweenRowsClearsTheSelection) {
    TestGrid g;
    Make(g);
    g.ButtonDown(0, 150, 30, 1);
    EXPECT_TRUE(g.HasSelection());
    g.ButtonDown(0, 150, 40, 1);
    EXPECT_FALSE(g.HasSelection());
    EXPECT_EQ(g.SelFirstRow(), -1);
}

TEST_F(GridTest, DragSelectsRowsOnlyWhenTheHookAllows) {
    for (bool multi : {true, false}) {
        TestGrid g;
        g.multiRow = multi;
        Make(g);
        g.ButtonDown(0, 150, 30, 1);  // row 1, column 1
        g.MouseMove(250, 70, true);   // row 3, column 2
        EXPECT_EQ(g.SelFirstRow(), 1);
        EXPECT_EQ(g.SelLastRow(), multi ? 3 : 1);
        EXPECT_EQ(g.SelFirstColumn(), 1);
        EXPECT_EQ(g.SelLastColumn(), 1);  // columns never: MultiColumnSelect is false
        g.MouseMove(250, 70, false);      // without the button nothing changes
        g.MouseMove(150, 10, true);       // back up into the header row
        EXPECT_EQ(g.SelFirstRow(), multi ? 0 : 1);
    }
}

TEST_F(GridTest, ApplyToSelectionGoesRowByRowAndNeedsASelection) {
    TestGrid g;
    Make(g);
    g.ApplyToSelection("x");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.last().text, kBadSelectionText);
    EXPECT_TRUE(g.set.empty());
    g.SetSelection(2, 1, 3, 2);
    g.ApplyToSelection("v");
    EXPECT_EQ(g.set, (std::vector<std::string>{"2:1=v", "2:2=v", "3:1=v", "3:2=v"}));
}

TEST_F(GridTest, EnterAppliesToEverySelectedCellAndReopensTheEditor) {
    TestGrid g;
    Make(g);
    g.ButtonDown(0, 150, 30, 1);
    g.MouseMove(150, 70, true);
    ASSERT_EQ(g.EditorState(), 2);
    EXPECT_EQ(surface.editorText, "1,1");
    EXPECT_EQ(surface.editorRect, (GridRect{100, 20, 200, 40}));
    surface.editorText = "0.5";
    EXPECT_EQ(g.EditorKeyDown(GridKey::Enter, 13), EditorKeyAction::CommitForward);
    g.KeyDown(GridKey::Enter);
    EXPECT_EQ(g.set, (std::vector<std::string>{"1:1=0.5", "2:1=0.5", "3:1=0.5"}));
    EXPECT_EQ(g.EditorState(), 2);
    EXPECT_EQ(g.EditorRow(), 1);
    EXPECT_EQ(g.EditorColumn(), 1);
    // Enter with nothing typed copies the first cell over nothing.
    g.set.clear();
    EXPECT_EQ(g.EditorKeyDown(GridKey::Enter, 13), EditorKeyAction::Ignore);  // still held
    g.EditorKeyUp(13);
    EXPECT_EQ(g.EditorKeyDown(GridKey::Enter, 13), EditorKeyAction::CommitForward);
    EXPECT_TRUE(g.set.empty());
}

TEST_F(GridTest, EscapeAppliesNothingAndReopensWithTheCellText) {
    TestGrid g;
    Make(g);
    g.ButtonDown(0, 250, 50, 1);  // row 2, column 2
    surface.editorText = "typed";
    EXPECT_EQ(g.EditorKeyDown(GridKey::Escape, 27), EditorKeyAction::CancelForward);
    g.KeyDown(GridKey::Escape);
    EXPECT_TRUE(g.set.empty());
    EXPECT_EQ(g.EditorState(), 2);
    EXPECT_EQ(surface.editorText, "2,2");
}

TEST_F(GridTest, HoldingAnArrowKeyInTheEditorMovesOneCellOnly) {
    TestGrid g;
    Make(g);
    g.ButtonDown(0, 150, 30, 1);
    int moves = 0;
    for (int i = 0; i < 5; ++i)
        if (g.EditorKeyDown(GridKey::Down, 40) == EditorKeyAction::CommitForward) {
            g.KeyDown(GridKey::Down);
            ++moves;
        }
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(g.SelFirstRow(), 2);
    g.EditorKeyUp(40);
    EXPECT_EQ(g.EditorKeyDown(GridKey::Down, 40), EditorKeyAction::CommitForward);
    EXPECT_EQ(g.EditorKeyDown(GridKey::Other, 'a'), EditorKeyAction::Edit);
}

TEST_F(GridTest, MoveCurrentStaysInsideAndScrollsRows) {
    TestGrid g;
    Make(g);  // 150 pixels: rows 0 .. 6 fully shown, row 7 cut
    g.ButtonDown(0, 150, 30, 1);
    g.MoveCurrent(0, -1);
    EXPECT_EQ(g.SelFirstRow(), 0);
    // Down to the last full row scrolls nothing; one more scrolls one row.
    for (int row = 1; row <= 6; ++row) {
        g.MoveCurrent(0, 1);
        g.Paint();
    }
    EXPECT_EQ(g.SelFirstRow(), 6);
    EXPECT_EQ(g.TopRow(), 0);
    g.MoveCurrent(0, 1);
    EXPECT_EQ(g.TopRow(), 1);
    for (int i = 0; i < 20; ++i) {
        g.MoveCurrent(0, 1);
        g.Paint();
    }
    EXPECT_EQ(g.SelFirstRow(), 9);
    EXPECT_EQ(g.SelLastRow(), 9);
    EXPECT_GT(g.TopRow(), 0);
    // The header row stays on top of the scrolled rows.
    const std::vector<GridCell> cells = g.Paint();
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.front().row, 0);
    EXPECT_EQ(cells.front().rect.top, 0);
    for (const GridCell& c : cells) {
        if (c.row != 0) {
            EXPECT_GE(c.row, g.TopRow());
        }
    }
    g.MoveCurrent(-5, 0);
    EXPECT_EQ(g.SelFirstColumn(), 0);
    // Nothing selected: nothing to move.
    g.ClearSelection();
    g.MoveCurrent(1, 1);
    EXPECT_FALSE(g.HasSelection());
}

TEST_F(GridTest, ScrollingLimits) {
    struct Case {
        int columns;
        ScrollCode code;
        int thumb, repeat, first;
        int from = 0;  // the first column before
    };
    // clang-format off
    const Case cases[] = {
        {7, ScrollCode::LineDown, 0, 10, 4},   // from 0 to 4 at most
        {7, ScrollCode::PageDown, 0, 1, 2},
        {7, ScrollCode::PageDown, 0, 3, 4},
        {7, ScrollCode::ThumbTrack, 100, 1, 4},
        {7, ScrollCode::ThumbTrack, 50, 1, 2},
        {7, ScrollCode::LineUp, 0, 3, 0},
        {7, ScrollCode::PageUp, 0, 1, 2, 4},
        {7, ScrollCode::PageUp, 0, 3, 0, 4},
        {7, ScrollCode::Bottom, 0, 1, 4},
        {7, ScrollCode::EndScroll, 0, 1, 0},
        {2, ScrollCode::LineDown, 0, 3, 0},    // too few columns to scroll
    };
    // clang-format on
    for (const Case& c : cases) {
        TestGrid g;
        g.columns = c.columns;
        Make(g);
        if (c.from) g.Scroll(true, ScrollCode::ThumbTrack, 100 * c.from / 4);
        ASSERT_EQ(g.FirstColumn(), c.from);
        for (int i = 0; i < c.repeat; ++i) g.Scroll(true, c.code, c.thumb);
        EXPECT_EQ(g.FirstColumn(), c.first) << int(c.code) << " x" << c.repeat;
    }
}

TEST_F(GridTest, PaintOutlinesTheSelectionAndTracksFullCells) {
    TestGrid g;
    Make(g);
    g.SetSelection(1, 1, 2, 2);
    const std::vector<GridCell> cells = g.Paint();
    EXPECT_EQ(g.LastFullColumn(), 5);  // column 6 ends on the right edge
    EXPECT_EQ(g.LastFullRow(), 6);
    int selected = 0;
    for (const GridCell& c : cells) {
        if (c.row == 0 || c.column == 0) {
            EXPECT_TRUE(c.fixed);
            EXPECT_EQ(c.fill.top, c.rect.top + 2);
            EXPECT_EQ(c.fill.right, c.rect.right - 1);
        }
        if (!c.selected) continue;
        ++selected;
        EXPECT_EQ(c.textColour, g.SelectedTextColour());
        EXPECT_EQ(c.thick[0], c.row == 1);
        EXPECT_EQ(c.thick[1], c.column == 2);
        EXPECT_EQ(c.thick[2], c.row == 2);
        EXPECT_EQ(c.thick[3], c.column == 1);
    }
    EXPECT_EQ(selected, 4);
    EXPECT_TRUE(g.VerticalBarShown());
    // Rows that fit exactly: row 6 ends on the bottom edge, as column 6
    // does on the right one.
    g.SetClientSize(700, 140);
    g.Paint();
    EXPECT_EQ(g.LastFullRow(), 5);
    g.SetClientSize(700, 141);
    g.Paint();
    EXPECT_EQ(g.LastFullRow(), 6);
}

// Texts of ten pixels a character, and a grid of given cell texts.
class MeasuringSurface : public RecordingSurface {
public:
    int TextWidth(const std::string& text) const override { return 10 * int(text.size()); }
};

class TextGrid : public TestGrid {
public:
    void GetCellText(std::string& text, int16_t& state) override {
        state = 0;
        const int r = CurrentRow(), c = CurrentColumn();
        text = size_t(r) < cells.size() && size_t(c) < cells[size_t(r)].size()
                   ? cells[size_t(r)][size_t(c)]
                   : std::string();
    }
    std::vector<std::vector<std::string>> cells;
};

TEST_F(GridTest, ColumnsTheUserDidNotSizeFitTheirWidestText) {
    MeasuringSurface measuring;
    TextGrid g;
    g.columns = 4;
    g.cells = {{"type", "DELAY", "description", "min"},
               {"maxtime", "1000", "longest delay in ms", "1"},
               {"mix", "0.5", "delayed part of the output", "0"}};
    g.Create(&measuring, "TextGrid");
    g.SetClientSize(700, 150);
    g.SetColumnWidth(1, 60);  // the user's own
    g.SetCurrent(2, 1);
    g.FitColumns();
    struct Case {
        int column, width;
    };
    // Each text between the two insets and the header's border pixel;
    // never narrower than the default; the user's width wins.
    const Case cases[] = {{0, 100}, {1, 60}, {2, 26 * 10 + 2 * 4 + 2}, {3, 100}};
    for (const Case& c : cases) EXPECT_EQ(g.GetColumnWidth(c.column), c.width) << c.column;
    EXPECT_EQ(g.CurrentRow(), 2);
    EXPECT_EQ(g.CurrentColumn(), 1);
    // Only the user's widths are kept in the settings.
    EXPECT_EQ(g.ColumnWidthsText(), "1,60");
    // A surface that measures nothing leaves the default widths.
    TextGrid plain;
    plain.cells = g.cells;
    plain.Create(&surface, "PlainGrid");
    plain.FitColumns();
    EXPECT_EQ(plain.GetColumnWidth(2), 100);
}

}  // namespace
}  // namespace morvelin
