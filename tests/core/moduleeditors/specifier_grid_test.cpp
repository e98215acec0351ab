/*
 * Drives the grid that lists a selected module's fields and lets the user edit them, with a
 * recording host and a stub surface in place of the window. Refresh fills the rows from the
 * selection; reading a cell means making it current and then calling GetCellText, which also
 * settles what EditableField and TargetField answer. Text goes in through ApplyToSelection or the
 * Enter key and reaches the program's fields, and mouse presses open the editor, toggle visibility
 * or are passed to the host. The outcome is read from the fields, the message boxes and the
 * recorded host calls.
 */
#include "core/moduleeditors/specifier_grid.h"

#include <string>
#include <vector>

#include "core/commands/commands.h"
#include "core/supermod/smodule.h"
#include "editors_fixture.h"

namespace morvelin::testing {
namespace {

class RecordingHost : public SpecHost {
public:
    void ValueChanged(bool modified) override { changes.push_back(modified); }
    void PointAt(int action, ModuleField* field) override { pointed.push_back({action, field}); }
    void RunViewCommand(int id) override { commands.push_back(id); }
    void ShowCountButtons(bool p, bool m) override {
        plus = p;
        minus = m;
    }
    void HideDisplay() override { hidden = true; }

    std::vector<bool> changes;
    std::vector<std::pair<int, ModuleField*>> pointed;
    std::vector<int> commands;
    // Both buttons start as shown, so a test that expects them hidden passes only if the grid has
    // really called ShowCountButtons.
    bool plus = true, minus = true, hidden = false;
};

// The text member plays the editor's contents. OpenEditor overwrites it, so a test has to set its
// typed text after the press that opens the editor.
class EditorSurface : public GridSurface {
public:
    void Invalidate(const GridRect&, bool) override {}
    void OpenEditor(const GridRect&, const std::string& t) override { text = t; }
    void MoveEditor(const GridRect&) override {}
    void SetEditorVisible(bool) override {}
    std::string EditorText() const override { return text; }
    void TakeFocus() override {}
    void SetCapture(bool) override {}
    void SetSizingCursor(bool) override {}
    void SetScrollBars(bool, bool, int, int) override {}
    std::string text;
};

class SpecGridTest : public EditorsTest {
public:
    void SetUp() override {
        EditorsTest::SetUp();
        grid.Create(&surface, kSpecDialogName);
        // The window is tall so that rows well down a long list can be pressed without scrolling
        // first.
        grid.SetClientSize(700, 2000);
    }
    // Shows the module in the display.
    void Show(const std::string& module) {
        // Cleared first so that the module shown is the only one selected.
        selection.Clear();
        selection.SelectModule(M(module), 0);
        grid.Refresh(selection, program.get());
    }
    std::string Cell(int row, int column) {
        // GetCellText takes no position and answers for the current cell, so this must come first.
        // The grid is left on this cell afterwards.
        grid.SetCurrent(row, column);
        std::string text;
        int16_t state = 0;
        grid.GetCellText(text, state);
        return text;
    }
    // In the value column, 1 marks a cell that can be edited and 0 one that is drawn grey.
    int16_t State(int row, int column) {
        grid.SetCurrent(row, column);
        std::string text;
        int16_t state = 0;
        grid.GetCellText(text, state);
        return state;
    }
    // The row of a listed field by its name cell.
    int Row(const std::string& name) {
        // Row 0 is the header and is skipped. An unknown name gives -1, which callers should rule
        // out before pressing the row. The search also moves the current cell.
        for (int r = 1; r < grid.RowCount(); ++r)
            if (Cell(r, 0) == name) return r;
        return -1;
    }
    // A press in the middle of a cell.
    void Press(int row, int column, int mode = 1) {
        // Painted before the rectangle is asked for, so that the press is aimed at the layout now
        // on show.
        grid.Paint();
        const GridRect r = grid.CellRect(row, column);
        // Mode 1 is a single press and mode 3 a double click.
        grid.ButtonDown(0, (r.left + r.right) / 2, (r.top + r.bottom) / 2, mode);
    }

    RecordingHost host;
    EditorSurface surface;
    // The grid holds a pointer to the host, and being declared last it is destroyed before the
    // host and the surface.
    SpecGrid grid{&host};
};

TEST_F(SpecGridTest, ListsTheModulesFieldsUnderAHeaderRow) {
    Show("amp");
    // The header row plus the four fields of the module.
    ASSERT_EQ(grid.RowCount(), 5);
    const std::vector<std::string> header = {"type", "AMP",     "description", "min",
                                             "max",  "visible", "default"};
    for (int c = 0; c < kSpecColumnCount; ++c) EXPECT_EQ(Cell(0, c), header[size_t(c)]);
    EXPECT_EQ(Cell(1, 0), "opstart_name");
    EXPECT_EQ(Cell(1, 1), "amp");
    EXPECT_EQ(Cell(2, 0), "in");
    EXPECT_EQ(Cell(2, 1), "adc-left");
    EXPECT_EQ(Cell(2, 2), "signal input");
    EXPECT_EQ(Cell(3, 0), "gain");
    EXPECT_EQ(Cell(3, 2), "");  // its description equals its name
    EXPECT_EQ(Cell(3, 3), "-4");
    EXPECT_EQ(Cell(3, 4), "4");
    EXPECT_EQ(Cell(4, 2), "signal");  // an output's kind
    EXPECT_EQ(Cell(4, 1), "out");     // an output shows its tag
    // Hidden fields and repeat counts are not listed, and leave no blank
    // rows at the end.
    for (const char* module : {"mt", "crv", "wave", "tb"}) {
        Show(module);
        // Without a listed field the loop below would check nothing and still pass.
        ASSERT_GT(grid.RowCount(), 2) << module;
        for (int r = 1; r < grid.RowCount(); ++r) EXPECT_NE(Cell(r, 0), "") << module << " " << r;
    }
}

TEST_F(SpecGridTest, ObjDesriptionIsShownCorrectedAndInnerFieldsNameTheirModule) {
    Show("adc");
    EXPECT_EQ(Row("obj_description"), 2);
    // A SuperModule lists its inner modules' fields with their module.
    SModule* smod = Combine({"amp", "amp2"}, "pair");
    selection.Clear();
    selection.SelectModule(smod, 0);
    grid.Refresh(selection, program.get());
    EXPECT_EQ(Cell(0, 1), "PAIR");
    // Both inner modules have a gain, and the part after the slash is what tells their rows apart.
    EXPECT_GT(Row("gain/amp2"), 0);
    EXPECT_GT(Row("in/amp"), 0);
}

TEST_F(SpecGridTest, ValueEntryChecksAndBoxes) {
    struct Case {
        const char* typed;
        const char* text;  // the box, or "" for none
        const char* caption;
        const char* value;
    };
    // clang-format off
    const Case cases[] = {
        {"12x", "Invalid Number: 12x", "Data Entry Error", "1"},
        {"5", "Maximum value is: 4", "Data Entry Error", "1"},
        {"-5", "Minimum value is: -4", "Data Entry Error", "1"},
        {"0.5", "", "", "0.5"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // An accepted value would carry over into the next case, so each one starts again from 1
        // and with no boxes recorded. Show comes after the change so that the grid lists the new
        // value.
        ChangeText(*F("amp", "gain"), "1");
        ui.clear();
        Show("amp");
        // Row 3 is the gain, whose limits are -4 and 4, and column 1 holds the values.
        grid.SetSelection(3, 1, 3, 1);
        grid.ApplyToSelection(c.typed);
        if (*c.text) {
            ASSERT_EQ(ui.boxes.size(), 1u);
            EXPECT_EQ(ui.last().text, c.text);
            EXPECT_EQ(ui.last().caption, c.caption);
        } else {
            EXPECT_TRUE(ui.boxes.empty());
        }
        EXPECT_EQ(Value("amp", "gain"), c.value);
    }
}

TEST_F(SpecGridTest, AnInstanceNameInUseIsRefused) {
    Show("amp");
    grid.SetSelection(1, 1, 1, 1);
    grid.ApplyToSelection("amp2");
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The box shows just the refused name; the reason is in its caption.
    EXPECT_EQ(ui.last().text, "amp2");
    EXPECT_EQ(ui.last().caption, kModuleNameUsedCaption);
    EXPECT_EQ(InstanceName(*M("amp")), "amp");
}

TEST_F(SpecGridTest, ThreeFloatRowsDraggedAndTypedAtOnceAreOneUndoStep) {
    Show("wave");
    const int first = Row("point1");
    ASSERT_GT(first, 0);
    Press(first, 1);
    grid.Paint();
    const GridRect r = grid.CellRect(first + 2, 1);
    // Dragging two rows down with the button held selects three rows, while the editor stays open
    // on the first.
    grid.MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2, true);
    EXPECT_EQ(grid.SelLastRow(), first + 2);
    ASSERT_EQ(grid.EditorState(), 2);
    surface.text = "0.5";
    // Enter takes the editor's text and applies it to the whole selection, not just to the cell
    // being edited.
    grid.EditorKeyDown(GridKey::Enter, 13);
    EXPECT_EQ(Value("wave", "point1"), "0.5");
    EXPECT_EQ(Value("wave", "point2"), "0.5");
    EXPECT_EQ(Value("wave", "point3"), "0.5");
    EXPECT_EQ(Value("wave", "point4"), "0");
    EXPECT_EQ(host.changes.back(), true);
    // A single undo has to bring back the first and the last of the three rows. With a step for
    // each row, part of them would still hold 0.5.
    UndoLast();
    EXPECT_EQ(Value("wave", "point1"), "0");
    EXPECT_EQ(Value("wave", "point3"), "0");
}

TEST_F(SpecGridTest, ARangeOverOutputsAndConnectedInputsChangesOnlyValues) {
    Show("amp2");
    grid.SetSelection(1, 1, 4, 1);  // name, connected input, gain, output
    grid.ApplyToSelection("3");
    // The instance name and the gain take the text; the connection and
    // the output stay.
    EXPECT_EQ(InstanceName(*M("3")), "3");
    // The rename has gone through by now, so the module is found as "3" and no longer as "amp2".
    ModuleField* in = F("3", "in");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->source(), F("amp", "out"));
    EXPECT_EQ(Value("3", "gain"), "3");
}

TEST_F(SpecGridTest, EditableTargetAndCountFieldsOfTheValueColumn) {
    Show("amp2");
    EXPECT_EQ(State(3, 1), 1);  // gain: editable
    grid.SetCurrent(3, 1);
    std::string t;
    int16_t s;
    grid.GetCellText(t, s);
    // The answer belongs to the cell last read, hence the SetCurrent and GetCellText before each
    // of these checks.
    EXPECT_EQ(grid.EditableField(), F("amp2", "gain"));
    grid.SetCurrent(2, 1);
    grid.GetCellText(t, s);
    EXPECT_EQ(grid.EditableField(), nullptr);
    EXPECT_EQ(grid.TargetField(), F("amp2", "in"));  // connected: a target
    grid.SetCurrent(4, 1);
    grid.GetCellText(t, s);
    EXPECT_EQ(s, 0);  // an output's value is grey
    EXPECT_EQ(grid.CellTextColour(s), GridRgb(128, 128, 128));
    // A press on the connected input selects it in the view; a double click
    // acts there as one.
    Press(2, 1, 1);
    ASSERT_FALSE(host.pointed.empty());
    EXPECT_EQ(host.pointed.back(), std::make_pair(1, F("amp2", "in")));
    // State 2 is the open editor; a connected input has no text of its own to edit, so the press
    // must not open it.
    EXPECT_NE(grid.EditorState(), 2);
    Press(2, 1, 3);
    // The press mode reaches the host unchanged as the action, 1 for a press and 3 for a double
    // click.
    EXPECT_EQ(host.pointed.back(), std::make_pair(3, F("amp2", "in")));
}

TEST_F(SpecGridTest, VisibleColumnTogglesAnUnconnectedInputButNotAConnectedOne) {
    Show("crv");
    const int in = Row("in");
    // The input is cut from its source first, since a connected one would not toggle.
    ChangeSource(*F("crv", "in"), nullptr, "");
    ASSERT_GT(in, 0);
    // With 0 the field is hidden, which gives the presses below a known start of "no".
    RevealField(0, *F("crv", "in"));
    EXPECT_EQ(Cell(in, 5), "no");
    Press(in, 5);
    EXPECT_EQ(Cell(in, 5), "yes");
    Press(in, 5);
    EXPECT_EQ(Cell(in, 5), "no");
    // An input fed from another top-level module: grey, no toggle.
    Show("amp2");
    EXPECT_EQ(State(2, 5), 0);
    const std::string before = Cell(2, 5);
    Press(2, 5);
    EXPECT_EQ(Cell(2, 5), before);

    // An output toggles, unless it is connected outside the SuperModule
    // being edited.
    Show("crv");
    const int out = Row("out");
    ASSERT_GT(out, 0);
    const std::string shown = Cell(out, 5);
    Press(out, 5);
    EXPECT_NE(Cell(out, 5), shown);
    Press(out, 5);
    // Two presses lead back to the start, which proves that this output does toggle before the
    // flag below holds it.
    ASSERT_EQ(Cell(out, 5), shown);
    // The flag is set by hand in place of a real connection out of a SuperModule; nothing else
    // about the output changes.
    F("crv", "out")->m_Flags |= kFieldOutsideConnected;
    Press(out, 5);
    EXPECT_EQ(Cell(out, 5), shown);

    // An input wired inside the SuperModule shown toggles.
    SModule* smod = Combine({"amp", "amp2"}, "pair");
    selection.Clear();
    selection.SelectModule(smod, 0);
    grid.Refresh(selection, program.get());
    // This is the same input that stayed grey above. Its source, amp, now lies inside the
    // SuperModule shown, so the connection no longer blocks the toggle.
    const int inner = Row("in/amp2");
    ASSERT_GT(inner, 0);
    const std::string innerShown = Cell(inner, 5);
    Press(inner, 5);
    EXPECT_NE(Cell(inner, 5), innerShown);
}

TEST_F(SpecGridTest, CountButtonsFollowTheRepeatCount) {
    // Plus needs a count kept in a field of its own that can still grow, and minus needs more than
    // one repeat: npoints at 1 shows plus alone, taps at 2 shows both.
    struct Case {
        const char* module;
        const char* field;
        bool plus, minus;
    };
    // clang-format off
    const Case cases[] = {
        {"wave", "point1", false, false},   // a literal count never shows ++
        {"crv", "point1", true, false},     // npoints is 1
        {"mt", "obj1_delay", true, true},   // taps is 2
        {"amp", "gain", false, false},      // not repeated
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        Show(c.module);
        const int row = Row(c.field);
        ASSERT_GT(row, 0);
        Press(row, 1);
        EXPECT_EQ(host.plus, c.plus);
        EXPECT_EQ(host.minus, c.minus);
    }
}

TEST_F(SpecGridTest, PlusSelectsTheRowsFieldAndRunsTheViewCommand) {
    Show("mt");
    const int row = Row("obj2_level");
    Press(row, 1);
    // The grid does not change the repeats itself. It points the view at the row's field and then
    // runs the view's command, which is why both records are checked.
    grid.CountButton(true);
    EXPECT_EQ(host.commands, std::vector<int>{cmd::kAddRepeatingField});
    EXPECT_EQ(host.pointed.back().second, F("mt", "obj2_level"));
    grid.CountButton(false);
    EXPECT_EQ(host.commands.back(), cmd::kDeleteRepeatingField);
}

TEST_F(SpecGridTest, RefreshWithNothingSelectedHidesTheDisplay) {
    Show("amp");
    EXPECT_FALSE(host.hidden);
    selection.Clear();
    grid.Refresh(selection, program.get());
    EXPECT_TRUE(host.hidden);
    EXPECT_EQ(grid.ShownModule(), nullptr);
    // Only the header row is left, so no row refers to a module that is no longer shown.
    EXPECT_EQ(grid.RowCount(), 1);
}

TEST_F(SpecGridTest, SuperModuleNameMustBeFreeAndIsUndone) {
    SModule* smod = Combine({"amp", "amp2"}, "pair");
    selection.Clear();
    selection.SelectModule(smod, 0);
    grid.Refresh(selection, program.get());
    // The range covers the header, where the SuperModule's name stands, and the first field below
    // it. Rows are applied from the top, so the name's refusal is the first box; the second row
    // may add its own.
    grid.SetSelection(0, 1, 1, 1);
    grid.ApplyToSelection("AMP");  // an operator's name
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.front().caption, kSuperModuleNameUsedCaption);
    EXPECT_EQ(smod->TypeName(), "PAIR");
    ui.clear();
    // Now the header cell alone, so that the new name is the only thing changed and undone.
    grid.SetSelection(0, 1, 0, 1);
    grid.ApplyToSelection("duo");
    EXPECT_EQ(smod->TypeName(), "duo");
    // The same name again adds no step: one undo goes back to the first.
    grid.ApplyToSelection("duo");
    UndoLast();
    EXPECT_EQ(smod->TypeName(), "PAIR");
}

}  // namespace
}  // namespace morvelin::testing
