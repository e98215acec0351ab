// Copy, Cut and Paste: the text and the "Nodrel Module" block, a block
// that lies about its length, a program too large for the block, and the
// whole-program paste with its question.
#include "core/edit/clipboard.h"

#include "core/edit/edit_commands.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/textview/text_edit.h"
#include "tests/core/edit/edit_fixture.h"
#include "tests/support/box_checks.h"

namespace morvelin::testing {
namespace {

TEST_F(EditTest, CopyTwoModulesAndPasteTheBlockIntoAnotherProgram) {
    Load(kEditProgram);
    EditContext x = ctx();
    d->selection.SelectModule(M("f1"), 0);
    d->selection.SelectModule(M("f2"), kKeyControl);
    const std::string before = Text();
    const ModuleField* left = FindFieldByAttribute("left", AttributeCode::NAME, *d->program.m_Head);
    const size_t leftFeeds = left->dependents().size();
    const uint16_t headUses = d->program.m_Head->m_UseCount;
    ASSERT_TRUE(CanCopy(x));
    ASSERT_TRUE(Copy(x));
    // The program is exactly as it was, and nothing was recorded.
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(left->dependents().size(), leftFeeds);
    EXPECT_EQ(left->m_FanOut, leftFeeds);
    EXPECT_EQ(d->program.m_Head->m_UseCount, headUses);
    EXPECT_FALSE(CanUndo());
    std::string lines;
    WriteModuleText(*M("f1"), lines);
    lines += "\r\n";
    WriteModuleText(*M("f2"), lines);
    lines += "\r\n";
    EXPECT_EQ(ui.clipText, lines);
    EXPECT_EQ(ui.clipFormat, kClipFormat);
    ASSERT_GE(ui.clipData.size(), 2u);
    const size_t n = size_t(uint8_t(ui.clipData[0])) | size_t(uint8_t(ui.clipData[1])) << 8;
    EXPECT_EQ(n + 2, ui.clipData.size());

    // Another document: a knob between head and tail, the knob selected.
    EditDoc other(db);
    ASSERT_GT(ReadProgramText("HEADM adc t t adc-null adc-null\r\nKNOB f1 1\r\nTAIL tail\r\n", &db,
                              false, other.program),
              0);
    ResolveConnections(other.program, true);
    EditContext y = other.ctx(db);
    other.selection.SelectModule(other.program.FindModule("f1"), 0);
    ASSERT_TRUE(CanPaste(y));
    ASSERT_TRUE(Paste(y));
    ASSERT_EQ(other.program.Count(), 5u);
    Module* a = other.program.At(2);
    Module* b = other.program.At(3);
    EXPECT_EQ(a->TypeName(), "FILT");
    EXPECT_EQ(b->TypeName(), "FILT");
    EXPECT_NE(InstanceName(*a), "f1");  // made unique against the knob
    // The connection between the two copies is kept; the one to the other
    // program's knob is not, and falls back to a value.
    EXPECT_EQ(FindFieldByAttribute("in", AttributeCode::NAME, *b)->source()->owner(), a);
    EXPECT_EQ(FindFieldByAttribute("freq", AttributeCode::NAME, *b)->value(), "0");
    // The device input that fed the first copy feeds it here too.
    EXPECT_EQ(FindFieldByAttribute("in", AttributeCode::NAME, *a)->source(),
              FindFieldByAttribute("left", AttributeCode::NAME, *other.program.m_Head));
    EXPECT_EQ(other.selection.Modules(), (std::vector<Module*>{a, b}));
    EXPECT_TRUE(other.doc.IsModified());
    EXPECT_EQ(morvelin::UndoMenuText(y), "Undo Paste Module\tCtl+Z");
    UndoLast(y);
    EXPECT_EQ(other.program.Count(), 3u);
}

TEST_F(EditTest, CopyOfAnEmptyFieldLeavesTheClipboardAlone) {
    Load(kEditProgram);
    EditContext x = ctx();
    ui.clipText = "kept";
    d->selection.SelectField(F("f1", "label"));
    EXPECT_FALSE(Copy(x));
    EXPECT_EQ(ui.clipText, "kept");
    d->selection.SelectField(F("f1", "gain"));
    EXPECT_TRUE(Copy(x));
    EXPECT_EQ(ui.clipText, "1.0");
    EXPECT_TRUE(ui.clipData.empty());
}

TEST_F(EditTest, FieldPasteTakesTheFirstLineWithTheTypedChecks) {
    Load(kEditProgram);
    EditContext x = ctx();
    ModuleField* gain = F("f1", "gain");
    d->selection.SelectField(gain);
    const std::string before = Text();
    // A pasted value gets the number and range checks a typed one gets,
    // with the same boxes; a refused paste changes nothing.
    struct Refusal {
        const char* clip;
        const char* caption;
        const char* text;
    } refusals[] = {
        {"abc", "Bad numeric value", "abc"},
        {"\"'x", "Bad numeric value", "\"'x"},
        {"11", "Data Entry Error", "Maximum value is: 10"},
        {"-1", "Data Entry Error", "Minimum value is: 0"},
    };
    for (const Refusal& r : refusals) {
        ui.clear();
        ui.clipText = r.clip;
        ASSERT_TRUE(CanPaste(x));
        EXPECT_FALSE(Paste(x)) << r.clip;
        ASSERT_EQ(ui.boxes.size(), 1u) << r.clip;
        EXPECT_EQ(ui.last().caption, r.caption) << r.clip;
        EXPECT_EQ(ui.last().text, r.text) << r.clip;
        EXPECT_EQ(Text(), before) << r.clip;
    }
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(d->doc.IsModified());
    // A line break would split the module's line in the file.
    ui.clear();
    ui.clipText = "2.5\r\nKNOB k 1\r\n";
    ASSERT_TRUE(Paste(x));
    EXPECT_EQ(gain->value(), "2.5");
    EXPECT_TRUE(d->doc.IsModified());
    EXPECT_EQ(UndoMenuText(), "Undo ChangeText\tCtl+Z");
    // A quoted text (as Copy gives it) loses its quotes.
    d->selection.SelectField(F("f1", "label"));
    ui.clipText = "\"low pass\"";
    ASSERT_TRUE(Paste(x));
    EXPECT_EQ(F("f1", "label")->value(), "low pass");
    EXPECT_EQ(ProgramText(d->program).find("2.5\r\nKNOB"), std::string::npos);
    // A count of repeated fields changes only through Add Repeating Field.
    ui.clear();
    d->selection.SelectField(F("mix", "n"));
    ui.clipText = "3";
    EXPECT_FALSE(Paste(x));
    EXPECT_EQ(ui.last().text, kUseAddRepeatingText);
    EXPECT_EQ(FieldValueByName("n", AttributeCode::NAME, *M("mix")), "2");
    EXPECT_TRUE(ui.boxes.size() == 1u);
}

TEST_F(EditTest, BlocksThatLieAreRefused) {
    Load(kEditProgram);
    EditContext x = ctx();
    d->selection.SelectModule(M("k1"), 0);
    ASSERT_TRUE(Copy(x));
    const std::string good = ui.clipData;
    struct Case {
        const char* what;
        std::string block;
    };
    std::string longer = good;
    longer[0] = char(uint8_t(longer[0]) + 1);  // one byte more than there is
    std::string garbage = good;
    for (size_t i = 2; i < garbage.size(); ++i) garbage[i] = char(0xA5 ^ i);
    const std::vector<Case> cases = {
        {"one byte", good.substr(0, 1)},
        {"length past the data", longer},
        {"length 65535 on a short block", std::string("\xFF\xFF", 2) + good.substr(2)},
        {"cut short", good.substr(0, good.size() - 5)},
        {"garbage", garbage},
    };
    const std::string before = Text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.clear();
        ui.clipData = c.block;
        ui.clipFormat = kClipFormat;
        d->selection.SelectModule(M("k1"), 0);
        EXPECT_FALSE(Paste(x));
        ExpectLastBox(ui, kBadClipboardDataText, kCannotPasteCaption);
        EXPECT_EQ(Text(), before);
    }
}

TEST_F(EditTest, AProgramTooLargeForTheBlockIsNotCopied) {
    Load(kEditProgram);
    EditContext x = ctx();
    Module* after = M("mix");
    const std::string label(200, 'x');
    for (int i = 0; i < 400; ++i) {
        std::unique_ptr<Module> m = NewModule("FILT", ("big" + std::to_string(i)).c_str(), db);
        SetFieldByName("label", label, AttributeCode::NAME, *m);
        Module* raw = m.get();
        ASSERT_TRUE(d->program.AddModule(m, after, false));
        after = raw;
    }
    SelectAllModules(x);
    const std::string before = Text();
    ui.clipText = "kept";
    EXPECT_FALSE(Copy(x));
    ExpectLastBox(ui, kCopyTooLargeText, kCannotCopyCaption);
    EXPECT_EQ(ui.clipText, "kept");
    EXPECT_TRUE(ui.clipData.empty());
    EXPECT_EQ(Text(), before);  // every module lent for storing is back in place
}

TEST_F(EditTest, PastingAWholeProgramAsksThenReplacesAndClearsTheHistory) {
    Load(kEditProgram);
    EditContext x = ctx();
    d->selection.SelectModule(M("f2"), 0);
    DeleteSelectedModules(x);  // something to undo
    ASSERT_TRUE(CanUndo());
    const std::string before = Text();
    ui.clipText =
        "HEADM adc \"Pasted\" t flt-out adc-null\r\nFILT flt adc-left 300 1 x\r\nTAIL tail\r\n";
    ui.answer(BoxAnswer::No);
    EXPECT_FALSE(Paste(x));
    ExpectLastBox(ui, kPasteProgramQuestion, kPasteProgramCaption);
    EXPECT_EQ(ui.last().buttons, BoxButtons::YesNo);
    EXPECT_EQ(Text(), before);
    EXPECT_TRUE(CanUndo());

    ui.answer(BoxAnswer::Yes);
    ASSERT_TRUE(Paste(x));
    EXPECT_EQ(Names(), "adc flt tail");
    EXPECT_EQ(d->program.m_Head->TypeName(), "HEADM");
    EXPECT_EQ(d->program.Title(), "Pasted");
    EXPECT_EQ(FindFieldByAttribute("out_left", AttributeCode::NAME, *d->program.m_Head)
                  ->source()
                  ->owner(),
              M("flt"));
    // No step referring to the destroyed modules can be undone.
    EXPECT_FALSE(CanUndo());
    EXPECT_TRUE(d->doc.IsModified());
    // And undoing later changes does not claim the pasted program is saved.
    d->selection.SelectModule(M("flt"), 0);
    DeleteSelectedModules(x);
    UndoLast(x);
    EXPECT_TRUE(d->doc.IsModified());
}

TEST_F(EditTest, AWholeProgramPastedOverOneModuleAsksButOverHeadAndTailDoesNot) {
    const std::string pasted =
        "HEADM adc \"Pasted\" t flt-out adc-null\r\nFILT flt adc-left 300 1 x\r\nTAIL tail\r\n";
    // Head, one module, tail: the one module would be lost, so it asks.
    Load("HEADM adc t t k-out adc-null\r\nKNOB k 1\r\nTAIL tail\r\n");
    EditContext x = ctx();
    ui.clipText = pasted;
    ui.answer(BoxAnswer::No);
    EXPECT_FALSE(Paste(x));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.last().text, kPasteProgramQuestion);
    EXPECT_EQ(Names(), "adc k tail");
    // Only head and tail: nothing is lost, nothing is asked.
    ui.boxes.clear();
    d = std::make_unique<EditDoc>(db);
    Load("HEADM adc t t adc-null adc-null\r\nTAIL tail\r\n");
    EditContext y = ctx();
    ASSERT_TRUE(Paste(y));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(Names(), "adc flt tail");
}

TEST_F(EditTest, CopyingOnlyTheHeadAndTheTailPutsTextButNoBlock) {
    Load(kEditProgram);
    EditContext x = ctx();
    d->selection.SelectModule(d->program.m_Head, 0);
    d->selection.SelectModule(d->program.m_Tail, kKeyControl);
    ASSERT_TRUE(Copy(x));
    EXPECT_TRUE(ui.boxes.empty());
    std::string lines;
    WriteModuleText(*d->program.m_Head, lines);
    lines += "\r\n";
    WriteModuleText(*d->program.m_Tail, lines);
    lines += "\r\n";
    EXPECT_EQ(ui.clipText, lines);
    EXPECT_EQ(ui.clipFormat, "");
    EXPECT_EQ(ui.clipData, "");
}

TEST_F(EditTest, CutDeletesWhatItCopied) {
    Load(kEditProgram);
    EditContext x = ctx();
    d->selection.SelectModule(M("k1"), 0);
    ASSERT_TRUE(CanCut(x));
    ASSERT_TRUE(Cut(x));
    EXPECT_EQ(MaybeM("k1"), nullptr);
    EXPECT_EQ(ui.clipText, "KNOB \"k1\" 0.25\r\n\r\n");
    // Paste with nothing selected: after the last module before the tail.
    ASSERT_TRUE(Paste(x));
    EXPECT_EQ(Names(), "adc f1 f2 mix k1 tail");
}

TEST_F(EditTest, PlainTextPasteConnectsToThisProgram) {
    Load(kEditProgram);
    EditContext x = ctx();
    ui.clipText = "FILT nf f2-out k1-out 1 x\r\n";
    ASSERT_TRUE(Paste(x));
    EXPECT_EQ(F("nf", "in")->source(), F("f2", "out"));
    EXPECT_EQ(F("nf", "freq")->source(), F("k1", "out"));
    UndoLast(x);
    EXPECT_EQ(MaybeM("nf"), nullptr);
    EXPECT_TRUE(F("k1", "out")->dependents().size() == 1);
}

}  // namespace
}  // namespace morvelin::testing
