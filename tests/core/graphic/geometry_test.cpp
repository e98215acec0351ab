// Derived lengths, connector rectangles, labels, snapping, placing while
// painting, extents, the program's I/O boxes, wires and hit-testing.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/graphic/graphic_geometry.h"
#include "core/graphic/graphic_layout.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/textview/module_selection.h"
#include "tests/core/graphic/graphic_fixture.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

const char* kChain =
    "HEADM adc \"Chain\" tag f2-out adc-null\r\n"
    "KNOB k1 0.25\r\n"
    "FILT f1 adc-left 440 1.0 \"\"\r\n"
    "FILT f2 f1-out k1-out 1.0 \"\"\r\n"
    "MIX mix 2 f1-out 0.5 f1-out 0.7\r\n"
    "TAIL tail\r\n";

TEST(GraphicLengths, DeriveFromTheModuleSize) {
    const struct {
        const char* name;
        int value, expected;
    } rows[] = {{"grid step", kGridStep, 25},
                {"I/O box width", kIoBoxWidth, 58},
                {"I/O box height", kIoBoxHeight, 24},
                {"I/O pitch", kIoPitch, 36},
                {"small I/O box", kSmallIoSize, 24},
                {"small I/O offset", kSmallIoOffset, 17},
                {"placement step", kPlacementStep, 125},
                {"wire stub", kWireStub, 4}};
    for (const auto& r : rows) EXPECT_EQ(r.value, r.expected) << r.name;
}

TEST(GraphicLengths, ComplementTypes) {
    const int rows[][2] = {{11, 22}, {12, 23}, {13, 24}, {22, 11},
                           {23, 12}, {24, 13}, {16, -1}, {0, -1}};
    for (const auto& r : rows) EXPECT_EQ(ComplementType(r[0]), r[1]) << r[0];
}

TEST_F(GraphicTest, ConnectorRectanglesSitOnTheEdgesByRow) {
    Load(kChain);
    Module* f2 = M("f2");
    LayoutModule(kShowAll, *f2);
    SetBox(200, 100, 100, *f2);
    PlaceConnectors(*f2);
    // out: slot -1 on the right edge; in, freq: slots 1 and 2 on the left.
    EXPECT_EQ(F("f2", "out")->m_ConnRect, (Rect16{292, 117, 308, 133}));
    EXPECT_EQ(F("f2", "in")->m_ConnRect, (Rect16{192, 117, 208, 133}));
    EXPECT_EQ(F("f2", "freq")->m_ConnRect, (Rect16{192, 142, 208, 158}));
    // A field without a connector collapses to its corner; the instance
    // name takes the band under the title and the label mark.
    EXPECT_EQ(F("f2", "gain")->m_ConnRect.width(), 0);
    EXPECT_EQ(F("f2", "gain")->m_ConnRect.height(), 0);
    ModuleField* name = F("f2", "opstart_name");
    EXPECT_EQ(name->m_ConnRect, (Rect16{200, 150, 300, 170}));
    EXPECT_TRUE(name->m_ViewFlags & kLabelMark);
    EXPECT_EQ(TitleBand(f2->m_Box), (Rect16{200, 130, 300, 150}));
    // A hidden instance name gets no band: it collapses like any field
    // without a connector and loses the mark.
    name->m_Flags |= kFieldAlwaysHidden;
    PlaceConnectors(*f2);
    EXPECT_EQ(name->m_ConnRect.width(), 0);
    EXPECT_FALSE(name->m_ViewFlags & kLabelMark);
}

TEST_F(GraphicTest, SnapToGridRoundsToTheNearestStep) {
    Load(kChain);
    Module* m = M("k1");
    LayoutModule(kShowAll, *m);
    const struct {
        int x, y, ex, ey;
    } rows[] = {{37, -12, 25, 0}, {38, 13, 50, 25}, {0, 0, 0, 0}, {112, 87, 100, 75}};
    for (const auto& r : rows) {
        SetBox(r.x, r.y, 100, *m);
        const int h = m->m_Box.height();
        SnapToGrid(0, *m);
        EXPECT_EQ(m->m_Box.left, r.ex) << r.x;
        EXPECT_EQ(m->m_Box.top, r.ey) << r.y;
        EXPECT_EQ(m->m_Box.height(), h);
        EXPECT_EQ(m->m_Box.width(), 100);
    }
    // A box narrower than 4 units has no grid: only marked dirty.
    m->m_Box = Rect16{5, 5, 8, 9};
    m->m_LayoutDirty = 0;
    SnapToGrid(0, *m);
    EXPECT_EQ(m->m_Box, (Rect16{5, 5, 8, 9}));
    EXPECT_EQ(m->m_LayoutDirty, 1);
}

TEST_F(GraphicTest, UnplacedModulesLineUpAfterThePlacedOneBefore) {
    Load(kChain);
    LayoutModule(kShowAll, *M("k1"));
    SetBox(300, 100, 100, *M("k1"));
    for (const char* n : {"f1", "f2", "mix"}) M(n)->m_Box = Rect16{};
    Build();
    EXPECT_EQ(At("k1"), "300,100");
    EXPECT_EQ(At("f1"), "425,100");
    EXPECT_EQ(At("f2"), "550,100");
    EXPECT_EQ(At("mix"), "675,100");
    // The extents: the furthest box, then the right column after 24 units.
    EXPECT_EQ(layout.RightColumnX(), 775 + 24);
    EXPECT_EQ(layout.RightColumnWidth(), 58);
    EXPECT_EQ(layout.ExtentX(), 775 + 24 + 58);
}

TEST_F(GraphicTest, ARowNeverWrapsPastTheEdgeOfTheSpace) {
    Load(kChain);
    LayoutModule(kShowAll, *M("k1"));
    SetBox(32600, 100, 100, *M("k1"));
    for (const char* n : {"f1", "f2", "mix"}) M(n)->m_Box = Rect16{};
    Build();
    // No position past 32 767: the row goes on at the left, below.
    for (const char* n : {"k1", "f1", "f2", "mix"}) {
        EXPECT_GT(M(n)->m_Box.left, 0) << n;
        EXPECT_EQ(M(n)->m_Box.width(), 100) << n;
    }
    EXPECT_EQ(At("f1"), "25," + std::to_string(100 + 100 + 25));
}

TEST_F(GraphicTest, AnEmptyProgramStartsTheRightColumnAt82) {
    NdrFile empty(db);
    GraphicLayout l;
    l.Build(empty, GraphicOptions{});
    EXPECT_EQ(l.RightColumnX(), 82);
    EXPECT_EQ(l.ExtentX(), 82);
    EXPECT_TRUE(l.IoBoxes().empty());
}

TEST_F(GraphicTest, ProgramIoBoxesSwapLeftAndRightAndFollowTheColumn) {
    Load(kChain);
    Build();
    ASSERT_EQ(layout.IoBoxes().size(), 4u);
    const IoBox& left = layout.IoBoxes()[0];
    const IoBox& right = layout.IoBoxes()[1];
    EXPECT_EQ(left.label, "left >");
    EXPECT_EQ(left.rect, (Rect16{0, 36, 58, 60}));  // index 1
    EXPECT_EQ(right.rect, (Rect16{0, 0, 58, 24}));  // index 0
    const IoBox& sink = layout.IoBoxes()[2];
    EXPECT_EQ(sink.label, "> out_left");
    EXPECT_EQ(sink.rect.left, layout.RightColumnX());
    EXPECT_EQ(layout.IoBoxes()[3].rect.top, 36);
    // A moved source keeps its place across a new layout from the saved tops.
    left.field->m_ConnRect = Rect16{0, 200, 58, 224};
    Build();
    for (ModuleField* f : program->m_Head->fields()) f->m_ConnRect = Rect16{};
    Build();
    EXPECT_EQ(layout.IoBoxes()[0].rect, (Rect16{0, 200, 58, 224}));
    // The sink of the same number keeps its own place.
    EXPECT_EQ(layout.IoBoxes()[2].rect.top, 0);
}

// The user-object outputs stack under the sinks of the right column, not
// under the (here longer) column of sources.
TEST(ProgramIoBoxes, UserObjectsStackUnderTheSinks) {
    NdrDbase demo;
    ASSERT_TRUE(demo.LoadDatabase(std::string(MORVELIN_SOURCE_DIR) + "/data/demo_dbase.txt", 0));
    NdrFile p(demo);
    ASSERT_TRUE(
        ReadProgramFile(std::string(MORVELIN_SOURCE_DIR) + "/data/demo.ndr", demo, true, p));
    GraphicLayout l;
    l.Build(p, GraphicOptions{});
    std::vector<Rect16> sinks, objects;
    int sourcesBottom = 0;
    for (const IoBox& b : l.IoBoxes()) {
        if (b.field->Type() == FieldType::SIGNAL)
            sourcesBottom = std::max(sourcesBottom, int(b.rect.bottom));
        if (b.field->Type() == FieldType::ED_SIGNAL) sinks.push_back(b.rect);
        if (b.field->Type() == FieldType::ED_USEROBJ) objects.push_back(b.rect);
    }
    ASSERT_EQ(sinks.size(), 2u);
    ASSERT_EQ(objects.size(), 2u);
    ASSERT_GT(sourcesBottom, sinks.back().bottom);  // four sources, two sinks
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(objects[i].left, l.RightColumnX() + kSmallIoOffset) << i;
        EXPECT_EQ(objects[i].top, sinks.back().bottom + kSmallIoSize * int(i + 1)) << i;
    }
}

TEST_F(GraphicTest, ProgramIoBoxesIgnoreTheTextViewsRectangles) {
    Load(kChain);
    Build();
    ASSERT_EQ(layout.IoBoxes().size(), 4u);
    const std::vector<IoBox> before = layout.IoBoxes();
    // The text view keeps each field's rectangle on its line in the same
    // member: both sinks on one line, a source somewhere in the text.
    before[1].field->m_ConnRect = Rect16{40, 300, 90, 318};
    before[2].field->m_ConnRect = Rect16{100, 300, 160, 318};
    before[3].field->m_ConnRect = Rect16{170, 300, 230, 318};
    Build();
    ASSERT_EQ(layout.IoBoxes().size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(layout.IoBoxes()[i].rect, before[i].rect) << i;
    EXPECT_NE(layout.IoBoxes()[2].rect.top, layout.IoBoxes()[3].rect.top);
}

TEST(SinkLabels, CutBeforeTheFirstIn) {
    const char* rows[][2] = {{"outl", "> outl"},
                             {"input", "> input"},
                             {"left_in", "> left_"},
                             {"main in 2", "> ma"},
                             {"", "> "}};
    for (const auto& r : rows) EXPECT_EQ(SinkLabel(r[0]), r[1]) << r[0];
}

TEST_F(GraphicTest, WiresRunFromAStubToTheOutputAndMarkFanOut) {
    Load(kChain);
    Build();
    const Wire* f1ToF2 = nullptr;
    int fromF1 = 0;
    for (const Wire& w : layout.Wires()) {
        if (w.source == F("f1", "out")) ++fromF1;
        if (w.input == F("f2", "in")) f1ToF2 = &w;
        // The constant sources draw no wire.
        EXPECT_NE(w.source, program->m_NullField);
    }
    EXPECT_EQ(fromF1, 3);
    ASSERT_NE(f1ToF2, nullptr);
    const Rect16 in = F("f2", "in")->m_ConnRect, out = F("f1", "out")->m_ConnRect;
    ASSERT_EQ(f1ToF2->pointCount, 4);
    EXPECT_EQ(f1ToF2->points[0].x, in.left);
    EXPECT_EQ(f1ToF2->points[1].x, in.left - 4);
    EXPECT_EQ(f1ToF2->points[2].x, out.right + 5);
    EXPECT_EQ(f1ToF2->points[3].x, out.right - 1);
    EXPECT_TRUE(f1ToF2->disc);
    EXPECT_EQ(f1ToF2->discRect.left, out.right + 3);
    // The knob's output has one user: no disc on its wire.
    const Wire* k1ToF2 = nullptr;
    for (const Wire& w : layout.Wires())
        if (w.input == F("f2", "freq")) k1ToF2 = &w;
    ASSERT_NE(k1ToF2, nullptr);
    EXPECT_EQ(k1ToF2->pointCount, 4);
    EXPECT_FALSE(k1ToF2->disc);

    // A hidden output draws no wires, though its users show their inputs.
    F("f1", "out")->m_Flags |= kFieldAlwaysHidden;
    layout.BuildWires(*program, GraphicOptions{});
    for (const Wire& w : layout.Wires()) EXPECT_NE(w.source, F("f1", "out"));
    EXPECT_FALSE(layout.Wires().empty());
    F("f1", "out")->m_Flags &= ~kFieldAlwaysHidden;

    // Control kind hidden: the knob's output loses its connector, the wire
    // into f2's freq (itself unconnected-shown) stays only as its stub.
    GraphicOptions o;
    o.showFlags = kShowSignal | kShowUnconnected;
    o.redoLayout = true;
    Build(o);
    for (const Wire& w : layout.Wires()) EXPECT_NE(w.input, F("f2", "freq"));
}

TEST_F(GraphicTest, WireIntoAFieldWhoseSourceKindIsHiddenIsAStub) {
    Load(kChain);
    Build();
    // The source's connector vanished (no slot): only the 4-unit stub.
    ModuleField* k = F("k1", "out");
    k->m_ConnRect.right = k->m_ConnRect.left;
    layout.BuildWires(*program, GraphicOptions{});
    bool found = false;
    for (const Wire& w : layout.Wires())
        if (w.input == F("f2", "freq")) {
            found = true;
            EXPECT_EQ(w.pointCount, 2);
            EXPECT_EQ(w.points[0].x - w.points[1].x, 4);
        }
    EXPECT_TRUE(found);
}

TEST_F(GraphicTest, HitTestLetsConnectorsAndLaterModulesWin) {
    Load(kChain);
    Build();
    ModuleSelection sel;
    sel.SetProgram(program.get());
    Module* f1 = M("f1");
    const Rect16 b = f1->m_Box;
    // Inside the box: the module.
    EXPECT_TRUE(HitTestGraphic(layout, *program, sel, LPoint{b.left + 50, b.top + 10}, 0));
    EXPECT_EQ(sel.First(), f1);
    EXPECT_EQ(sel.SelectedField(), nullptr);
    // On its output circle, partly outside the box: the field.
    const Rect16 out = F("f1", "out")->m_ConnRect;
    sel.Clear();
    EXPECT_TRUE(HitTestGraphic(layout, *program, sel, LPoint{out.right - 2, out.top + 8}, 0));
    EXPECT_EQ(sel.SelectedField(), F("f1", "out"));
    // Overlapping boxes: the later module in program order wins.
    MoveBoxTo(*M("f2"), b.left + 50, b.top);
    Build();
    sel.Clear();
    HitTestGraphic(layout, *program, sel, LPoint{b.left + 75, b.top + 10}, 0);
    EXPECT_EQ(sel.First(), M("f2"));
    // Nothing there.
    sel.Clear();
    EXPECT_FALSE(HitTestGraphic(layout, *program, sel, LPoint{-500, -500}, 0));
    // An I/O box.
    const Rect16 io = layout.IoBoxes()[0].rect;
    EXPECT_TRUE(HitTestGraphic(layout, *program, sel, LPoint{io.left + 3, io.top + 3}, 0));
    EXPECT_EQ(sel.SelectedField(), layout.IoBoxes()[0].field);
}

TEST_F(GraphicTest, ShiftClickTogglesLikeCtrl) {
    Load(kChain);
    Build();
    ModuleSelection sel;
    sel.SetProgram(program.get());
    const Rect16 a = M("k1")->m_Box, b = M("mix")->m_Box;
    HitTestGraphic(layout, *program, sel, LPoint{a.left + 50, a.top + 5}, 0);
    HitTestGraphic(layout, *program, sel, LPoint{b.left + 50, b.top + 5}, kKeyShift);
    EXPECT_EQ(sel.Count(), 2);  // added, not a range
    HitTestGraphic(layout, *program, sel, LPoint{b.left + 50, b.top + 5}, kKeyShift);
    EXPECT_EQ(sel.Count(), 1);
    EXPECT_EQ(sel.First(), M("k1"));
}

TEST_F(GraphicTest, AreaSelectionTakesModulesWhollyInside) {
    Load(kChain);
    Build();
    const Rect16 a = M("f1")->m_Box, b = M("f2")->m_Box;
    const auto inside =
        ModulesInside(layout, LRect{a.left - 1, a.top - 1, b.right + 1, b.bottom + 1});
    EXPECT_EQ(inside, (std::vector<Module*>{M("f1"), M("f2")}));
    EXPECT_TRUE(ModulesInside(layout, LRect{a.left + 1, a.top, b.right, b.bottom}).size() == 1);
}

TEST_F(GraphicTest, QueriesByRectangleFindOnlyWhatIsNear) {
    // A long row: the index answers with the boxes of one window only.
    // The first filter is fed by the last one, across the whole row.
    std::string text = "HEADM adc \"Row\" tag adc-null adc-null\r\n";
    text += "FILT first last-out 440 1.0 \"\"\r\n";
    for (int i = 0; i < 200; ++i) text += "KNOB k" + std::to_string(i) + " 0.25\r\n";
    text += "FILT last adc-left 440 1.0 \"\"\r\nTAIL tail\r\n";
    Load(text);
    Build();
    ASSERT_EQ(layout.Modules().size(), 202u);
    const auto near = layout.ModulesMeeting(LRect{0, 0, 1000, 800});
    EXPECT_EQ(near.size(), 8u);  // 25, 150, ..., 900
    EXPECT_EQ(near.front(), M("first"));
    // Everything when the rectangle covers it all.
    EXPECT_EQ(layout.ModulesMeeting(LRect{-100000, -100000, 100000, 100000}).size(), 202u);

    // The long wire (over 64 cells of the index: 49 across, 2 down) meets
    // a small area in its middle, which a partial repaint or a hit-test
    // there asks about.
    MoveBoxTo(*M("last"), 25000, 700);
    Build();
    ASSERT_EQ(layout.Wires().size(), 2u);  // and adc-left into the last
    const Wire& w = layout.Wires().front();
    ASSERT_EQ(w.input, F("first", "in"));
    const int midX = int((w.bounds.left + w.bounds.right) / 2);
    const int midY = int((w.bounds.top + w.bounds.bottom) / 2);
    const auto met = layout.WiresMeeting(LRect{midX - 5, midY - 5, midX + 5, midY + 5});
    EXPECT_NE(std::find(met.begin(), met.end(), &w), met.end());
    EXPECT_TRUE(layout.WiresMeeting(LRect{midX - 5, 2000, midX + 5, 2010}).empty());
}

}  // namespace
