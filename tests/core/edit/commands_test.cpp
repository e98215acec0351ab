// The editing commands: Add Module, Delete, Find, repeated fields, the
// connection toggle, remove C_CONSTANTs, Undo and every refusal box.
#include <functional>

#include "core/edit/clipboard.h"
#include "core/edit/edit_commands.h"
#include "core/edit/external_control.h"
#include "core/edit/op_choice.h"
#include "tests/core/edit/edit_fixture.h"
#include "tests/support/box_checks.h"

namespace morvelin::testing {
namespace {

// The lambda keeps db by reference and op as a bare pointer, so both must outlive the factory; the
// tests pass string literals and the fixture's database. The operator is looked up and a new
// module built on each call, so one factory can supply several insertions.
ModuleFactory Factory(const NdrDbase& db, const char* op) {
    return [&db, op] { return CreateOperatorModule(db.FindOperator(op), db); };
}

TEST_F(EditTest, AddThreeModulesThenOneUndoRemovesThemAll) {
    Load(kEditProgram);
    EditContext x = ctx();
    d->selection.SelectModule(M("k1"), 0);
    const std::string before = Text();
    // Each new module goes after the one just added, not straight after k1, so the order is filt,
    // filt1, filt2 and not the reverse.
    ASSERT_EQ(AddModules(x, Factory(db, "FILT"), 3), 3);
    // In order after the insertion point, named uniquely from the type.
    EXPECT_EQ(Names(), "adc k1 filt filt1 filt2 f1 f2 mix tail");
    // The selection moves from k1 to the last module added, so it no longer marks the original
    // insertion point.
    ASSERT_EQ(d->selection.Count(), 1);
    EXPECT_EQ(d->selection.First(), M("filt2"));
    // Their empty signal inputs were completed with the head's null output.
    EXPECT_EQ(F("filt1", "in")->source(), d->program.m_NullField);
    EXPECT_TRUE(d->doc.IsModified());
    EXPECT_EQ(UndoMenuText(), "Undo Add Module\tCtl+Z");
    UndoLast(x);
    EXPECT_EQ(Text(), before);
    // Undoing the only recorded step also takes the document back to unmodified, because it
    // matches the loaded program again.
    EXPECT_FALSE(d->doc.IsModified());
}

TEST_F(EditTest, CtrlAOnAnEmptyProgramAddsAfterTheHead) {
    EditContext x = ctx();
    ASSERT_TRUE(d->program.LoadNew("Empty"));
    // Ctrl+A adds nothing itself here. It returns RunAddModule and leaves the caller to run
    // AddModules. With nothing selected in a program that does hold modules, it shows a box and
    // returns Done instead.
    ASSERT_EQ(CtrlA(x), CtrlAResult::RunAddModule);
    ASSERT_EQ(AddModules(x, Factory(db, "KNOB"), 1), 1);
    EXPECT_EQ(Names(), "adc knob tail");
}

TEST_F(EditTest, NothingInsertedRecordsNothing) {
    Load(kEditProgram);
    EditContext x = ctx();
    // The factory yields null for both requested modules. AddModules counts only what it inserted,
    // so the result is 0, and an Add that inserted nothing must leave no empty step in the
    // history.
    EXPECT_EQ(AddModules(
                  x, [] { return std::unique_ptr<Module>(); }, 2),
              0);
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(d->doc.IsModified());
}

TEST_F(EditTest, DeleteModuleFeedingTwoInputsAndUndo) {
    Load(kEditProgram);
    EditContext x = ctx();
    const std::string before = Text();
    d->selection.SelectModule(M("f1"), 0);
    ASSERT_TRUE(CanDeleteModule(x));
    ASSERT_EQ(DeleteSelectedModules(x), 1);
    EXPECT_EQ(MaybeM("f1"), nullptr);
    // Both mixer inputs and f2 fall back to the head's null output.
    for (const char* in : {"in1", "in2"}) {
        const ModuleField* f = FindFieldByAttribute(in, AttributeCode::NAME, *M("mix"));
        ASSERT_NE(f, nullptr) << in;
        EXPECT_EQ(f->source(), d->program.m_NullField) << in;
    }
    // The deleted module must not stay in the selection, or later commands would work on something
    // no longer in the program.
    EXPECT_EQ(d->selection.Count(), 0);
    UndoLast(x);
    EXPECT_EQ(Text(), before);
    // Undo has to restore the connections as well as the module: in2 had fallen back to the null
    // output and must be fed by f1 again.
    EXPECT_EQ(FindFieldByAttribute("in2", AttributeCode::NAME, *M("mix"))->source()->owner(),
              M("f1"));
}

TEST_F(EditTest, DeleteKeyWithAFieldSelected) {
    Load(kEditProgram);
    EditContext x = ctx();
    // A plain field of an ordinary module: nothing goes.
    d->selection.SelectField(F("f1", "gain"));
    // A selected field does not count as a selected module, so the Delete key must not take the
    // whole of f1 with it.
    EXPECT_FALSE(CanDeleteModule(x));
    DeleteKey(x);
    EXPECT_NE(M("f1"), nullptr);
    // A repeating field: one repeat goes and nothing stays selected.
    d->selection.SelectField(F("mix", "lev1"));
    ASSERT_TRUE(CanDeleteRepeatingField(x));
    DeleteKey(x);
    // The count n drops from 2 to 1. The repeat that remains answers to number 1, so lev2 is gone
    // while lev1 can still be selected below.
    EXPECT_EQ(FieldValueByName("n", AttributeCode::NAME, *M("mix")), "1");
    EXPECT_EQ(MaybeF("mix", "lev2"), nullptr);
    EXPECT_EQ(d->selection.Count(), 0);
    EXPECT_EQ(d->selection.SelectedField(), nullptr);
    // The last repeat cannot go.
    d->selection.SelectField(F("mix", "lev1"));
    // With n at 1 the command is unavailable, yet the key still reaches it, and the refusal is
    // explained with a box.
    EXPECT_FALSE(CanDeleteRepeatingField(x));
    DeleteKey(x);
    ExpectLastBox(ui, kOnlyRepeatText, "");
}

TEST_F(EditTest, AddRepeatingFieldConnectsTheNewInputs) {
    Load(kEditProgram);
    EditContext x = ctx();
    // Any field of the repeated group can be the starting point, here the second input; the new
    // repeat gets number 3.
    d->selection.SelectField(F("mix", "in2"));
    ASSERT_TRUE(CanAddRepeatingField(x));
    ModuleField* added = AddRepeatingField(x);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(d->selection.SelectedField(), added);
    // The two new inputs are completed differently: the signal input is connected to the head's
    // null output, while the level input takes the plain value 0.
    EXPECT_EQ(F("mix", "in3")->source(), d->program.m_NullField);
    EXPECT_EQ(F("mix", "lev3")->value(), "0");
    // The count's MAXIMUM is 3.
    EXPECT_FALSE(CanAddRepeatingField(x));
    EXPECT_EQ(UndoMenuText(), "Undo AddIteratedField\tCtl+Z");
    UndoLast(x);
    EXPECT_EQ(MaybeF("mix", "in3"), nullptr);
}

TEST_F(EditTest, FindAndFindNext) {
    Load(kEditProgram);
    EditContext x = ctx();
    // f1 feeds f2 and both mixer channels.
    d->selection.SelectModule(M("f1"), 0);
    std::optional<int> top = Find(x);
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(*top, 0);  // f2 is line 3: below 4, the view goes to the top
    EXPECT_EQ(d->selection.SelectedField(), F("f2", "in"));
    ASSERT_TRUE(CanFindNext(x));
    top = FindNext(x);
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(*top, 0);
    EXPECT_EQ(d->selection.SelectedField(), F("mix", "in1"));
    // The next hit is in another module: the mixer was searched already.
    EXPECT_FALSE(FindNext(x).has_value());
    // The box text is the name that was sought. Although in2 of the mixer is also fed by f1, each
    // module gives one hit at most, so the search ends here and Find Next becomes unavailable.
    ExpectLastBox(ui, "f1", kCannotFindCaption);
    EXPECT_FALSE(CanFindNext(x));
}

TEST_F(EditTest, FindScrollsFourLinesAboveALaterHit) {
    Load(
        "HEADM adc t t adc-null adc-null\r\nKNOB k 0.5\r\nFILT a adc-left 440 1 x\r\n"
        "FILT b adc-left 440 1 x\r\nFILT c adc-left 440 1 x\r\nFILT e adc-left 440 1 x\r\n"
        "FILT g adc-left k-out 1 x\r\nTAIL tail\r\n");
    EditContext x = ctx();
    d->selection.SelectModule(M("k"), 0);
    const std::optional<int> top = Find(x);
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(*top, 6 - 4);
    EXPECT_EQ(d->selection.SelectedField(), F("g", "freq"));
}

TEST_F(EditTest, ConnectionToggleInAnOrdinaryDocument) {
    Load(kEditProgram);
    EditContext x = ctx();
    // f1's output feeds other modules: refused.
    d->selection.SelectField(F("f1", "out"));
    // The menu still offers to hide the field; the refusal comes only when the command runs.
    EXPECT_EQ(HideFieldMenuText(x), kHideFieldText);
    EXPECT_FALSE(ToggleConnection(x));
    ExpectLastBox(ui, kExternalConnectionText, kSorryCaption);
    EXPECT_EQ(F("f1", "out")->m_Level, 0);
    // An input with a value of its own is one field of one module.
    ModuleField* gain = F("f1", "gain");
    d->selection.SelectField(gain);
    ASSERT_TRUE(ToggleConnection(x));
    EXPECT_EQ(gain->m_Level, 1);
    EXPECT_EQ(d->selection.Count(), 0);
    // The toggle cleared the selection, so the field has to be selected again before the menu text
    // can follow its new level.
    d->selection.SelectField(gain);
    EXPECT_EQ(HideFieldMenuText(x), kShowFieldText);
    // Show All Fields with the module selected brings it back.
    d->selection.SelectModule(M("f1"), 0);
    EXPECT_EQ(HideFieldMenuText(x), kShowAllFieldsText);
    // With a whole module selected the same command works the other way: it reveals the hidden
    // fields instead of hiding anything.
    HideField(x);
    EXPECT_EQ(gain->m_Level, 0);
    EXPECT_EQ(UndoMenuText(), "Undo Reveal All Fields\tCtl+Z");
    // With every field shown already it changes and records nothing.
    d->doc.SetModified(false);
    d->selection.SelectModule(M("f1"), 0);
    // The modified flag was cleared by hand just above, so if it is set after this call, this call
    // set it.
    HideField(x);
    EXPECT_FALSE(d->doc.IsModified());
    UndoLast(x);
    EXPECT_EQ(gain->m_Level, 1);  // the one Undo took back the earlier reveal
}

TEST_F(EditTest, RemoveConstantsFeedingThreeInputs) {
    Load(
        "HEADM adc t t f-out adc-null\r\nC_CONSTANT c 2.75\r\n"
        "FILT f adc-left c-out 1 x\r\nMIX m 2 f-out c-out f-out c-out\r\nTAIL tail\r\n");
    EditContext x = ctx();
    const std::string before = Text();
    // The result counts modules removed, not inputs changed. The value must reach the inputs
    // before the module goes, because deleting it cuts the connections that tell which inputs are
    // to receive 2.75.
    EXPECT_EQ(RemoveConstants(x), 1);
    EXPECT_EQ(MaybeM("c"), nullptr);
    for (auto [mod, field] : {std::pair{"f", "freq"}, {"m", "lev1"}, {"m", "lev2"}}) {
        const ModuleField* in = F(mod, field);
        // Both halves matter: the connection is gone and the number has taken its place, so the
        // input does not fall back to a default.
        EXPECT_EQ(in->source(), nullptr) << mod << " " << field;
        EXPECT_EQ(in->value(), "2.75") << mod << " " << field;
    }
    // The program changed, so the document says so.
    EXPECT_TRUE(d->doc.IsModified());
    // The deletion is the last step: one Undo brings the module back.
    UndoLast(x);
    ASSERT_NE(M("c"), nullptr);
    EXPECT_NE(Text(), before);  // the three values stay until undone too
}

TEST_F(EditTest, RemoveConstantsWithoutAValueGivesTheDefault) {
    Load(
        "HEADM adc t t f-out adc-null\r\nC_CONSTANT c \"\"\r\n"
        "FILT f adc-left c-out 1 x\r\nTAIL tail\r\n");
    EditContext x = ctx();
    EXPECT_EQ(RemoveConstants(x), 1);
    EXPECT_EQ(F("f", "freq")->value(), "0");
    // The filter carries the label x, so an empty pair of quotes in the text would point to a freq
    // left blank instead of set to its default.
    EXPECT_EQ(Text().find("\"\""), std::string::npos) << Text();
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(EditTest, CommentsAndSelectAll) {
    Load(kEditProgram);
    EditContext x = ctx();
    d->selection.SelectModule(M("k1"), 0);
    ASSERT_NE(AddComment(x), nullptr);
    d->selection.SelectModule(M("tail"), 0);
    ASSERT_NE(AddComment(x), nullptr);  // never after the tail
    EXPECT_EQ(Names(), "adc k1 ; f1 f2 mix ; tail");
    SelectAllModules(x);
    // Head, tail, four modules and two comments make 8, so Select All takes the head, the tail and
    // the comments too.
    EXPECT_EQ(d->selection.Count(), 8);
    EXPECT_EQ(RemoveAllComments(x), 2);
    EXPECT_EQ(Names(), "adc k1 f1 f2 mix tail");
    // All eight modules were selected before the removal. The selection ends up empty, not reduced
    // to the six that remain.
    EXPECT_EQ(d->selection.Count(), 0);
}

TEST_F(EditTest, SetProgramNameAndSampleRates) {
    Load(kEditProgram);
    EditContext x = ctx();
    const ProgramName before = GetProgramName(d->program);
    SetProgramName(x, ProgramName{"New title", "me"});
    EXPECT_EQ(GetProgramName(d->program).title, "New title");
    EXPECT_EQ(GetProgramName(d->program).author, "me");
    // The author has no field of its own to check here: it is kept as the instance name of the
    // tail module.
    EXPECT_EQ(InstanceName(*d->program.m_Tail), "me");
    EXPECT_TRUE(d->doc.IsModified());
    // One Undo takes both back.
    EXPECT_EQ(UndoMenuText(), "Undo Set title,author\tCtl+Z");
    UndoLast(x);
    EXPECT_EQ(GetProgramName(d->program).title, before.title);
    EXPECT_EQ(GetProgramName(d->program).author, before.author);
    // The database has HEADM: the sample-rate choice is offered.
    EXPECT_TRUE(CanChooseSampleRates(db));
    // This setting takes no document, so it is shared state. It is cleared at the end of the test
    // so that later tests do not inherit it.
    SetHighSampleRates(true);
    EXPECT_TRUE(HighSampleRates());
    SetHighSampleRates(false);
    EXPECT_FALSE(HighSampleRates());
    ClearSampleMode();
}

TEST_F(EditTest, UndoMenuAndTree) {
    EXPECT_EQ(UndoTreeText(), "\"\"\r\n");
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(UndoMenuText(), "Undo \tCtl+Z");
    Load(kEditProgram);
    EXPECT_FALSE(CanUndo());  // loading a program is nothing to undo
    EditContext x = ctx();
    d->selection.SelectModule(M("f2"), 0);
    DeleteSelectedModules(x);
    EXPECT_EQ(UndoTreeText().rfind("\"\"\r\n.Delete Modules\r\n..", 0), 0u) << UndoTreeText();
    // Undo follows the document's own history, whatever group is current.
    SetCurrentUndoGroup(nullptr);
    EXPECT_EQ(UndoMenuText(), "Undo Delete Modules\tCtl+Z");
    EXPECT_TRUE(CanUndo());
}

// Every refusal: the exact text and caption, and nothing changed.
TEST_F(EditTest, RefusalBoxes) {
    // One refusal: run brings the document into the state and issues the command, and text and
    // caption are what the last box must show. The lambdas capture nothing and reach the fixture
    // through their first argument.
    struct Row {
        const char* what;
        std::function<void(EditTest&, EditContext&)> run;
        const char* text;
        const char* caption;
    };
    const std::vector<Row> rows = {
        {"Ctrl+A on a plain field",
         [](EditTest& t, EditContext& x) {
             t.d->selection.SelectField(t.F("f1", "gain"));
             CtrlA(x);
         },
         kOnlyNumberedText, kAdviceCaption},
        {"Ctrl+A with nothing selected",
         [](EditTest&, EditContext& x) { EXPECT_EQ(CtrlA(x), CtrlAResult::Done); },
         kSelectModuleFirstText, kAdviceCaption},
        {"Add Repeating Field without a field",
         [](EditTest&, EditContext& x) { AddRepeatingField(x); }, kNoFieldSelectedText, ""},
        {"Add Repeating Field at the maximum",
         [](EditTest& t, EditContext& x) {
             t.d->selection.SelectField(t.F("mix", "in1"));
             // The mixer starts with 2 repeats and its maximum is 3, so this first Add must
             // succeed for the second one to be refused. It also moves the selection to the new
             // field, so in1 is selected again.
             ASSERT_NE(AddRepeatingField(x), nullptr);
             t.d->selection.SelectField(t.F("mix", "in1"));
             AddRepeatingField(x);
         },
         kNoMoreRepeatsText, ""},
        {"Add Repeating Field on a fixed group",
         [](EditTest& t, EditContext& x) {
             std::unique_ptr<Module> m = NewModule("TAPS", "taps", t.db);
             // The plain pointer is taken before AddModule receives the owning one, since the
             // module is needed afterwards to find its time1 field.
             Module* raw = m.get();
             ASSERT_TRUE(t.d->program.AddModule(m, t.M("mix"), false));
             t.d->selection.SelectField(FindFieldByAttribute("time1", AttributeCode::NAME, *raw));
             EXPECT_FALSE(CanAddRepeatingField(x));
             AddRepeatingField(x);
         },
         kNoMoreRepeatsText, ""},
        {"Add *remote* on a filter output",
         [](EditTest& t, EditContext& x) {
             t.d->selection.SelectField(t.F("f1", "out"));
             EXPECT_EQ(AddRemote(x, nullptr), nullptr);
         },
         kNotAKnobText, kAddRemoteCaption},
        {"Paste into an output",
         [](EditTest& t, EditContext& x) {
             // The number 5 would be acceptable in a value field, so the refusal can only come
             // from the target being an output.
             t.ui.clipText = "5";
             t.d->selection.SelectField(t.F("f1", "out"));
             Paste(x);
         },
         kCannotPasteFieldText, kCannotPasteCaption},
        {"Paste into a field with nothing on the clipboard",
         [](EditTest& t, EditContext& x) {
             t.d->selection.SelectField(t.F("f1", "gain"));
             // The loop has emptied the clipboard. With a field selected this gives the "no data"
             // box; the later row with an empty clipboard and no selection gets the "unknown
             // format" box.
             Paste(x);
         },
         kNoClipboardDataText, kCannotPasteCaption},
        {"Paste text that holds no module",
         [](EditTest& t, EditContext& x) {
             t.ui.clipText = "nothing like a module";
             Paste(x);
         },
         kBadClipboardText, kCannotPasteCaption},
        {"Paste with an empty clipboard", [](EditTest&, EditContext& x) { Paste(x); },
         kUnknownClipFormatText, kCannotPasteCaption},
        {"Paste a whole program into a selection",
         [](EditTest& t, EditContext& x) {
             // A text with head and tail stands for a whole program. With nothing selected it may
             // replace the current one, but with k1 selected it would have to be inserted, and a
             // second head cannot be.
             t.ui.clipText = "HEADM adc t t adc-null adc-null\r\nKNOB kk 1\r\nTAIL tail\r\n";
             t.d->selection.SelectModule(t.M("k1"), 0);
             Paste(x);
         },
         kHeadIntoProgramText, kCannotPasteCaption},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets a new document and an empty clipboard, so no row depends on what an
        // earlier one left behind. The context is built after the replacement so that it belongs
        // to this document.
        d = std::make_unique<EditDoc>(db);
        Load(kEditProgram);
        ui.clipText.clear();
        ui.clipData.clear();
        ui.clipFormat.clear();
        const std::string before = Text();
        EditContext x = ctx();
        row.run(*this, x);
        // The loop stops here if no box appeared, because the next check looks at the last box.
        ASSERT_FALSE(ui.boxes.empty());
        ExpectLastBox(ui, row.text, row.caption);
        const std::string what = row.what;
        // Two rows change the program before they are refused, so the comparison is skipped for
        // them. They are recognised by the words "maximum" and "fixed" in their description:
        // rewording those rows, or adding another that edits first, affects this test.
        if (what.find("maximum") == std::string::npos && what.find("fixed") == std::string::npos) {
            EXPECT_EQ(Text(), before);
        }
        ui.clear();
    }
}

}  // namespace
}  // namespace morvelin::testing

namespace morvelin::testing {
namespace {

// Deleting a knob that feeds 150 modules records far more steps than the
// history keeps commands; Undo gives back the whole command: the knob and
// every one of its connections, with no internal check.
TEST_F(EditTest, UndoingTheDeleteOfAKnobWith150UsersReconnectsThemAll) {
    std::string text = "HEADM adc \"Many\" t adc-null adc-null\r\nKNOB k 0.5\r\n";
    for (int i = 0; i < 150; ++i)
        text += "FILT f" + std::to_string(i) + " adc-left k-out 1.0 \"\"\r\n";
    text += "TAIL tail\r\n";
    Load(text);
    const std::string before = Text();
    EditContext x = ctx();
    d->selection.SelectModule(M("k"), 0);
    ASSERT_EQ(DeleteSelectedModules(x), 1);
    ASSERT_EQ(MaybeM("k"), nullptr);
    EXPECT_EQ(F("f149", "freq")->source(), nullptr);  // a plain value now
    UndoLast(x);
    EXPECT_TRUE(ui.boxes.empty()) << ui.last().caption << ": " << ui.last().text;
    EXPECT_EQ(Text(), before);
    const ModuleField* out = F("k", "out");
    for (int i = 0; i < 150; ++i) EXPECT_EQ(F("f" + std::to_string(i), "freq")->source(), out) << i;
    EXPECT_FALSE(d->doc.IsModified());
    EXPECT_FALSE(CanUndo());
    // Redo deletes it again, all of it; Undo once more brings it all back.
    RedoLast(x);
    EXPECT_EQ(MaybeM("k"), nullptr);
    UndoLast(x);
    EXPECT_EQ(Text(), before);
    EXPECT_TRUE(ui.boxes.empty()) << ui.last().caption << ": " << ui.last().text;
}

TEST_F(EditTest, HistoryKeepsTheLast101AndStaysModified) {
    Load(kEditProgram);
    EditContext x = ctx();
    // Each comment is a step of its own, so 150 calls go past the limit of the history.
    for (int i = 0; i < 150; ++i) ASSERT_NE(AddComment(x), nullptr);
    int undone = 0;
    while (CanUndo()) {
        UndoLast(x);
        ++undone;
    }
    EXPECT_EQ(undone, 101);
    // The recorded count never returns to 0: the document stays modified.
    EXPECT_TRUE(d->doc.IsModified());
    // The oldest steps have dropped out of the history and their comments stay in the program: 150
    // - 101 = 49.
    EXPECT_EQ(RemoveAllComments(x), 49);
}

TEST_F(EditTest, ConnectionToggleInsideASuperModuleWindow) {
    Load(kEditProgram);
    EditContext x = ctx();
    // Level 1 stands for working inside a super module. It is global, so it is put back to 0 at
    // the end of the test.
    SetGlobalVisibilityLevel(1);
    // A field normally hidden outside (level 1) becomes plainly visible; any
    // other becomes visible here but hidden outside.
    ModuleField* out = F("f1", "out");
    out->m_Level = 1;
    d->selection.SelectField(out);
    // In an ordinary document this output is refused because it feeds other modules. Here the
    // toggle is allowed and reaches every input it feeds, each judged by its own level: the output
    // goes from 1 to 0, the three inputs from 0 to 1.
    ASSERT_TRUE(ToggleConnection(x));
    EXPECT_EQ(out->m_Level, 0);
    for (const char* in : {"in1", "in2"}) EXPECT_EQ(F("mix", in)->m_Level, 1) << in;
    EXPECT_EQ(F("f2", "in")->m_Level, 1);
    // Show All Fields here shows hidden fields at this level and leaves
    // plainly visible ones visible outside too.
    ModuleField* gain = F("f1", "gain");
    ModuleField* label = F("f1", "label");
    // Level 2 lies above the current level 1, so the label is hidden even in this window. Show All
    // Fields lowers it only as far as 1, which leaves it hidden outside.
    label->m_Level = 2;
    d->selection.SelectModule(M("f1"), 0);
    HideField(x);
    EXPECT_EQ(label->m_Level, 1);
    EXPECT_EQ(gain->m_Level, 0);
    EXPECT_EQ(out->m_Level, 0);
    SetGlobalVisibilityLevel(0);
}

TEST_F(EditTest, AnEmptyDatabaseOffersNothingToAdd) {
    NdrDbase empty;
    OpChoice c(empty);
    EXPECT_TRUE(c.Groups().empty());
    // With no groups the selected index is -1, and Accept must answer null for an index that does
    // not exist.
    EXPECT_EQ(c.SelectedGroup(), -1);
    EXPECT_EQ(c.Accept(0), nullptr);
    Load(kEditProgram);
    EditContext x = ctx();
    const std::string before = Text();
    // The null operator from Accept passes through the factory and comes out as no insertion, so
    // the whole Add path copes with an empty database and leaves the program unchanged.
    EXPECT_EQ(AddModules(
                  x, [&] { return CreateOperatorModule(c.Accept(0), empty); }, 1),
              0);
    EXPECT_EQ(Text(), before);
}

}  // namespace
}  // namespace morvelin::testing
