// The graphic view's editing rules: the left-click selection, dragging
// modules into negative space, connecting by drag, Ctrl-drop on a repeated
// group, the Delete key at a connector, aligning.
#include <gtest/gtest.h>

#include "core/graphic/graphic_edit.h"
#include "core/graphic/placement.h"
#include "core/textview/module_selection.h"
#include "core/undo/undo.h"
#include "tests/core/graphic/graphic_fixture.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

const char* kProgram =
    "HEADM adc \"Edit\" tag f2-out adc-null\r\n"
    "KNOB k1 0.25\r\n"
    "FILT f1 adc-left 440 1.0 \"\"\r\n"
    "FILT f2 f1-out k1-out 1.0 \"\"\r\n"
    "MIX mix 2 f1-out 0.5 f1-out 0.7\r\n"
    "TAIL tail\r\n";

class GraphicEditTest : public GraphicTest {
protected:
    void SetUp() override {
        GraphicTest::SetUp();
        Load(kProgram);
        Build();
        sel.SetProgram(program.get());
        scratch.SetProgram(program.get());
    }
    ModuleSelection sel, scratch;
};

TEST_F(GraphicEditTest, PressRulesSelectKeepAndToggle) {
    // Plain click: the module alone.
    scratch.SelectModule(M("f1"), 0);
    ApplyPress(sel, scratch, 0, false);
    EXPECT_EQ(sel.Modules(), (std::vector<Module*>{M("f1")}));
    // Shift-click on another: added.
    scratch.SelectModule(M("f2"), 0);
    ApplyPress(sel, scratch, kKeyShift, false);
    EXPECT_EQ(sel.Count(), 2);
    // A plain click on a selected module keeps the whole selection.
    scratch.SelectModule(M("f1"), 0);
    ApplyPress(sel, scratch, 0, false);
    EXPECT_EQ(sel.Count(), 2);
    // Shift-click on the only hit, selected module removes it.
    ApplyPress(sel, scratch, kKeyShift, false);
    EXPECT_EQ(sel.Modules(), (std::vector<Module*>{M("f2")}));
    // A connector replaces everything with the field.
    scratch.SelectField(F("f1", "out"));
    ApplyPress(sel, scratch, kKeyControl, false);
    EXPECT_EQ(sel.SelectedField(), F("f1", "out"));
    // The instance-name label: the module, and the name pending.
    scratch.SelectField(F("k1", "opstart_name"));
    EXPECT_EQ(ApplyPress(sel, scratch, 0, false), F("k1", "opstart_name"));
    EXPECT_EQ(sel.SelectedField(), nullptr);
    EXPECT_EQ(sel.Modules(), (std::vector<Module*>{M("k1")}));
    // Ctrl with an area over selected modules keeps them and adds the rest.
    sel.SelectModule(M("f1"), kKeyControl);
    scratch.Clear();
    for (const char* name : {"k1", "f1", "f2"}) scratch.SelectModule(M(name), kKeyControl);
    ApplyPress(sel, scratch, kKeyControl, true);
    EXPECT_EQ(sel.Count(), 3);
    for (const char* name : {"k1", "f1", "f2"}) EXPECT_TRUE(sel.Contains(M(name))) << name;
}

TEST_F(GraphicEditTest, DragIntoNegativeSpaceShiftsTheProgramOntoTheGrid) {
    sel.SelectModule(M("f1"), 0);
    sel.SelectModule(M("f2"), kKeyControl);
    const int gap = M("f2")->m_Box.left - M("f1")->m_Box.left;
    DragSelectionTo(sel.Modules(), -37, 12);
    EXPECT_EQ(M("f2")->m_Box.left, -37 + gap);
    const Rect16 before = M("mix")->m_Box;
    EXPECT_TRUE(FinishModuleDrag(sel.Modules(), *program));
    EXPECT_EQ(M("f1")->m_Box.left, 0);  // -25 snapped, then moved by 25
    EXPECT_EQ(M("mix")->m_Box.left, 25 * ((before.left + 25 + 12) / 25));
    for (Module* m : program->modules())
        if (m->m_Box.width() == 100) {
            EXPECT_EQ(m->m_Box.left % 25, 0) << InstanceName(*m);
            EXPECT_EQ(m->m_Box.top % 25, 0) << InstanceName(*m);
        }
    // Inside the space nothing else moves.
    DragSelectionTo(sel.Modules(), 300, 300);
    EXPECT_FALSE(FinishModuleDrag(sel.Modules(), *program));
}

TEST_F(GraphicEditTest, ConnectingByDragWorksFromEitherEnd) {
    // Output onto input.
    EXPECT_TRUE(ConnectDropped(*F("k1", "out"), *F("f1", "freq"), *program));
    EXPECT_EQ(F("f1", "freq")->source(), F("k1", "out"));
    // Input onto output.
    EXPECT_TRUE(ConnectDropped(*F("mix", "in2"), *F("f2", "out"), *program));
    EXPECT_EQ(F("mix", "in2")->source(), F("f2", "out"));
    // Same direction, or another kind: nothing.
    EXPECT_FALSE(ConnectDropped(*F("f1", "out"), *F("f2", "out"), *program));
    EXPECT_FALSE(ConnectDropped(*F("k1", "out"), *F("f2", "in"), *program));
    EXPECT_EQ(F("f2", "in")->source(), F("f1", "out"));
}

TEST_F(GraphicEditTest, CtrlDropAddsARepetitionUntilTheMaximum) {
    ModuleField* made = AddRepetitionForDrop(*F("mix", "in2"), *program);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_RepeatIndex, 3);
    EXPECT_TRUE(ConnectDropped(*F("k1", "out"), *F("mix", "lev3"), *program));
    // The group holds at most 3.
    EXPECT_EQ(AddRepetitionForDrop(*F("mix", "in3"), *program), nullptr);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.last().text, "Cannot add any more repeating fields");
}

TEST_F(GraphicEditTest, DeleteAtAConnectorAsksOnlyForSeveral) {
    UndoGroup root;
    SetCurrentUndoGroup(&root);
    // f1's output feeds three inputs: asked once; Cancel keeps them.
    ui.answer(BoxAnswer::Cancel);
    EXPECT_FALSE(DeleteConnections(*F("f1", "out"), *program));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.last().caption, "Multiple Connections..");
    EXPECT_EQ(ui.last().text, "delete them all ?");
    EXPECT_EQ(F("f2", "in")->source(), F("f1", "out"));
    ui.answer(BoxAnswer::Ok);
    EXPECT_TRUE(DeleteConnections(*F("f1", "out"), *program));
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(F("f2", "in")->source(), program->m_NullField);
    EXPECT_EQ(F("mix", "in1")->source(), program->m_NullField);
    // k1 feeds one input: no question. A control input gets "0".
    EXPECT_TRUE(DeleteConnections(*F("k1", "out"), *program));
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(F("f2", "freq")->source(), nullptr);
    EXPECT_EQ(F("f2", "freq")->value(), "0");
    // An input without a source: nothing to do.
    EXPECT_FALSE(DeleteConnections(*F("f2", "freq"), *program));
    SetCurrentUndoGroup(nullptr);
    root.UndoSteps(int(root.StepCount()));
    EXPECT_EQ(F("f2", "in")->source(), F("f1", "out"));
    EXPECT_EQ(F("f2", "freq")->source(), F("k1", "out"));
    // Exactly two connections are several: asked.
    ASSERT_TRUE(ConnectDropped(*F("k1", "out"), *F("f1", "freq"), *program));
    ui.clear();
    ui.answer(BoxAnswer::Cancel);
    EXPECT_FALSE(DeleteConnections(*F("k1", "out"), *program));
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(F("f1", "freq")->source(), F("k1", "out"));
}

TEST_F(GraphicEditTest, DisconnectAtAConnectorIsOneCommandOfTheGivenHistory) {
    SetCurrentUndoGroup(nullptr);
    UndoGroup history;
    SetCurrentUndoGroup(nullptr);  // the history is not current: it is given
    ui.answer(BoxAnswer::Ok);
    ASSERT_TRUE(DisconnectCommand(*F("f1", "out"), *program, &history));
    EXPECT_FALSE(DisconnectCommand(*F("f1", "freq"), *program, &history));  // no source
    ASSERT_EQ(history.StepCount(), 1u);
    EXPECT_EQ(history.GetName(), "Disconnect");
    history.UndoSteps(1);
    EXPECT_EQ(F("f2", "in")->source(), F("f1", "out"));
    EXPECT_EQ(F("mix", "in1")->source(), F("f1", "out"));
}

TEST_F(GraphicEditTest, OutsideConnectedInputsSurviveDelete) {
    F("mix", "in1")->m_Flags |= kFieldOutsideConnected;
    ui.answer(BoxAnswer::Ok);
    EXPECT_TRUE(DeleteConnections(*F("f1", "out"), *program));
    EXPECT_EQ(F("mix", "in1")->source(), F("f1", "out"));
    EXPECT_EQ(F("mix", "in2")->source(), program->m_NullField);
}

TEST_F(GraphicEditTest, IoGripAndDragGrid) {
    const Rect16 src{0, 36, 58, 60}, sink{400, 0, 458, 24};
    EXPECT_TRUE(InIoGrip(src, 5));
    EXPECT_FALSE(InIoGrip(src, 40));
    EXPECT_TRUE(InIoGrip(sink, 450));
    EXPECT_FALSE(InIoGrip(sink, 405));
    EXPECT_EQ(IoDragTop(103, 24), 105 - 12);
    EXPECT_EQ(IoDragTop(102, 24), 100 - 12);
}

TEST_F(GraphicEditTest, AlignTakesTheFirstModulesEdge) {
    MoveBoxTo(*M("f2"), 500, 300);
    MoveBoxTo(*M("f1"), 100, 150);
    AlignModules({M("f2"), M("f1")}, true);
    EXPECT_EQ(At("f1"), "500,150");
    AlignModules({M("f1"), M("f2")}, false);
    EXPECT_EQ(At("f2"), "500,150");
}

TEST_F(GraphicEditTest, AlignIsOneCommandThatUndoes) {
    MoveBoxTo(*M("f1"), 100, 150);
    MoveBoxTo(*M("f2"), 500, 300);
    UndoGroup root;
    ASSERT_TRUE(AlignCommand({M("f1"), M("f2")}, true, &root));
    EXPECT_EQ(At("f2"), "100,300");
    ASSERT_EQ(root.StepCount(), 1u);
    EXPECT_EQ(root.StepAt(0)->GetName(), "Align");
    // Aligned already: nothing moves, nothing is recorded.
    EXPECT_FALSE(AlignCommand({M("f1"), M("f2")}, true, &root));
    EXPECT_EQ(root.StepCount(), 1u);
    root.UndoSteps(1);
    EXPECT_EQ(At("f2"), "500,300");
}

}  // namespace
