// re-Position, OffsetAll with its undo step, the arithmetic of zoom to fit
// and the page arithmetic of printing.
#include "core/graphic/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/graphic/print_layout.h"
#include "core/undo/undo.h"
#include "tests/core/graphic/graphic_fixture.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

struct RepositionCase {
    const char* name;
    const char* program;
    std::vector<std::pair<const char*, const char*>> expected;  // module, "x,y"
};

// Failures name the case instead of printing its bytes.
void PrintTo(const RepositionCase& c, std::ostream* os) { *os << c.name; }

class RepositionTest : public GraphicTest, public ::testing::WithParamInterface<RepositionCase> {};

TEST_P(RepositionTest, PlacesByTheRules) {
    Load(GetParam().program);
    Reposition(*program);
    for (const auto& [name, at] : GetParam().expected) EXPECT_EQ(At(name), at) << name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, RepositionTest,
    ::testing::Values(
        // input -> f1 -> f2 -> f3 -> output: one row.
        RepositionCase{"StraightChain",
            "HEADM adc \"t\" tag f3-out adc-null\r\n"
            "FILT f3 f2-out 440 1.0 \"\"\r\nFILT f1 adc-left 440 1.0 \"\"\r\n"
            "FILT f2 f1-out 440 1.0 \"\"\r\nTAIL tail\r\n",
            {{"f1", "100,100"}, {"f2", "250,100"}, {"f3", "400,100"}}},
        // A knob feeding f2's control input goes left of f2, below f1
        // which already spans that column.
        RepositionCase{"ControlSourceHangsBelow",
            "HEADM adc \"t\" tag f2-out adc-null\r\nKNOB k1 0.25\r\n"
            "FILT f1 adc-left 440 1.0 \"\"\r\nFILT f2 f1-out k1-out 1.0 \"\"\r\nTAIL tail\r\n",
            {{"f1", "100,100"}, {"f2", "250,100"}, {"k1", "100,225"}}},
        // A control module fed by the knob: to its right, below what
        // spans that column.
        RepositionCase{"ControlSinkGoesRight",
            "HEADM adc \"t\" tag f2-out adc-null\r\nKNOB k1 0.25\r\n"
            "FILT f1 adc-left 440 1.0 \"\"\r\nFILT f2 f1-out k1-out 1.0 \"\"\r\n"
            "SCALE s k1-out\r\nTAIL tail\r\n",
            {{"k1", "100,225"}, {"s", "250,225"}}},
        // The head feeds nothing: the fallback starts the row with the
        // upstream module of a connected pair.
        RepositionCase{"FallbackPair",
            "HEADM adc \"t\" tag adc-null adc-null\r\n"
            "FILT b a-out 440 1.0 \"\"\r\nFILT a adc-null 440 1.0 \"\"\r\nTAIL tail\r\n",
            {{"a", "100,100"}, {"b", "250,100"}}},
        // s, fed by the knob, goes right of it, where m's bottom is just
        // the knob's top: pushed below m, leaving a gap, not touching it.
        RepositionCase{"TouchingBoxesKeepAGap",
            "HEADM adc \"t\" tag m-out adc-null\r\nKNOB k1 0.25\r\n"
            "FILT f0 adc-left 440 1.0 \"\"\r\nMIX m 2 f0-out k1-out f0-out 0.7\r\n"
            "SCALE s k1-out\r\nTAIL tail\r\n",
            {{"f0", "100,100"}, {"m", "250,100"}, {"k1", "100,225"}, {"s", "250,250"}}},
        // A module with no connection lands in the row below everything.
        RepositionCase{"Leftovers",
            "HEADM adc \"t\" tag f1-out adc-null\r\nKNOB lone 0.25\r\n"
            "FILT f1 adc-left 440 1.0 \"\"\r\nKNOB lone2 0.5\r\nTAIL tail\r\n",
            {{"f1", "100,100"}, {"lone", "100,225"}, {"lone2", "250,225"}}}),
    [](const ::testing::TestParamInfo<RepositionCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST_F(GraphicTest, TheHeadsBoxKeepsNothingFromHangingBelowTheRow) {
    // A tall head (many outputs) stays at (0, 0): the knob feeding f1 at
    // x = 100 goes to x = -50, which only the head's box spans, and stays
    // on the row's line.
    Load(
        "HEADM adc \"t\" tag f1-out adc-null\r\nKNOB k 0.25\r\n"
        "FILT f1 adc-left k-out 1.0 \"\"\r\nTAIL tail\r\n");
    Reposition(*program);
    EXPECT_EQ(At("f1"), "100,100");
    EXPECT_EQ(At("k"), "-50,100");
    EXPECT_GT(program->m_Head->m_Box.bottom, 100);
}

// Inside a SuperModule a module fed from outside starts the row and one
// that feeds the outside ends it, whatever their order in the program.
TEST_F(GraphicTest, RepositionInASuperModulePutsOutsideFedModulesFirst) {
    for (const char* order : {"za", "az"}) {
        std::string text = "HEADM adc \"t\" tag adc-null adc-null\r\n";
        for (const char* c = order; *c; ++c)
            text += std::string("FILT ") + *c + " adc-null 440 1.0 \"\"\r\n";
        program = std::make_unique<NdrFile>(db);
        Load(text + "TAIL tail\r\n");
        F("a", "in")->m_Flags |= kFieldOutsideConnected;
        F("z", "out")->m_Flags |= kFieldOutsideConnected;
        Reposition(*program);
        EXPECT_EQ(At("a"), "100,100") << order;
        EXPECT_EQ(At("z"), "250,100") << order;
    }
}

TEST_F(GraphicTest, RepositionContinuesALongRowInABandBelow) {
    std::string text = "HEADM adc \"t\" tag f299-out adc-null\r\nFILT f0 adc-left 440 1.0 \"\"\r\n";
    for (int i = 1; i < 300; ++i)
        text +=
            "FILT f" + std::to_string(i) + " f" + std::to_string(i - 1) + "-out 440 1.0 \"\"\r\n";
    text += "TAIL tail\r\n";
    Load(text);
    Reposition(*program, 0);  // no page: only the end of the space cuts the row
    int maxRight = 0;
    for (Module* m : program->modules()) {
        maxRight = std::max(maxRight, int(m->m_Box.right));
        EXPECT_EQ(m->m_Box.width(), 100) << InstanceName(*m);
    }
    EXPECT_LE(maxRight, 32767);
    EXPECT_EQ(At("f0"), "100,100");
    EXPECT_EQ(At("f217"), "32650,100");
    EXPECT_EQ(At("f218"), "100,400");  // 100 + the tallest box (100) + 200
}

// A chain of `length` filters from the input to the output; with knobs,
// each filter's frequency comes from a knob of its own, which hangs below
// or beside the row; `lone` unconnected knobs go below everything.
std::string Chain(int length, bool knobs, int lone = 0) {
    const std::string last = length > 0 ? "f" + std::to_string(length - 1) + "-out" : "adc-null";
    std::string text = "HEADM adc \"t\" tag " + last + " " + last + "\r\n";
    for (int i = 0; i < length; ++i) {
        const std::string n = std::to_string(i);
        if (knobs) text += "KNOB k" + n + " 0.25\r\n";
        text += "FILT f" + n + " " + (i == 0 ? "adc-left" : "f" + std::to_string(i - 1) + "-out") +
                " " + (knobs ? "k" + n + "-out" : "440") + " 1.0 \"\"\r\n";
    }
    for (int i = 0; i < lone; ++i) text += "KNOB lone" + std::to_string(i) + " 0.5\r\n";
    return text + "TAIL tail\r\n";
}

struct BandCase {
    const char* name;
    int length;
    bool knobs;
    int lone;
    double aspect;
    int bands;    // rows of the chain (or of the lone knobs) expected; 0: more than one
    bool shaped;  // the layout wraps: it has about the window's shape
};
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class BandTest : public GraphicTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(BandTest, LongRowsWrapIntoBandsOfTheWindowsShape) {
    const BandCase& c = GetParam();
    Load(Chain(c.length, c.knobs, c.lone));
    Reposition(*program, c.aspect);
    // The chain reads in its order: by rows from the top, left to right.
    std::vector<Module*> chain;
    for (int i = 0; i < c.length; ++i) chain.push_back(M("f" + std::to_string(i)));
    if (c.length == 0)
        for (int i = 0; i < c.lone; ++i) chain.push_back(M("lone" + std::to_string(i)));
    std::vector<Module*> reading = chain;
    std::stable_sort(reading.begin(), reading.end(), [](Module* a, Module* b) {
        return std::pair(a->m_Box.top, a->m_Box.left) < std::pair(b->m_Box.top, b->m_Box.left);
    });
    EXPECT_EQ(reading, chain);
    std::set<int> rows;
    for (Module* m : chain) rows.insert(m->m_Box.top);
    if (c.bands != 0) {
        EXPECT_EQ(int(rows.size()), c.bands);
    } else {
        EXPECT_GT(rows.size(), 1u);
    }
    // Each band continues where the one above it ended: a wire's length
    // back to the left, never a module skipped.
    for (size_t i = 1; i < chain.size(); ++i) {
        if (chain[i]->m_Box.top == chain[i - 1]->m_Box.top) continue;
        EXPECT_GT(chain[i]->m_Box.top, chain[i - 1]->m_Box.bottom) << InstanceName(*chain[i]);
    }

    // As the window shows it after the fit: no box meets another or the
    // program's input and output boxes, and a wrapped layout has about the
    // window's shape.
    Build();
    ApplyZoomToFit(*program, {program->modules().begin(), program->modules().end()}, true, true,
                   layout.RightColumnWidth(), 1200, int(1200 / c.aspect));
    Build();
    const std::vector<Module*>& shown = layout.Modules();
    ASSERT_EQ(shown.size(), program->Count() - 2);  // all but the head and the tail
    for (size_t i = 0; i < shown.size(); ++i) {
        const Rect16& a = shown[i]->m_Box;
        EXPECT_EQ(a.width(), 100);
        EXPECT_GE(a.left, 0);
        EXPECT_GE(a.top, 0);
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(RectsMeet(shown[j]->m_Box, a.left, a.top, a.right, a.bottom))
                << InstanceName(*shown[i]) << " and " << InstanceName(*shown[j]);
        for (const IoBox& io : layout.IoBoxes())
            EXPECT_FALSE(RectsMeet(io.rect, a.left, a.top, a.right, a.bottom))
                << InstanceName(*shown[i]) << " and " << io.label;
    }
    if (c.shaped) {
        const double shape = double(layout.ExtentX()) / layout.ExtentY();
        EXPECT_GT(shape, c.aspect / 2);
        EXPECT_LT(shape, c.aspect * 2);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, BandTest,
    ::testing::Values(
        BandCase{"ShortChainStaysOneRow", 5, false, 0, kPageAspect, 1, false},
        BandCase{"ChainUnderTwoBandsStaysWhole", 23, false, 0, kPageAspect, 1, false},
        BandCase{"LongChainOnAPage", 180, false, 0, kPageAspect, 0, true},
        BandCase{"LongChainInAWideWindow", 180, false, 0, 16.0 / 9.0, 0, true},
        BandCase{"LongChainInASquareWindow", 180, false, 0, 1.0, 0, true},
        BandCase{"LongChainWithKnobsBelow", 180, true, 0, kPageAspect, 0, true},
        BandCase{"ShortChainWithManyLoneModules", 4, false, 200, kPageAspect, 1, true},
        BandCase{"NoRowOnlyLoneModules", 0, false, 150, kPageAspect, 0, true}),
    [](const ::testing::TestParamInfo<BandCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST_F(GraphicTest, RepositionOfBandsUndoesAsOneStep) {
    Load(Chain(180, true));
    for (int i = 0; i < 180; ++i) MoveBoxTo(*M("f" + std::to_string(i)), 200 + 7 * i, 300);
    const std::string before = At("f100") + " " + At("k100");
    UndoGroup root;
    SetCurrentUndoGroup(&root);
    {
        ScopedUndoGroup group(kRepositionGroup);
        Reposition(*program);
        group.commit();
    }
    SetCurrentUndoGroup(nullptr);
    ASSERT_EQ(root.StepCount(), 1u);
    const std::string after = At("f100") + " " + At("k100");
    EXPECT_NE(after, before);
    root.UndoSteps(1);
    EXPECT_EQ(At("f100") + " " + At("k100"), before);
    root.RedoSteps(1);
    EXPECT_EQ(At("f100") + " " + At("k100"), after);
}

TEST_F(GraphicTest, OffsetAllSnapsAndUndoesAsOneStep) {
    Load(
        "HEADM adc \"t\" tag f1-out adc-null\r\nFILT f1 adc-left 440 1.0 \"\"\r\n"
        "KNOB k 0.25\r\nTAIL tail\r\n");
    Reposition(*program);
    UndoGroup root;
    SetCurrentUndoGroup(&root);
    OffsetAll(12, 40, *program);
    SetCurrentUndoGroup(nullptr);
    EXPECT_EQ(At("f1"), "100,150");  // 112, 140 snapped
    ASSERT_EQ(root.StepCount(), 1u);
    EXPECT_EQ(root.StepAt(0)->GetName(), "OffsetAll");
    root.UndoSteps(1);
    EXPECT_EQ(At("f1"), "100,100");  // 88, 110 snapped
    // Near the edge of the space boxes are held there, whole.
    OffsetAll(40000, 40000, *program);
    EXPECT_LE(M("f1")->m_Box.right, 32767);
    EXPECT_EQ(M("f1")->m_Box.width(), 100);
}

TEST_F(GraphicTest, RepositionAndItsFitUndoAsOneCommand) {
    Load(
        "HEADM adc \"t\" tag f1-out adc-null\r\nFILT f1 adc-left 440 1.0 \"\"\r\n"
        "KNOB k 0.25\r\nTAIL tail\r\n");
    MoveBoxTo(*M("f1"), 700, 300);
    MoveBoxTo(*M("k"), 900, 500);
    UndoGroup root;
    SetCurrentUndoGroup(&root);
    {
        ScopedUndoGroup group(kRepositionGroup);
        Reposition(*program);
        OffsetAll(12, -75, *program);  // the fit that follows
        group.commit();
    }
    SetCurrentUndoGroup(nullptr);
    ASSERT_EQ(root.StepCount(), 1u);
    EXPECT_EQ(At("f1"), "100,25");
    root.UndoSteps(1);
    EXPECT_EQ(At("f1"), "700,300");
    EXPECT_EQ(At("k"), "900,500");
    root.RedoSteps(1);
    EXPECT_EQ(At("f1"), "100,25");
}

TEST(ZoomToFit, FitAllMovesToTheMarginsAndChoosesTheRatio) {
    FitInput in;
    in.bounds = Rect16{100, 100, 500, 200};
    in.rightColumnWidth = 58;
    in.clientWidth = 1000;
    in.clientHeight = 400;
    const FitResult r = ComputeZoomToFit(in);
    EXPECT_EQ(r.offsetX, 112 - 100);
    EXPECT_EQ(r.offsetY, 25 - 100);
    // r = 500 + 58 + 83 = 641; inflated (75, 75, 666, 225): 591 × 150.
    EXPECT_FLOAT_EQ(r.ratio, std::min(1000.0f / 591, 400.0f / 150));
    EXPECT_FALSE(r.checkFailed);

    // A SuperModule window has no I/O columns: plain margins.
    in.topLevel = false;
    EXPECT_EQ(ComputeZoomToFit(in).offsetX, 25 - 100);
}

TEST(ZoomToFit, SelectedCentresWithoutMoving) {
    FitInput in;
    in.bounds = Rect16{300, 200, 400, 300};  // one module
    in.fitAll = false;
    in.clientWidth = 800;
    in.clientHeight = 600;
    const FitResult r = ComputeZoomToFit(in);
    EXPECT_EQ(r.offsetX, 0);
    EXPECT_EQ(r.offsetY, 0);
    EXPECT_FLOAT_EQ(r.ratio, 600.0f / 150);
    // The module's centre (350, 250) at the window's centre.
    EXPECT_EQ(r.scrollX + int(800 / r.ratio) / 2, 350);
    EXPECT_EQ(r.scrollY + int(600 / r.ratio) / 2, 250);
}

TEST_F(GraphicTest, ZoomToFitReportsAnEmptyRectangle) {
    NdrFile empty(db);
    const FitResult r = ApplyZoomToFit(empty, {}, false, false, 0, 500, 500);
    EXPECT_FALSE(r.checkFailed);  // inflated: (-25, -25, 25, 25)
    FitInput in;
    in.bounds = Rect16{-25, -25, -25, -25};
    in.fitAll = false;
    EXPECT_TRUE(ComputeZoomToFit(in).checkFailed);
    ASSERT_GT(ApplyZoomToFit(empty, {}, false, false, 0, 500, 500).ratio, 0.0f);
}

TEST(Printing, ScaleMakesOneModule20mm) {
    // 300 pixels per 25.4 mm.
    const PrintScale s = ComputePrintScale(2400, 3300, 2400 * 25.4 / 300, 3300 * 25.4 / 300);
    EXPECT_NEAR(s.xr, 2.362, 0.001);
    EXPECT_NEAR(s.pageWidth, 1016, 1);
    EXPECT_FALSE(s.xFailed);
    const PrintScale bad = ComputePrintScale(2400, 3300, 0, 10);
    EXPECT_TRUE(bad.xFailed);
    EXPECT_FALSE(bad.yFailed);
}

TEST(Printing, PagesOverlapAndRunAcrossThenDown) {
    EXPECT_EQ(PageStep(1000, 1, 10), 1000);
    EXPECT_EQ(PageStep(1000, 2, 10), 900);
    const PageWindow p2 = PageOrigin(2, 2, 900, 1300);
    EXPECT_EQ(p2.column, 1);
    EXPECT_EQ(p2.row, 0);
    EXPECT_EQ(p2.left, 900);
    const PageWindow p3 = PageOrigin(3, 2, 900, 1300);
    EXPECT_EQ(p3.column, 0);
    EXPECT_EQ(p3.row, 1);
    EXPECT_EQ(p3.top, 1300);
}

TEST(Printing, PrintControlEstimatesAndFitsToOnePage) {
    uint16_t asked = 0;
    PrintControl pc(0x7, 1000, 1400, 0, [&](uint16_t f) {
        asked = f;
        return std::pair<int, int>{3000, 500};
    });
    pc.Shown();
    EXPECT_EQ(pc.PagesAcross(), 4);  // 3000 / 1000 + 1
    EXPECT_EQ(pc.PagesDown(), 1);
    EXPECT_TRUE(pc.OverlapEnabled());
    pc.FitToOnePage();
    EXPECT_EQ(pc.PageWidth(), 3004);
    EXPECT_EQ(pc.PageHeight(), 4205);
    EXPECT_EQ(pc.PagesAcross(), 1);
    EXPECT_EQ(pc.PagesDown(), 1);
    EXPECT_TRUE(pc.FitMark());
    EXPECT_FALSE(pc.OverlapEnabled());
    // A picture taller than the page's shape: the height takes the margin.
    PrintControl tall(0x7, 1000, 1400, 0, [](uint16_t) { return std::pair<int, int>{500, 3000}; });
    tall.Shown();
    tall.FitToOnePage();
    EXPECT_EQ(tall.PageHeight(), 3004);
    EXPECT_EQ(tall.PageWidth(), 2145);  // 3004 / 1.4
    EXPECT_EQ(tall.PagesDown(), 1);
    // The show boxes toggle bits of the copy; the last one cannot go.
    pc.ToggleSignals();
    EXPECT_EQ(pc.Flags(), 0x5);
    EXPECT_EQ(asked, 0x5);
    pc.ToggleControl();
    EXPECT_EQ(pc.Flags(), 0x4);
    pc.ToggleMisc();
    EXPECT_EQ(pc.Flags(), 0x4);
}

TEST(Printing, TypedPageCountsScaleThePage) {
    PrintControl pc(0x7, 1000, 1400, 10, [](uint16_t) { return std::pair<int, int>{3000, 500}; });
    pc.Shown();
    EXPECT_EQ(pc.PagesAcross(), 4);  // 3000 / 900 + 1
    pc.SetPagesAcross(2);            // W, H scaled by 4 / 2
    EXPECT_EQ(pc.PageWidth(), 2000);
    EXPECT_EQ(pc.PageHeight(), 2800);
    EXPECT_EQ(pc.PagesAcross(), 2);  // 3000 / 1800 + 1
}

}  // namespace
