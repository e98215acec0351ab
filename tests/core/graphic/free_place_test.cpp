// Where new modules land: the free spot in the visible area, the whole
// placement of added and pasted modules, and its undo.
#include "core/graphic/free_place.h"

#include <gtest/gtest.h>

#include "core/graphic/graphic_geometry.h"
#include "core/graphic/graphic_layout.h"
#include "core/undo/undo.h"
#include "tests/core/graphic/graphic_fixture.h"
#include "tests/support/param_names.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

struct SpotCase {
    const char* name;
    std::vector<Rect16> occupied;
    LRect visible;
    int width, height;
    const char* expected;  // "x,y" or "none"
};

void PrintTo(const SpotCase& c, std::ostream* os) { *os << c.name; }

class FreeSpotTest : public ::testing::TestWithParam<SpotCase> {};

TEST_P(FreeSpotTest, FindsTheFirstFreeSpot) {
    const SpotCase& c = GetParam();
    const std::optional<LPoint> p = FindFreeSpot(c.occupied, c.visible, c.width, c.height);
    EXPECT_EQ(p ? std::to_string(p->x) + "," + std::to_string(p->y) : "none", c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, FreeSpotTest,
    ::testing::Values(
        SpotCase{"EmptyAreaTakesItsCorner", {}, {100, 100, 1000, 600}, 100, 80, "100,100"},
        SpotCase{"CornerOffGridRoundsUp", {}, {112, 13, 1000, 600}, 100, 80, "125,25"},
        // A box at the corner: the first spot on the same row keeps the gap.
        SpotCase{"RightOfABox", {{100, 100, 200, 200}}, {100, 100, 1000, 600}, 100, 80,
                 "225,100"},
        // The row is blocked across the area: the next free row below.
        SpotCase{"BelowAFullRow", {{0, 100, 1000, 200}}, {100, 100, 1000, 600}, 100, 80,
                 "100,225"},
        // The gap is kept on every side, also towards a box that only
        // nearly touches the spot.
        SpotCase{"GapKeptToANeighbour", {{210, 0, 300, 600}}, {100, 100, 1000, 600}, 100, 80,
                 "325,100"},
        SpotCase{"NothingFreeInTheArea", {{0, 0, 1000, 1000}}, {100, 100, 900, 900}, 100, 80,
                 "none"},
        SpotCase{"TooLargeForTheArea", {}, {100, 100, 300, 300}, 400, 80, "none"}),
    ByCaseName());
// clang-format on

class FreePlaceTest : public GraphicTest {
public:
    // Lays the program out as the window does, so the head's I/O boxes and
    // every connector have their places.
    void LayOut() { Build(); }
    Rect16 Footprint(Module* m) { return ModulesBounds({m}, program->m_ShowFlags, nullptr); }
    // Whether r meets another module's footprint or one of the I/O boxes.
    // `partner`: a module placed with it as one block.
    std::string Collision(Module* placed, const Module* partner = nullptr) {
        const Rect16 r = Footprint(placed);
        for (const auto& m : program->modules()) {
            if (m.get() == placed || m.get() == partner || m.get() == program->m_Head ||
                m->m_Box.width() == 0)
                continue;
            const Rect16 o = Footprint(m.get());
            if (RectsMeet(o, r.left, r.top, r.right, r.bottom)) return InstanceName(*m);
        }
        if (r.left < InputColumnRight()) return "the input column";
        for (const ModuleField* f : program->m_Head->fields()) {
            const Rect16& c = f->m_ConnRect;
            if (c.width() > 0 && RectsMeet(c, r.left, r.top, r.right, r.bottom))
                return "the I/O box of " + FieldAttribute(*f, AttributeCode::NAME);
        }
        return "";
    }
    static bool Inside(const Rect16& r, const LRect& a) {
        return r.left >= a.left && r.top >= a.top && r.right <= a.right && r.bottom <= a.bottom;
    }
};

constexpr const char* kChain =
    "HEADM adc \"t\" tag f2-out adc-null\r\nFILT f1 adc-left 440 1.0 \"\"\r\n"
    "FILT f2 f1-out 440 1.0 \"\"\r\nKNOB k 0.25\r\nTAIL tail\r\n";

TEST_F(FreePlaceTest, NewModuleAvoidsModulesAndTheIoColumns) {
    Load(kChain);
    // Every module where a new one would go: the top-left corner.
    MoveBoxTo(*M("f1"), 125, 25);
    MoveBoxTo(*M("f2"), 275, 25);
    MoveBoxTo(*M("k"), 425, 25);
    LayOut();
    // k stands where a module added at (0, 0) used to hide under the inputs.
    MoveBoxTo(*M("k"), 0, 0);
    const LRect visible{0, 0, 900, 600};
    UndoGroup root;
    SetCurrentUndoGroup(&root);
    const Rect16 covered = PlaceInFreeSpace(*program, {M("k")}, visible, true, false);
    SetCurrentUndoGroup(nullptr);
    EXPECT_EQ(Collision(M("k")), "");
    EXPECT_TRUE(Inside(Footprint(M("k")), visible)) << At("k");
    EXPECT_EQ(covered, Footprint(M("k")));
    ASSERT_EQ(root.StepCount(), 1u);
    EXPECT_EQ(root.StepAt(0)->GetName(), "MoveModule");
    root.UndoSteps(1);
    EXPECT_EQ(At("k"), "0,0");
}

TEST_F(FreePlaceTest, EachAddedModuleTakesItsOwnSpot) {
    Load(kChain);
    MoveBoxTo(*M("f1"), 125, 25);
    LayOut();
    // f2 and k were added one after the other on the same spot.
    MoveBoxTo(*M("f2"), 175, 75);
    MoveBoxTo(*M("k"), 225, 125);
    const LRect visible{0, 0, 1200, 800};
    PlaceInFreeSpace(*program, {M("f2"), M("k")}, visible, true, false);
    EXPECT_EQ(Collision(M("f2")), "");
    EXPECT_EQ(Collision(M("k")), "");
    EXPECT_TRUE(Inside(Footprint(M("k")), visible));
}

TEST_F(FreePlaceTest, PastedBlockKeepsItsArrangement) {
    Load(kChain);
    MoveBoxTo(*M("f1"), 125, 25);
    LayOut();
    // The pasted pair lies over f1, one beside the other.
    MoveBoxTo(*M("f2"), 150, 50);
    MoveBoxTo(*M("k"), 300, 75);
    const LRect visible{0, 0, 1500, 900};
    PlaceInFreeSpace(*program, {M("f2"), M("k")}, visible, true, true);
    EXPECT_EQ(M("k")->m_Box.left - M("f2")->m_Box.left, 150);
    EXPECT_EQ(M("k")->m_Box.top - M("f2")->m_Box.top, 25);
    EXPECT_EQ(Collision(M("f2"), M("k")), "");
    EXPECT_EQ(Collision(M("k"), M("f2")), "");
}

TEST_F(FreePlaceTest, FullWindowSendsTheModuleBelowEverything) {
    Load(kChain);
    MoveBoxTo(*M("f1"), 125, 25);
    LayOut();
    MoveBoxTo(*M("k"), 0, 0);
    // A window that shows only f1.
    const Rect16 f1 = Footprint(M("f1"));
    PlaceInFreeSpace(*program, {M("k")}, LRect{f1.left, f1.top, f1.right, f1.bottom}, true, false);
    EXPECT_GT(Footprint(M("k")).top, f1.bottom);
    EXPECT_EQ(Collision(M("k")), "");
}

}  // namespace
