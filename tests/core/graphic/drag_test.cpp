// Dragging in the graphic view: one drag is one "Move" command however
// many modules it moves, the picture follows only what moved, and an I/O
// box's move is a step of its own.
#include <gtest/gtest.h>

#include "core/graphic/graphic_drag.h"
#include "core/graphic/placement.h"
#include "core/program/module_field.h"
#include "core/undo/undo.h"
#include "tests/core/graphic/graphic_fixture.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

class GraphicDragTest : public GraphicTest {
protected:
    void TearDown() override {
        SetCurrentUndoGroup(nullptr);
        GraphicTest::TearDown();
    }
    std::vector<Module*> Placed() const {
        std::vector<Module*> out;
        for (Module* m : layout.Modules()) out.push_back(m);
        return out;
    }
    static std::vector<Rect16> Boxes(const std::vector<Module*>& mods) {
        std::vector<Rect16> out;
        for (const Module* m : mods) out.push_back(m->m_Box);
        return out;
    }
    // The wires between modules as points, in the layout's order (those
    // into the right column's I/O boxes wait for the release, when the
    // column takes its new place).
    std::vector<std::vector<int>> WirePoints(const GraphicLayout& l) const {
        std::vector<std::vector<int>> out;
        for (const Wire& w : l.Wires()) {
            if (w.input->owner() == program->m_Head) continue;
            std::vector<int> p;
            for (int i = 0; i < w.pointCount; ++i) {
                p.push_back(w.points[i].x);
                p.push_back(w.points[i].y);
            }
            out.push_back(p);
        }
        return out;
    }
};

TEST_F(GraphicDragTest, UndoOfAMoveOfEveryModulePutsEveryBoxBack) {
    std::string text = "HEADM adc \"Big\" t adc-null adc-null\r\n";
    for (int i = 0; i < 600; ++i) text += "KNOB k" + std::to_string(i) + " 0.5\r\n";
    text += "TAIL tail\r\n";
    Load(text);
    Build();
    const std::vector<Module*> mods = Placed();
    ASSERT_EQ(mods.size(), 600u);
    const std::vector<Rect16> before = Boxes(mods);
    UndoGroup history;
    GraphicDrag drag;
    const LPoint grab{mods[0]->m_Box.left + 5, mods[0]->m_Box.top + 5};
    drag.BeginModules(mods, grab, &history);
    for (int step = 1; step <= 10; ++step)
        drag.MoveModulesTo(LPoint{grab.x + 40 * step, grab.y + 30 * step}, &layout, {});
    drag.Finish(*program);
    const std::vector<Rect16> moved = Boxes(mods);
    EXPECT_NE(moved, before);
    // One command, named after the drag.
    ASSERT_EQ(history.StepCount(), 1u);
    EXPECT_EQ(history.GetName(), kMoveGroup);
    history.UndoSteps(1);
    EXPECT_EQ(Boxes(mods), before);
    history.RedoSteps(1);
    EXPECT_EQ(Boxes(mods), moved);
}

TEST_F(GraphicDragTest, ThePictureFollowsOnlyWhatMovedAndMatchesAFreshOne) {
    Load(
        "HEADM adc \"Edit\" tag f2-out adc-null\r\nKNOB k1 0.25\r\n"
        "FILT f1 adc-left 440 1.0 \"\"\r\nFILT f2 f1-out k1-out 1.0 \"\"\r\n"
        "MIX mix 2 f1-out 0.5 f1-out 0.7\r\nTAIL tail\r\n");
    Build();
    Module* f1 = M("f1");
    const Rect16 old = f1->m_Box;
    GraphicDrag drag;
    drag.BeginModules({f1}, LPoint{old.left, old.top}, nullptr);
    ASSERT_TRUE(drag.MoveModulesTo(LPoint{old.left + 1500, old.top + 900}, &layout, {}));
    // Found where it is now, no longer where it was.
    const Rect16 now = f1->m_Box;
    const auto at = [&](const Rect16& r) {
        const std::vector<Module*> m =
            layout.ModulesMeeting(LRect{r.left + 1, r.top + 1, r.left + 2, r.top + 2});
        return std::find(m.begin(), m.end(), f1) != m.end();
    };
    EXPECT_TRUE(at(now));
    EXPECT_FALSE(at(old));
    // Its wires (in and out) are where a whole new picture puts them.
    ASSERT_EQ(WirePoints(layout).size(), 5u);
    GraphicLayout fresh;
    fresh.Build(*program, {});
    EXPECT_EQ(WirePoints(layout), WirePoints(fresh));
    const ModuleField* in = F("f1", "in");
    const LRect r{in->m_ConnRect.left - 4, in->m_ConnRect.top, in->m_ConnRect.left,
                  in->m_ConnRect.bottom};
    bool found = false;
    for (const Wire* w : layout.WiresMeeting(r)) found = found || w->input == in;
    EXPECT_TRUE(found);
    // With no history the drag moves and records nothing.
    drag.Finish(*program);
    EXPECT_EQ(f1->m_Box.left % 25, 0);  // snapped
}

TEST_F(GraphicDragTest, AnIoBoxMoveIsOneCommandAndADragThatMovedNothingNone) {
    Load(
        "HEADM adc \"Edit\" tag f1-out adc-null\r\nFILT f1 adc-left 440 1.0 \"\"\r\nTAIL tail\r\n");
    Build();
    ASSERT_FALSE(layout.IoBoxes().empty());
    ModuleField& io = *layout.IoBoxes().front().field;
    const Rect16 before = io.m_ConnRect;
    UndoGroup history;
    GraphicDrag drag;
    drag.BeginIoBox(io, &history);
    EXPECT_TRUE(drag.MoveIoBoxTo(before.top + 200));
    drag.Finish(*program);
    EXPECT_NE(io.m_ConnRect.top, before.top);
    EXPECT_EQ(io.m_ConnRect.height(), before.height());
    ASSERT_EQ(history.StepCount(), 1u);
    EXPECT_EQ(history.GetName(), kMoveGroup);
    history.UndoSteps(1);
    EXPECT_EQ(io.m_ConnRect, before);
    // Pressed and released on a module without moving it: no command.
    drag.BeginModules({M("f1")}, LPoint{M("f1")->m_Box.left, M("f1")->m_Box.top}, &history);
    drag.Finish(*program);
    EXPECT_EQ(history.StepCount(), 0u);
    EXPECT_EQ(history.RedoCount(), 1u);  // the undone move can still be redone
}

TEST_F(GraphicDragTest, AConnectionDragTakesOnlyAFittingTargetAndIsOneCommand) {
    Load(
        "HEADM adc \"Edit\" tag f1-out adc-null\r\nKNOB k1 0.25\r\n"
        "FILT f1 adc-left 440 1.0 \"\"\r\nTAIL tail\r\n");
    Build();
    ModuleField* out = F("k1", "out");
    ModuleField* freq = F("f1", "freq");
    UndoGroup history;
    GraphicDrag drag;
    drag.BeginConnection(*out, &history);
    EXPECT_FALSE(drag.HoverConnection(out));            // its own connector
    EXPECT_FALSE(drag.HoverConnection(F("f1", "in")));  // a signal input: no target
    EXPECT_EQ(drag.Target(), nullptr);
    EXPECT_TRUE(drag.HoverConnection(freq));
    EXPECT_EQ(drag.Target(), freq);
    EXPECT_TRUE(drag.HoverConnection(nullptr));  // off it again
    EXPECT_TRUE(drag.HoverConnection(freq));
    ASSERT_TRUE(drag.FinishConnection(*program, false));
    EXPECT_EQ(freq->source(), out);
    ASSERT_EQ(history.StepCount(), 1u);
    EXPECT_EQ(history.GetName(), "Connect");
    history.UndoSteps(1);
    EXPECT_EQ(freq->source(), nullptr);
    EXPECT_EQ(freq->value(), "440");
    // Released with no target: nothing is recorded.
    drag.BeginConnection(*out, &history);
    EXPECT_FALSE(drag.FinishConnection(*program, false));
    EXPECT_EQ(history.StepCount(), 0u);
}

}  // namespace
