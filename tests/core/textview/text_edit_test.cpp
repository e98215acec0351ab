#include "core/textview/text_edit.h"

#include "core/nodrel/field_text.h"
#include "tests/core/textview/view_fixture.h"
#include "tests/support/box_checks.h"

namespace morvelin::testing {
namespace {

TEST_F(ViewTest, MoveModulesAfterTheTarget) {
    Read(kViewProgram);
    selection.SetProgram(program.get());
    selection.SelectModule(M("k1"), 0);
    selection.SelectModule(M("filt"), kKeyControl);
    EXPECT_EQ(MoveModulesOnto(*program, selection, M("del"), history.get()), MoveResult::Moved);
    EXPECT_EQ(Order(), (std::vector<std::string>{"adc", "mix", "del", "k1", "filt", "tail"}));
    // Connections survive the move.
    EXPECT_EQ(FieldText(*F("mix", "in1"), kDisplayForm), "filt-out");
    ASSERT_EQ(history->StepCount(), 1u);
    EXPECT_EQ(history->StepAt(0)->GetName(), "Move Modules");
    EXPECT_TRUE(ui.boxes.empty());
    // Undo puts them back.
    history->UndoSteps(1);
    EXPECT_EQ(Order(), (std::vector<std::string>{"adc", "k1", "filt", "mix", "del", "tail"}));
}

TEST_F(ViewTest, MoveOntoItselfAndOntoTheTail) {
    Read(kViewProgram);
    selection.SetProgram(program.get());
    selection.SelectModule(M("filt"), 0);
    EXPECT_EQ(MoveModulesOnto(*program, selection, M("filt"), history.get()), MoveResult::Nothing);
    EXPECT_TRUE(ui.boxes.empty());
    selection.SelectModule(M("mix"), kKeyControl);
    EXPECT_EQ(MoveModulesOnto(*program, selection, M("mix"), history.get()), MoveResult::ToItself);
    ASSERT_EQ(ui.boxes.size(), 1u);
    ExpectLastBox(ui, "Cannot move module to itself", "");
    EXPECT_EQ(history->StepCount(), 0u);

    // Onto the tail: before it, so the program still ends with TAIL, even
    // when the module just above the tail is one of those moved.
    selection.SelectModule(M("k1"), 0);
    selection.SelectModule(M("del"), kKeyControl);
    EXPECT_EQ(MoveModulesOnto(*program, selection, M("tail"), history.get()), MoveResult::Moved);
    EXPECT_EQ(Order(), (std::vector<std::string>{"adc", "filt", "mix", "k1", "del", "tail"}));
    // Every module but the head and the tail, in selection order: nothing
    // is left between them to anchor on but the head.
    selection.SelectModule(M("mix"), 0);
    selection.SelectModule(M("k1"), kKeyControl);
    selection.SelectModule(M("del"), kKeyControl);
    selection.SelectModule(M("filt"), kKeyControl);
    EXPECT_EQ(MoveModulesOnto(*program, selection, M("tail"), history.get()), MoveResult::Moved);
    EXPECT_EQ(Order(), (std::vector<std::string>{"adc", "mix", "k1", "del", "filt", "tail"}));
    EXPECT_EQ(program->m_Head, M("adc"));
    EXPECT_EQ(program->m_Tail, M("tail"));
    history->UndoSteps(1);
    EXPECT_EQ(Order(), (std::vector<std::string>{"adc", "filt", "mix", "k1", "del", "tail"}));
    // The head and the tail themselves never move.
    selection.SelectModule(M("adc"), 0);
    selection.SelectModule(M("tail"), kKeyControl);
    EXPECT_EQ(MoveModulesOnto(*program, selection, M("mix"), history.get()), MoveResult::Nothing);
    EXPECT_EQ(Order().front(), "adc");
    EXPECT_EQ(Order().back(), "tail");
}

TEST_F(ViewTest, NumberTextsForWholeAndDecimalFields) {
    Read(kViewProgram);
    const ModuleField& real = *F("filt", "gain");  // ED_FLOAT
    const ModuleField& whole = *F("mix", "n");     // ED_INT
    struct Case {
        const ModuleField& field;
        const char* text;
        bool number;
    } cases[] = {
        {real, "1e3", true},    {real, ".5", true},    {real, "-0.25", true},
        {real, "+2", true},     {real, "inf", false},  {real, "nan", false},
        {real, "1e400", false}, {real, "+-1", false},  {real, "1.5.3", false},
        {real, "1,5", false},   {whole, "+3", true},   {whole, " -4 ", true},
        {whole, "3e0", false},  {whole, "++3", false}, {whole, "99999999999999999999", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsNumberFor(c.field, c.text), c.number) << c.text;
}

// A value read from a file gets the checks a typed one gets, as a text.
TEST_F(ViewTest, StoredValueProblems) {
    Read(kViewProgram);
    struct Case {
        const char* module;
        const char* field;
        const char* value;
        const char* problem;
    } cases[] = {
        {"mix", "n", "2", ""},
        {"mix", "n", "9", "above the maximum 8"},
        {"mix", "n", "0", "below the minimum 1"},
        {"mix", "n", "3.5", "not a number"},
        {"filt", "gain", "'x", "not a number"},
        {"filt", "gain", " 2.25 ", ""},
        {"filt", "label", "'x", ""},  // a text field holds any text
    };
    for (const Case& c : cases) {
        ModuleField* f = F(c.module, c.field);
        ASSERT_NE(f, nullptr) << c.module << "." << c.field;
        f->SetValue(c.value);
        EXPECT_EQ(StoredValueProblem(*f), c.problem)
            << c.module << "." << c.field << " " << c.value;
    }
    // A control input fed by an output holds no number of its own.
    ModuleField* freq = F("filt", "freq");
    ASSERT_NE(freq->source(), nullptr);
    EXPECT_EQ(StoredValueProblem(*freq), "");
    EXPECT_TRUE(ui.boxes.empty());
}

// A comment line is edited in place as it stands in the file; its ";" is
// the line's own, kept by writing whatever is typed.
TEST_F(ViewTest, CommentsAreEditedInPlace) {
    std::string text = kViewProgram;
    text.insert(text.find("KNOB"), "; a note\r\n");
    Read(text);
    Module* comment = program->At(1);
    ASSERT_TRUE(comment && comment->IsComment());
    ModuleField* f = comment->FieldAt(0);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(IsCommentText(*f));
    EXPECT_FALSE(IsCommentText(*F("filt", "label")));
    const std::string shown = FieldEditText(*f);
    EXPECT_EQ(shown, ";" + f->value());
    EXPECT_EQ(FieldEditText(*F("filt", "label")), "low pass");
    const std::string before = ProgramText(*program);
    struct Case {
        const char* typed;
        EditResult result;
        const char* value;
    } cases[] = {
        {"; a note", EditResult::Unchanged, nullptr},
        {";changed", EditResult::Applied, "changed"},
        {"no marker typed", EditResult::Applied, "no marker typed"},
        {";=1,2,3,4", EditResult::Applied, "=1,2,3,4"},
        {";;two", EditResult::Applied, ";two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string was = f->value();
        EXPECT_EQ(CommitFieldEdit(*program, *f, FieldEditText(*f), c.typed, history.get()),
                  c.result);
        EXPECT_EQ(f->value(), c.value ? std::string(c.value) : was);
        // Written back it is still a comment line, and reads back as one.
        const std::string written = ProgramText(*program);
        const size_t line = written.find("\r\n") + 2;
        EXPECT_EQ(written.compare(line, 2, " ;"), 0) << written;
        NdrFile again(db);
        {
            SuppressUndo quiet;
            ASSERT_GT(ReadProgramText(written, &db, false, again), 0);
        }
        ASSERT_EQ(again.Count(), program->Count());
        EXPECT_TRUE(again.At(1)->IsComment());
        EXPECT_EQ(again.At(2)->TypeName(), "KNOB");
    }
    EXPECT_TRUE(ui.boxes.empty());
    // Each change is one step of the history: undoing them all restores it.
    EXPECT_EQ(history->StepCount(), 4u);
    EXPECT_EQ(history->NewestStep()->GetName(), "ChangeText");
    history->UndoSteps(4);
    EXPECT_EQ(ProgramText(*program), before);
}

// The "Bad numeric value" box keeps the typed text and caption and says
// what the field takes below it.
TEST_F(ViewTest, BadNumberSaysWhatTheFieldTakes) {
    Read(kViewProgram);
    struct Case {
        const char* module;
        const char* field;
        const char* detail;
    } cases[] = {
        {"mix", "n", "A whole number is needed, from 1 to 8"},
        {"filt", "gain", "A number is needed"},
    };
    for (const Case& c : cases) {
        ui.clear();
        ModuleField* f = F(c.module, c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(CommitFieldEdit(*program, *f, f->value(), "x", history.get()),
                  EditResult::Refused);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.last().caption, "Bad numeric value");
        EXPECT_EQ(ui.last().text, "x");
        EXPECT_EQ(ui.last().detail, c.detail);
    }
}

TEST_F(ViewTest, CommitFieldEditChecks) {
    Read(kViewProgram);
    struct Case {
        const char* module;
        const char* field;
        const char* typed;
        EditResult result;
        const char* value;    // the field's value afterwards
        const char* caption;  // of the box shown, "" for none
        const char* text;
    } cases[] = {
        {"filt", "gain", "1.5", EditResult::Unchanged, "1.5", "", ""},
        {"filt", "gain", "abc", EditResult::Refused, "1.5", "Bad numeric value", "abc"},
        {"filt", "gain", "0x10", EditResult::Refused, "1.5", "Bad numeric value", "0x10"},
        {"filt", "gain", "", EditResult::Refused, "1.5", "Bad numeric value", ""},
        {"filt", "gain", " 2.25 ", EditResult::Applied, "2.25", "", ""},
        {"mix", "n", "3.5", EditResult::Refused, "2", "Bad numeric value", "3.5"},
        {"mix", "n", "9", EditResult::Refused, "2", "Data Entry Error", "Maximum value is: 8"},
        {"mix", "n", "0", EditResult::Refused, "2", "Data Entry Error", "Minimum value is: 1"},
        {"filt", "opstart_name", "mix", EditResult::Refused, "filt", "This name is already in use",
         "mix"},
        {"filt", "opstart_name", "lowpass", EditResult::Applied, "lowpass", "", ""},
        {"lowpass", "label", "high pass", EditResult::Applied, "high pass", "", ""},
    };
    for (const Case& c : cases) {
        ui.clear();
        ModuleField* f = F(c.module, c.field);
        ASSERT_NE(f, nullptr) << c.module << "." << c.field;
        const std::string shown = f->value();
        EXPECT_EQ(CommitFieldEdit(*program, *f, shown, c.typed, history.get()), c.result)
            << c.typed;
        EXPECT_EQ(f->value(), c.value) << c.typed;
        if (*c.caption) {
            ASSERT_FALSE(ui.boxes.empty()) << c.typed;
            EXPECT_EQ(ui.last().caption, c.caption) << c.typed;
            EXPECT_EQ(ui.last().text, c.text) << c.typed;
        } else {
            EXPECT_TRUE(ui.boxes.empty()) << c.typed;
        }
    }
    // Each applied change is one "ChangeText" step of the history; undoing
    // them restores the values.
    EXPECT_EQ(history->StepCount(), 3u);
    EXPECT_EQ(history->StepAt(0)->GetName(), "ChangeText");
    history->UndoSteps(3);
    EXPECT_EQ(F("filt", "gain")->value(), "1.5");
    EXPECT_EQ(F("filt", "label")->value(), "low pass");
}

}  // namespace
}  // namespace morvelin::testing
