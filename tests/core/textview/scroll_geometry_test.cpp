/*
 * Pins down the arithmetic that links logical units, device pixels, zoom ratio and scroll
 * position. Client size, extent and ratio go in first; the page and the maximum follow from them,
 * and those two bound the position that scrolling and EnsureVisible may reach. Each test builds
 * its own geometry, but inside a test the calls build on one another, so their order matters.
 */
#include "core/textview/scroll_geometry.h"

#include <gtest/gtest.h>

namespace morvelin {
namespace {

// One zoom step multiplies or divides by 1.5, so two steps in give 1.5 * 1.5 = 2.25.
TEST(ScrollGeometry, ZoomInTwiceThenOutTwiceReturns) {
    ScrollGeometry g;
    g.ZoomIn();
    g.ZoomIn();
    EXPECT_FLOAT_EQ(g.Ratio(), 2.25f);
    g.ZoomOut();
    g.ZoomOut();
    EXPECT_FLOAT_EQ(g.Ratio(), 1.0f);
}

TEST(ScrollGeometry, RatioPointerAndPendingFit) {
    ScrollGeometry g;
    float stored = -1.0f;  // a fit is pending
    // From here the ratio is read and written through the pointer, so stored has to outlive its
    // use by g.
    g.SetRatioPointer(&stored);
    EXPECT_FLOAT_EQ(g.Ratio(), 1.0f);
    // The pending -1 counts as 1.0, so the step stores 1.5 and not -1.5.
    g.ZoomIn();
    EXPECT_FLOAT_EQ(stored, 1.5f);
    EXPECT_FLOAT_EQ(g.OwnRatio(), 1.0f);
    stored = 0.0f;  // damaged: never divide by or multiply with zero
    EXPECT_FLOAT_EQ(g.Ratio(), 1.0f);
    stored = 3.0f;
    g.ResetRatio();  // the designated ratio, not the view's own
    EXPECT_FLOAT_EQ(stored, 1.0f);
    EXPECT_FLOAT_EQ(g.OwnRatio(), 1.0f);
    g.SetRatioPointer(nullptr);
    EXPECT_NE(g.RatioPointer(), &stored);
    // With the pointer gone the step works on the view's own ratio, still 1.0 after all the
    // zooming above.
    g.ZoomOut();
    EXPECT_FLOAT_EQ(g.OwnRatio(), 1.0f / 1.5f);
}

TEST(ScrollGeometry, ZoomStaysWithinLimits) {
    ScrollGeometry g;
    for (int i = 0; i < 100; ++i) g.ZoomIn();
    EXPECT_FLOAT_EQ(g.Ratio(), ScrollGeometry::kMaxRatio);
    // Twice as many steps, because this run starts at the upper limit and must cross the whole
    // range.
    for (int i = 0; i < 200; ++i) g.ZoomOut();
    EXPECT_FLOAT_EQ(g.Ratio(), ScrollGeometry::kMinRatio);
}

TEST(ScrollGeometry, MappingDeviceIsLogicalMinusScrollTimesRatio) {
    ScrollGeometry g;
    g.SetClientSize(100, 100);
    g.SetExtent(1000, 1000);
    g.SetScrollPosition(10, 20);
    g.ZoomIn();  // 1.5
    LPoint d = g.LogicalToDevice(LPoint{30, 40});
    EXPECT_EQ(d.x, 30);  // 45 - 15
    EXPECT_EQ(d.y, 30);  // 60 - 30
    LRect r{0, 0, 11, 11};
    g.LogicalToDevice(r);
    EXPECT_EQ(r.left, -15);
    EXPECT_EQ(r.top, -30);
    EXPECT_EQ(r.right, 16 - 15);  // 16.5 truncated
    // Scaling truncates before the scroll offset is taken off: 16 - 30 = -14, whereas truncating
    // -13.5 at the end would give -13.
    EXPECT_EQ(r.bottom, 16 - 30);
    LPoint l = g.DeviceToLogical(LPoint{30, 30});
    EXPECT_EQ(l.x, 30);
    EXPECT_EQ(l.y, 40);
}

TEST(ScrollGeometry, BarVisibilityRules) {
    ScrollGeometry g;
    g.SetClientSize(200, 100);
    g.SetExtent(150, 80);  // smaller than the window
    EXPECT_FALSE(g.UpdateBars());
    EXPECT_FALSE(g.HorizontalBarShown());
    EXPECT_FALSE(g.VerticalBarShown());

    g.SetExtent(150, 100);  // extent × r reaches the client bottom
    // The result tells whether the visibility changed, not whether a bar is shown.
    EXPECT_TRUE(g.UpdateBars());
    EXPECT_TRUE(g.VerticalBarShown());
    EXPECT_FALSE(g.HorizontalBarShown());
    // The paint right after a change keeps the visibility whatever it finds.
    g.SetExtent(10, 10);
    EXPECT_FALSE(g.UpdateBars());
    EXPECT_TRUE(g.VerticalBarShown());
    EXPECT_TRUE(g.UpdateBars());
    EXPECT_FALSE(g.VerticalBarShown());

    // Scrolled away from 0 the bars stay although the drawing now fits.
    g.SetExtent(1000, 1000);
    g.SetScrollPosition(5, 5);
    // The first call is the one held after the bar was hidden above; the second looks at the new
    // extent and shows both bars.
    g.UpdateBars();
    g.UpdateBars();
    g.SetExtent(10, 10);
    g.UpdateBars();
    EXPECT_TRUE(g.HorizontalBarShown());
    EXPECT_TRUE(g.VerticalBarShown());
}

TEST(ScrollGeometry, ScrollStepsAndLimits) {
    ScrollGeometry g;
    g.SetClientSize(100, 100);
    g.SetExtent(100, 500);
    g.SetLineSizes(4, 20);
    // Vertical: page 100, maximum 500 + 1 - 100 = 401.
    EXPECT_EQ(g.Maximum(ScrollBarKind::Vertical), 401);
    struct Step {
        ScrollCode code;
        int thumb;
        bool moved;
        int position;
    } steps[] = {
        {ScrollCode::LineUp, 0, false, 0},
        {ScrollCode::LineDown, 0, true, 20},
        {ScrollCode::PageDown, 0, true, 120},
        {ScrollCode::PageDown, 0, true, 220},
        {ScrollCode::PageDown, 0, true, 320},
        {ScrollCode::PageDown, 0, true, 401},
        {ScrollCode::LineDown, 0, false, 401},
        {ScrollCode::PageUp, 0, true, 301},
        {ScrollCode::Top, 0, true, 0},
        {ScrollCode::Bottom, 0, true, 401},
        {ScrollCode::EndScroll, 0, false, 401},
        {ScrollCode::ThumbTrack, 50, true, 200},
        {ScrollCode::ThumbTrack, 100, true, 401},
        {ScrollCode::Resync, 0, false, 401},
    };
    // The steps share one geometry, so each starts where the last one ended. A move is cut to
    // 0..401 and counts as moved only if the position differs: 320 + 100 stops at 401, and
    // LineDown from there reports false.
    for (const Step& s : steps) {
        const ScrollResult r = g.Scroll(ScrollBarKind::Vertical, s.code, s.thumb, 0, 100);
        EXPECT_EQ(r.moved, s.moved) << static_cast<int>(s.code);
        EXPECT_EQ(r.position, s.position) << static_cast<int>(s.code);
        EXPECT_EQ(g.ScrollY(), s.position);
        // Integer division both ways loses the fraction: thumb 50 gives 50 * 401 / 100 = 200,
        // which maps back to 20000 / 401 = 49.
        EXPECT_EQ(r.thumb, s.position * 100 / 401);
    }
}

TEST(ScrollGeometry, EmptyRangeKeepsThumbAtMinimum) {
    ScrollGeometry g;
    g.SetClientSize(100, 100);
    g.SetExtent(50, 50);  // maximum would be negative
    // The maximum works out as 50 + 1 - 100 = -49, yet the position stays 0. The thumb range 3..3
    // is empty as well, so the thumb rests at 3.
    const ScrollResult r = g.Scroll(ScrollBarKind::Horizontal, ScrollCode::ThumbTrack, 7, 3, 3);
    EXPECT_FALSE(r.moved);
    EXPECT_EQ(r.position, 0);
    EXPECT_EQ(r.thumb, 3);
    EXPECT_EQ(g.Scroll(ScrollBarKind::Horizontal, ScrollCode::PageDown, 0, 0, 100).position, 0);
}

TEST(ScrollGeometry, PageIsClientSizeInLogicalUnits) {
    ScrollGeometry g;
    g.SetClientSize(150, 300);
    g.SetExtent(1000, 1000);
    g.ZoomIn();  // 1.5: the window shows 100 × 200 logical units
    EXPECT_EQ(g.Page(ScrollBarKind::Horizontal), 100);
    EXPECT_EQ(g.Page(ScrollBarKind::Vertical), 200);
    EXPECT_EQ(g.Maximum(ScrollBarKind::Vertical), 801);
    g.SetScrollPosition(0, 0);
    // Scrolls just far enough: the bottom edge 270 less the page of 200 gives 70.
    EXPECT_TRUE(g.EnsureVisible(LRect{0, 250, 10, 270}));
    EXPECT_EQ(g.ScrollY(), 70);
    // The window now covers 70..270, so a rectangle above it brings its top edge, 10, to the
    // window's top.
    EXPECT_TRUE(g.EnsureVisible(LRect{0, 10, 10, 30}));
    EXPECT_EQ(g.ScrollY(), 10);
    EXPECT_FALSE(g.EnsureVisible(LRect{0, 20, 10, 40}));
}

}  // namespace
}  // namespace morvelin
