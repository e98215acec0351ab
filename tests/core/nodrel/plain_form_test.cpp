// The plain Nodrel form: reading, the failure boxes, and the exact bytes
// written.
#include "core/layout/module_layout.h"
#include "core/nodrel/field_text.h"
#include "core/nodrel/nodrel_tokenizer.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/supermod/smodule.h"
#include "tests/core/nodrel/nodrel_fixture.h"
#include "tests/support/box_checks.h"
#include "tests/support/files.h"
#include "tests/support/param_names.h"

namespace morvelin::testing {
namespace {

using PlainForm = NodrelTest;

// The first write differs from the input, because names gain quotes and the numbers and references
// stay bare. The written text is then the stable form, so it is read and written once more to show
// that a second trip changes nothing.
TEST_F(PlainForm, SmallProgramReadsAndWritesBackByteForByte) {
    ASSERT_EQ(Read(kSmallProgram), 6);
    EXPECT_TRUE(ui.boxes.empty()) << ui.last().caption << ": " << ui.last().text;
    EXPECT_EQ(program->m_Head, M(0));
    EXPECT_EQ(program->m_Tail, M(5));
    // Read resolves the connections after the text is in, so a source is the very field object it
    // refers to. These checks compare pointers, not reference texts.
    EXPECT_EQ(F("filt", "in")->source(), F("adc", "left"));
    EXPECT_EQ(F("filt", "freq")->source(), F("k1", "out"));
    EXPECT_EQ(F("filt", "label")->value(), "low pass");
    // The trailer ;=125,50,100,0 belongs to the third module: its first number is the left edge,
    // its second the top and its third the width.
    EXPECT_EQ(M(2)->m_Box.left, 125);
    EXPECT_EQ(M(2)->m_Box.top, 50);
    EXPECT_EQ(M(2)->m_Box.width(), 100);
    // Values are quoted unless numeric-looking; references are bare; the
    // hidden repeat count of the tap delay leaves two spaces.
    EXPECT_EQ(Text(),
              "HEADM \"adc\" \"My prog\" \"tag\" filt-out adc-null\r\n"
              "KNOB \"k1\" 0.25\r\n"
              "FILT \"filt\" adc-left k1-out 1.5 \"low pass\" ;=125,50,100,0\r\n"
              "MIX \"mix\" 2 filt-out 0.5 adc-right 0.7\r\n"
              "TAPS \"del\"  10 20\r\n"
              "TAIL \"tail\"\r\n");
    // Reading what was written gives the same text again.
    const std::string once = Text();
    ASSERT_EQ(Read(once), 6);
    // Reading replaces what the program held. If it added modules instead, this text would have
    // twelve lines rather than six.
    EXPECT_EQ(Text(), once);
}

// Line ends separate tokens just as blanks do, and a module is complete once it has its fields.
// The text below also has one blank after del where kSmallProgram has two, and still gives the
// same program.
TEST_F(PlainForm, TokenLayoutDoesNotMatterOnlyTheCount) {
    ASSERT_EQ(Read(kSmallProgram), 6);
    // The text is taken before the next Read, which refills the same program.
    const std::string expected = Text();
    // One module split over lines, two modules on one line.
    ASSERT_EQ(Read("HEADM adc\r\n\"My prog\"\ntag filt-out adc-null KNOB k1\n0.25\n"
                   "FILT filt adc-left k1-out 1.5 \"low pass\" ;=125,50,100,0\n"
                   "MIX mix 2 filt-out 0.5 adc-right 0.7 TAPS del 10 20 TAIL tail"),
              6);
    EXPECT_EQ(Text(), expected);
}

TEST_F(PlainForm, CommentLinesKeepTheirPlace) {
    // A comment line counts as a module of its own, hence three and not two. It sits at position 1
    // between head and tail.
    ASSERT_EQ(Read("HEADM adc t g adc-null adc-null\r\n; a comment, with words\r\nTAIL tail\r\n"),
              3);
    ASSERT_TRUE(M(1)->IsComment());
    ASSERT_EQ(M(1)->FieldCount(), 1u);
    EXPECT_EQ(M(1)->FieldAt(0)->value(), " a comment, with words");
    const std::string text = Text();
    // The writer puts a blank before the semicolon. That blank is not part of the value, so the
    // second reading gives the same text and the comment does not grow with each save.
    EXPECT_NE(text.find("\r\n ; a comment, with words\r\n"), std::string::npos) << text;
    ASSERT_EQ(Read(text), 3);
    EXPECT_EQ(M(1)->FieldAt(0)->value(), " a comment, with words");
    EXPECT_EQ(Text(), text);
}

TEST_F(PlainForm, CommentsThatLookLikeLayoutOrGroupsStayComments) {
    ASSERT_EQ(Read("HEADM adc t g adc-null adc-null\r\nKNOB k 1\r\n;x\r\n;y\r\nTAIL tail\r\n"), 5);
    // SetValue goes round the reader and so can hold what no comment line would give. Written
    // straight after the semicolon, this value would be the layout trailer of the knob before it,
    // and the next one would open a group.
    M(2)->FieldAt(0)->SetValue("=10,20,100,0");
    M(3)->FieldAt(0)->SetValue("Ss=GROUP 1 A a");
    const std::string text = Text();
    ASSERT_EQ(Read(text), 5);
    EXPECT_TRUE(M(2)->IsComment());
    EXPECT_TRUE(M(3)->IsComment());
    // The writer parts the semicolon from the value with a blank, which comes back as part of the
    // value: "=10,20,100,0" returns as " =10,20,100,0".
    EXPECT_EQ(M(2)->FieldAt(0)->value(), " =10,20,100,0");
    // The knob in front has no box, which shows that the numbers 10,20,100,0 were not taken as its
    // layout.
    EXPECT_TRUE(M(1)->m_Box.isEmpty());
    // The added blank is enough the next time, so the second write adds no further one.
    EXPECT_EQ(Text(), text);
}

TEST_F(PlainForm, CommentLinesWithABoxOrALevelKeepTheirTextExactly) {
    // A placed comment (every module gets a box from re-Position) writes no
    // trailer: it would become part of the comment when read back.
    ASSERT_EQ(Read("HEADM adc t g adc-null adc-null\r\n; note\r\nTAIL tail\r\n"), 3);
    SetBox(0, 0, kModuleSize, *M(1));
    // On another module a level of 1 would call for the field part of the trailer, so the comment
    // now has both reasons for one: a box and a level.
    M(1)->FieldAt(0)->m_Level = 1;
    const std::string text = Text();
    EXPECT_NE(text.find("\r\n ; note\r\n"), std::string::npos) << text;
    ASSERT_EQ(Read(text), 3);
    EXPECT_EQ(M(1)->FieldAt(0)->value(), " note");
}

TEST_F(PlainForm, ZeroBytesInValuesDoNotCutTheText) {
    ASSERT_EQ(Read(kSmallProgram), 6);
    // The length 4 has to be given: built from the literal alone, the string would end at the zero
    // byte and hold just "lo".
    F("filt", "label")->SetValue(std::string("lo\0w", 4));
    const std::string text = Text();
    EXPECT_EQ(text.find('\0'), std::string::npos);
    ASSERT_EQ(Read(text), 6);
    // The zero byte is written as a blank, so the value keeps its length of four and the modules
    // after it are still read.
    EXPECT_EQ(F("filt", "label")->value(), "lo w");
}

TEST_F(PlainForm, SuperModulesWithNothingToWriteLeaveNoGroupLine) {
    // Pass-through nodes are not written; a SuperModule holding only nodes
    // would give a group line with the count 0, which does not read, and
    // an outer group would count one item too many.
    ASSERT_EQ(Read("HEADM adc t g n-out adc-null\r\n"
                   ";Ss=GROUP 2 OUTER outer\r\n"
                   ";Ss=GROUP 1 NODES nodes\r\n"
                   "A_TO_A n adc-left\r\n"
                   "KNOB k 1\r\n"
                   "KNOB after 2\r\n"
                   "TAIL tail\r\n"),
              4);
    // NODES goes as a whole, so the count of OUTER falls from 2 to 1. The head's reference n-out
    // is written as adc-left, the input behind the node, since n itself is no longer there to
    // refer to.
    const std::string text = Text();
    EXPECT_EQ(text,
              "HEADM \"adc\" \"t\" \"g\" adc-left adc-null\r\n"
              ";Ss=GROUP 1 OUTER outer\r\n"
              "KNOB \"k\" 1\r\n"
              "KNOB \"after\" 2\r\n"
              "TAIL \"tail\"\r\n");
    ASSERT_EQ(Read(text), 4);
    EXPECT_EQ(static_cast<SModule*>(M(1))->InnerCount(), 1u);
    // Had the count stayed at 2, OUTER would have taken this knob as its second item when read
    // back.
    EXPECT_EQ(InstanceName(*M(2)), "after");
}

// A group whose items are only comments writes nothing, so it is not kept
// either: its instance name would otherwise catch the reference "f-out"
// that resolves to the filter once the program has been saved and read.
TEST_F(PlainForm, AGroupOfOnlyCommentsIsDroppedAndTheProgramMeansTheSameAfterASave) {
    // The group and its comment are both gone after reading: head, filter, knob and tail make the
    // four.
    ASSERT_EQ(Read("HEADM adc t g f-out adc-null\r\n"
                   ";Ss=GROUP 1 GRP f\r\n"
                   ";only a comment\r\n"
                   "FILT f adc-left 0.5 1 a\r\n"
                   "KNOB k 1\r\n"
                   "TAIL tail\r\n"),
              4);
    for (size_t i = 0; i < program->Count(); ++i) EXPECT_FALSE(M(i)->IsSuperModule()) << i;
    // Both the group and the filter are named f. With the group dropped, f-out can mean only the
    // filter's output, before a save as well as after it.
    EXPECT_EQ(F("adc", "out_left")->source(), F("f", "out"));
    const std::string text = Text();
    for (int trip = 0; trip < 2; ++trip) {
        ASSERT_EQ(Read(text), 4);
        EXPECT_EQ(F("adc", "out_left")->source(), F("f", "out"));
        EXPECT_EQ(Text(), text);
    }
    // A nested group of only comments goes too; the outer one keeps the rest.
    ASSERT_EQ(Read("HEADM adc t g adc-null adc-null\r\n"
                   ";Ss=GROUP 2 OUTER outer\r\n"
                   ";Ss=GROUP 1 INNER inner\r\n"
                   ";a comment\r\n"
                   "KNOB k 1\r\n"
                   "TAIL tail\r\n"),
              3);
    // OUTER announced two items and keeps one. The dropped inner group leaves no gap, so k is
    // found at position 0.
    ASSERT_TRUE(M(1)->IsSuperModule());
    EXPECT_EQ(static_cast<SModule*>(M(1))->InnerCount(), 1u);
    EXPECT_EQ(InstanceName(*static_cast<SModule*>(M(1))->InnerAt(0)), "k");
}

TEST_F(PlainForm, EmptyAndQuotedValues) {
    // An empty pair of quotes is a token and fills a field. If it were skipped, "two  spaces"
    // would land in the description and each later value would move up one place.
    ASSERT_EQ(Read("HEADM adc \"\" \"two  spaces\" adc-null adc-null TAIL tail"), 2);
    EXPECT_EQ(F("adc", "obj_desription")->value(), "");
    EXPECT_EQ(F("adc", "obj_tag")->value(), "two  spaces");
    EXPECT_EQ(Text(), "HEADM \"adc\" \"\" \"two  spaces\" adc-null adc-null\r\nTAIL \"tail\"\r\n");
}

TEST_F(PlainForm, TextEndingInsideAModuleDropsItAndSucceeds) {
    // Running out of text is not an error: the result is 1, the number of complete modules, where
    // a failed read gives 0. Resolving is left out so that the check for boxes concerns the reader
    // alone.
    EXPECT_EQ(Read("HEADM adc t g adc-null adc-null\r\nFILT f adc-left 3", false), 1);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(M(0)->TypeName(), "HEADM");
}

TEST_F(PlainForm, UnknownOperatorStopsWithItsBox) {
    // The result is 0 although two modules were read. Read then skips resolving, so no further box
    // can come from the connections. The line number counts from 1, and the blanks before BOGUS
    // are not shown.
    EXPECT_EQ(Read("HEADM adc t g adc-null adc-null\r\nKNOB k 1\r\n  BOGUS b 1 2\r\nTAIL tail\r\n"),
              0);
    ASSERT_TRUE(ExpectOneBox(ui, "Unknown Operator in line: 3 \"BOGUS\"", "Loading Nodrel",
                             BoxIcon::Warning));
    // The modules before it stay.
    EXPECT_EQ(program->Count(), 2u);
}

TEST_F(PlainForm, GivenNotesTheReaderReturnsTheBoxInsteadOfShowingIt) {
    ReadNotes notes;
    // This calls ReadProgramText directly because Read passes no notes. The result is still 0;
    // only the way the message is reported changes.
    EXPECT_EQ(ReadProgramText("HEADM adc t g adc-null adc-null\r\n  BOGUS b 1 2\r\n", &db, false,
                              *program, &notes),
              0);
    EXPECT_TRUE(ui.boxes.empty());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, "Unknown Operator in line: 2 \"BOGUS\"");
    // Shown, it is the box the reader shows without notes.
    ShowReadNotes(notes);
    ASSERT_TRUE(ExpectOneBox(ui, "Unknown Operator in line: 2 \"BOGUS\"", "Loading Nodrel",
                             BoxIcon::Warning));
}

TEST_F(PlainForm, QuietShowsNothingAndGivesTheSameResult) {
    // The third argument, true, is what silences the reader. As in the case with a box, the
    // modules before the unknown operator stay in the program.
    EXPECT_EQ(ReadProgramText("HEADM adc t g adc-null adc-null BOGUS", &db, true, *program), 0);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(program->Count(), 1u);
}

TEST_F(PlainForm, GroupWithoutCountIsAnUnknownError) {
    // The box for an unknown error quotes the program's path, so a known one is set first.
    program->m_Path = "C:\\X.NDR";
    // Two blanks stand where the count should be, so the next token is the name S and no number of
    // items can be read.
    EXPECT_EQ(Read("HEADM adc t g adc-null adc-null\r\n;Ss=GROUP  S s\r\nTAIL tail\r\n", false), 0);
    ASSERT_TRUE(ExpectOneBox(ui, "Unknown Error in line: 2 \"Loading Nodrel: C:\\X.NDR\"",
                             "Loading Nodrel"));
}

TEST_F(PlainForm, GroupTakesCountItemsAndItsLayout) {
    // A group counts as one module at the top level: head, group, k2 and tail make four.
    ASSERT_EQ(Read("HEADM adc t g adc-null adc-null\r\n"
                   ";Ss=GROUP 2 MyGroup grp ;=300,40,100,0\r\n"
                   "KNOB k1 0.3 ;=0,0,100,0\r\n"
                   "FILT f1 adc-left k1-out 1 x ;=150,200,100,0\r\n"
                   "KNOB k2 0.9\r\n"
                   "TAIL tail\r\n"),
              4);
    ASSERT_TRUE(M(1)->IsSuperModule());
    auto* s = static_cast<SModule*>(M(1));
    // Built as combining builds it: the name upper case, the instance name
    // lower case, inner boxes from 0,0 (these already were).
    EXPECT_EQ(s->TypeName(), "MYGROUP");
    EXPECT_EQ(InstanceName(*s), "grp");
    ASSERT_EQ(s->InnerCount(), 2u);
    EXPECT_EQ(s->m_Box.left, 300);
    // Inner places are relative to the group. The filter keeps 150 and is not moved by the group's
    // own left edge of 300.
    EXPECT_EQ(s->InnerAt(1)->m_Box.left, 150);
    // The count of 2 was used up by k1 and f1, so k2 stands beside the group, not in it.
    EXPECT_EQ(M(2)->TypeName(), "KNOB");
    // Connections into and out of the group resolve through its modules.
    EXPECT_EQ(F("f1", "freq")->source(), F("k1", "out"));
    const std::string text = Text();
    // A group is written as its own line with its trailer, followed by its items as ordinary
    // module lines. Only the count tells where the group ends.
    EXPECT_NE(
        text.find("\r\n;Ss=GROUP 2 MYGROUP grp ;=300,40,100,0\r\nKNOB \"k1\" 0.3 ;=0,0,100,0\r\n"),
        std::string::npos)
        << text;
    ASSERT_EQ(Read(text), 4);
    EXPECT_EQ(Text(), text);
}

TEST_F(PlainForm, NestedGroupsTooDeepAreRefusedNotOverflowed) {
    std::string text = "HEADM adc t g adc-null adc-null\r\n";
    // Each group line announces one item, which is the next group line, so the nesting is 5000
    // deep. A reader that calls itself for each level without a limit could run out of stack here.
    for (int i = 0; i < 5000; ++i) text += ";Ss=GROUP 1 G g\r\n";
    text += "KNOB k 1\r\nTAIL tail\r\n";
    EXPECT_EQ(Read(text, false), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    // A result of 0 from rfind with start 0 means that the text begins with this phrase. The line
    // number after it depends on the depth limit and is left open.
    EXPECT_EQ(ui.boxes[0].text.rfind("Unknown Error in line: ", 0), 0u);
}

TEST_F(PlainForm, HiddenFieldsGiveTheFieldTrailer) {
    ASSERT_EQ(Read(kSmallProgram), 6);
    Module* filt = M(2);
    filt->FieldAt(3)->m_Level = 1;
    filt->FieldAt(5)->m_Level = 1;
    std::string line;
    WriteModuleText(*filt, line);
    // The part after f= is a list of pairs, field index then level: 3,1 is field 3 at level 1 and
    // 5,1 is field 5 at level 1.
    EXPECT_EQ(line, "FILT \"filt\" adc-left k1-out 1.5 \"low pass\" ;=125,50,100,0 f= 3,1,5,1\r\n");
    filt->m_Box = Rect16{};
    line.clear();
    WriteModuleText(*filt, line);
    // Without a box the trailer still begins with ;= but has no numbers after it, so that the
    // field part has something to follow.
    EXPECT_EQ(line, "FILT \"filt\" adc-left k1-out 1.5 \"low pass\" ;= f= 3,1,5,1\r\n");
    // An always-hidden field is not listed; a raised global level shows it.
    filt->FieldAt(3)->m_Flags |= kFieldAlwaysHidden;
    SetGlobalVisibilityLevel(0);
    EXPECT_EQ(LayoutTrailer(*filt, true), " ;= f= 5,1");
    // With the global level at 1, field 5 at level 1 is no longer hidden. With no box and no
    // hidden field to list, the whole trailer goes, including its ;= mark.
    SetGlobalVisibilityLevel(1);
    EXPECT_EQ(LayoutTrailer(*filt, true), "");
    // The level is global and would carry over into later tests, so it is put back to 0.
    SetGlobalVisibilityLevel(0);
}

TEST_F(PlainForm, RepeatedOutputReferenceUsesTheIndex) {
    ASSERT_EQ(Read("HEADM adc t g adc-null adc-null TAPS del 1 2 KNOB k del-tap2 TAIL tail"), 4);
    // The 2 belongs to the reference: it selects the field tap2 of del, and writing the source
    // gives back del-tap2 with the number.
    EXPECT_EQ(F("k", "value")->source(), F("del", "tap2"));
    EXPECT_EQ(SourceReference(*F("k", "value"), false, true), "del-tap2");
}

TEST_F(PlainForm, UnresolvedReferencesAreReportedAndKept) {
    // A reference that cannot be resolved does not fail the read: all three modules are there, and
    // the loss shows only in the box and in the field's flag.
    ASSERT_EQ(Read("HEADM adc t g adc-null adc-null FILT f nowhere-out 0.5 1 x TAIL tail"), 3);
    ASSERT_TRUE(ExpectOneBox(ui, "Cannot find signal: nowhere-out", "Loading Nodrel"));
    EXPECT_EQ(F("f", "in")->value(), "nowhere-out");
    EXPECT_TRUE(F("f", "in")->m_Flags & kFieldUnresolved);
    // With no source behind it the reference is an ordinary text value, so it is written in quotes
    // where a resolved one would be bare. The name survives a save this way.
    EXPECT_NE(Text().find("FILT \"f\" \"nowhere-out\" 0.5"), std::string::npos);
}

// One row of the table: the value a field holds and the text that must stand for it in the file.
struct QuoteCase {
    std::string in, out;
};
// GoogleTest finds this by argument lookup and uses it in failure messages. The brackets make an
// empty value visible as [].
void PrintTo(const QuoteCase& c, std::ostream* os) { *os << "[" << c.in << "]"; }
class Quoting : public ::testing::TestWithParam<QuoteCase> {};
TEST_P(Quoting, FileForm) { EXPECT_EQ(QuoteFieldText(GetParam().in), GetParam().out); }
// Quotes already at either end serve as the delimiters, and any between them become apostrophes.
// So three quotes keep the outer two and turn the middle one into an apostrophe, while a\" only
// lacks its opening quote.
INSTANTIATE_TEST_SUITE_P(Table, Quoting,
                         ::testing::Values(QuoteCase{"", "\"\""}, QuoteCase{"12.5", "12.5"},
                                           QuoteCase{"-3", "-3"}, QuoteCase{"a b", "\"a b\""},
                                           QuoteCase{"\"q\"", "\"q\""}, QuoteCase{"x", "\"x\""},
                                           QuoteCase{"\"open", "\"open\""},
                                           QuoteCase{"say \"hi\" now", "\"say 'hi' now\""},
                                           QuoteCase{"\"", "\"'\""},
                                           // Short texts around an inner quote: only
                                           // a first or last quote may stay as it is.
                                           QuoteCase{"a\"b", "\"a'b\""},
                                           QuoteCase{"\"\"\"", "\"'\""}, QuoteCase{"a\"", "\"a\""},
                                           QuoteCase{"\"a", "\"a\""}, QuoteCase{"\"\"", "\"\""}),
                         [](const ::testing::TestParamInfo<QuoteCase>& info) {
                             // GoogleTest needs test names that are unique and made of plain
                             // characters. The index keeps apart values that differ only in their
                             // quotes, such as the two with a single letter a.
                             return std::to_string(info.index) + "_" + NamePart(info.param.in);
                         });

TEST_F(PlainForm, ShortValuesWithAnInnerQuoteKeepTheLineInStep) {
    ASSERT_EQ(Read(kSmallProgram), 6);
    // Written unchanged, the inner quote would end the token after a and leave b as a token too
    // many, and the modules after the filter would be read from the wrong place.
    F("filt", "label")->SetValue("a\"b");
    ASSERT_EQ(Read(Text()), 6);
    EXPECT_EQ(F("filt", "label")->value(), "a'b");
    EXPECT_EQ(F("filt", "freq")->source(), F("k1", "out"));
    // The mixer follows the filter in the text, so its second input shows that the reader was
    // still in step after the label.
    EXPECT_EQ(F("mix", "in2")->source(), F("adc", "right"));
}

TEST_F(PlainForm, ValuesThatWouldBreakTheLineAreMadeSafe) {
    ASSERT_EQ(Read(kSmallProgram), 6);
    F("filt", "label")->SetValue("a \"b\" c");
    // A token that begins with a semicolon would start a comment or a trailer, so the writer puts
    // a blank in front, and the value comes back as " ;tag".
    F("adc", "obj_tag")->SetValue(";tag");
    // A semicolon inside a name does no harm and stays. The filter's reference is made from its
    // source when written, so it follows the new name and becomes k;1-out.
    SetInstanceName(*M(1), "k;1");
    const std::string text = Text();
    ASSERT_EQ(Read(text), 6);
    EXPECT_EQ(F("filt", "label")->value(), "a 'b' c");
    EXPECT_EQ(F("adc", "obj_tag")->value(), " ;tag");
    EXPECT_EQ(F("filt", "freq")->source(), F("k;1", "out"));
    EXPECT_EQ(Text(), text);
}

TEST_F(PlainForm, PassThroughNodesAreFollowedAndNotWritten) {
    // The reader keeps the nodes as modules, hence six. They are left out only when the program is
    // written.
    ASSERT_EQ(Read("HEADM adc t g adc-null adc-null\r\n"
                   "A_TO_A n1 adc-left\r\n"
                   "A_TO_A n2 adc-null\r\n"
                   "C_TO_C c1 0.7\r\n"
                   "FILT f n1-out c1-out 1 x\r\n"
                   "TAIL tail\r\n"),
              6);
    ModuleField* in = F("f", "in");
    // The last argument decides whether nodes are followed: true goes through n1 to adc-left,
    // false names the direct source n1-out.
    EXPECT_EQ(SourceReference(*in, false, true), "adc-left");
    EXPECT_EQ(SourceReference(*in, false, false), "n1-out");
    // A control node fed by a constant has no source to refer to, so the field takes over the
    // constant itself, 0.7.
    EXPECT_EQ(FieldText(*F("f", "freq"), kFileForm), "0.7");
    // A node whose input is not connected gives "null-source".
    ChangeSource(*F("n1", "in"), nullptr, nullptr);
    EXPECT_EQ(SourceReference(*in, false, true), "null-source");
    const std::string text = Text();
    EXPECT_EQ(text.find("A_TO_A"), std::string::npos);
    EXPECT_EQ(text.find("C_TO_C"), std::string::npos);
    EXPECT_NE(text.find("FILT \"f\" null-source 0.7 1 \"x\""), std::string::npos) << text;
}

// An input with neither source nor value (a SuperModule's connector whose
// outside source stayed behind) is unconnected: written as "", with no
// internal check, and read back as an unconnected input of its kind.
TEST_F(PlainForm, AnInputWithNeitherSourceNorValueWritesAndReadsBack) {
    ASSERT_EQ(Read("HEADM adc t g adc-null adc-null\r\nKNOB k1 1\r\nFILT f adc-left k1-out 1 x\r\n"
                   "TAIL tail\r\n"),
              4);
    ChangeSource(*F("f", "in"), nullptr, nullptr);
    ChangeSource(*F("f", "freq"), nullptr, nullptr);
    const std::string text = Text();
    // The two empty values hold the places of in and freq. Without them the 1 that follows would
    // be read as the filter's input.
    EXPECT_NE(text.find("FILT \"f\" \"\" \"\" 1"), std::string::npos) << text;
    EXPECT_EQ(InternalChecks(ui), std::vector<std::string>{});
    WriteFile(Path("p.ndr"), text);
    // A second program reads the file, so what comes back owes nothing to the state of the first
    // one.
    NdrFile back(db);
    ASSERT_TRUE(ReadProgramFile(Path("p.ndr"), db, true, back));
    // The reader counts the empty inputs it met. Each then gets the unconnected form of its kind:
    // adc-null for the signal input and 440 for the control freq.
    EXPECT_EQ(back.m_EmptyInputsRead, 2);
    EXPECT_NE(ProgramText(back).find("FILT \"f\" adc-null 440 1"), std::string::npos);
}

TEST_F(PlainForm, NodeLoopsEndInsteadOfSpinning) {
    // n1 takes its input from n2 and n2 from n1, so following the nodes from f meets no real
    // source. The first reference points forward, which works because connections are resolved
    // after all modules are read.
    ASSERT_EQ(Read("HEADM adc t g adc-null adc-null A_TO_A n1 n2-out A_TO_A n2 n1-out "
                   "FILT f n1-out 1 1 x TAIL tail"),
              5);
    // A loop ends in the same text as a node with no input, null-source, so the filter can still
    // be written.
    EXPECT_EQ(SourceReference(*F("f", "in"), false, true), "null-source");
}

TEST_F(PlainForm, GroupLinesBuildTheSuperModuleAsCombiningDoes) {
    // Name upper case, instance name lower case (the name's when the line
    // has none), inner boxes moved so that their smallest left and top
    // are 0; a module without a place keeps none.
    ASSERT_EQ(Read("HEADM adc t g adc-null adc-null\r\n"
                   ";Ss=GROUP 3 MySup Inner\r\n"
                   "KNOB a 1 ;=210,120,100,0\r\n"
                   "KNOB b 2 ;=360,170,100,0\r\n"
                   "KNOB c 3\r\n"
                   ";Ss=GROUP 1 Other\r\n"
                   "KNOB d 4\r\n"
                   "TAIL tail\r\n"),
              4);
    auto* s = static_cast<SModule*>(M(1));
    EXPECT_EQ(s->TypeName(), "MYSUP");
    EXPECT_EQ(InstanceName(*s), "inner");
    // The smallest left is 210 and the smallest top 120. Taking these off moves a from 210,120 to
    // 0,0 and b from 360,170 to 150,50.
    EXPECT_EQ(s->InnerAt(0)->m_Box.left, 0);
    EXPECT_EQ(s->InnerAt(0)->m_Box.top, 0);
    EXPECT_EQ(s->InnerAt(1)->m_Box.left, 150);
    EXPECT_EQ(s->InnerAt(1)->m_Box.top, 50);
    // The unplaced knob c must stay out of the search for the smallest edges: taken as 0,0 it
    // would make both of them 0, and a and b would not move.
    EXPECT_EQ(s->InnerAt(2)->m_Box.width(), 0);
    EXPECT_EQ(InstanceName(*M(2)), "other");
    EXPECT_EQ(M(2)->TypeName(), "OTHER");
    // Written and read again, nothing moves any more.
    const std::string once = Text();
    ASSERT_EQ(Read(once), 4);
    // The smallest edges are 0 by now, so the second reading takes nothing off.
    EXPECT_EQ(Text(), once);
}

TEST_F(PlainForm, GroupNamesWithBlanksAreQuotedSoTheyReadBack) {
    ASSERT_EQ(Read("HEADM adc t g adc-null adc-null ;Ss=GROUP 1 G g\r\nKNOB k 1\r\nTAIL tail"), 3);
    // The pointer is good until the next Read, which replaces the program's modules, so the group
    // is fetched through M(1) again after each reading.
    auto* s = static_cast<SModule*>(M(1));
    s->SetName("My Group");
    SetInstanceName(*s, "the, group");
    const std::string text = Text();
    // The name is written as it was set, in mixed case. The change to upper case happens when the
    // group line is read.
    EXPECT_NE(text.find(";Ss=GROUP 1 \"My Group\" \"the, group\"\r\n"), std::string::npos) << text;
    ASSERT_EQ(Read(text), 3);
    EXPECT_EQ(M(1)->TypeName(), "MY GROUP");
    EXPECT_EQ(InstanceName(*M(1)), "the, group");
    // A comma alone separates items, so a name holding one is quoted too.
    static_cast<SModule*>(M(1))->SetName("Mix,Bus");
    SetInstanceName(*M(1), "k,2");
    EXPECT_NE(Text().find(";Ss=GROUP 1 \"Mix,Bus\" \"k,2\"\r\n"), std::string::npos) << Text();
    ASSERT_EQ(Read(Text()), 3);
    EXPECT_EQ(M(1)->TypeName(), "MIX,BUS");
    EXPECT_EQ(InstanceName(*M(1)), "k,2");
    // The group line ends at the first line end: one in a name is a blank.
    static_cast<SModule*>(M(1))->SetName("two\r\nlines");
    ASSERT_EQ(Read(Text()), 3);
    // Carriage return and line feed each become a blank of their own, hence two blanks between the
    // words.
    EXPECT_EQ(M(1)->TypeName(), "TWO  LINES");
    EXPECT_EQ(static_cast<SModule*>(M(1))->InnerCount(), 1u);
}

// ---- files ----

TEST_F(PlainForm, FileFormIsChosenByTheFirstTenBytes) {
    const std::string plain = Path("p.ndr");
    WriteFile(plain, kSmallProgram);
    // The path is opened as given but kept in m_Path in upper case, as the check below shows.
    ASSERT_TRUE(ReadProgramFile(plain, db, false, *program));
    EXPECT_EQ(program->Count(), 6u);
    EXPECT_EQ(program->m_Path, ToUpperAscii(plain));

    const std::string bad = Path("bad.ndr");
    // The byte FF is the fifth, within the ten that decide the form, and makes the file neither
    // plain nor extended. The M after it is no hexadecimal digit, so the escape ends where it
    // should.
    WriteFile(bad, std::string("HEAD\xFFM adc") + "\r\n");
    EXPECT_FALSE(ReadProgramFile(bad, db, false, *program));
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes[0].text, bad);
    EXPECT_EQ(ui.boxes[0].caption, "Problem loading file");
    EXPECT_EQ(ui.boxes[0].icon, BoxIcon::Warning);

    ui.clear();
    // A file that is not there fails without a box even though quiet is false. The caller learns
    // of it only from the result.
    EXPECT_FALSE(ReadProgramFile(Path("missing.ndr"), db, false, *program));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(PlainForm, MissingTailIsAppended) {
    const std::string p = Path("notail.ndr");
    WriteFile(p, "HEADM adc t g adc-null adc-null KNOB k 1");
    ASSERT_TRUE(ReadProgramFile(p, db, false, *program));
    // Head and knob come from the file and the third module is the added tail. It is set as m_Tail
    // as well, just like one that was read.
    ASSERT_EQ(program->Count(), 3u);
    EXPECT_EQ(program->m_Tail, M(2));
    EXPECT_EQ(InstanceName(*M(2)), "tail");
}

TEST_F(PlainForm, SavingPlainShowsTheSuppressibleBox) {
    ASSERT_EQ(Read(kSmallProgram), 6);
    const std::string p = Path("out.ndr");
    // The scripted user ticks "don't show again" in the first box. The tick is stored as 1 under
    // the box's caption, and the next save finds it there.
    ui.dontShowAgainAnswers.push_back(true);
    ASSERT_TRUE(WriteProgramFile(p, *program));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].captionBox);
    EXPECT_EQ(ui.boxes[0].caption, "Saving Nodrel");
    EXPECT_EQ(ui.boxes[0].text,
              "Saving a file with a .NDR extension will mean that some design features (for "
              "example visibility attributes) will be lost. Save as .NDX to preserve the entire "
              "design.");
    EXPECT_EQ(ReadIntSetting("Help Dialogs", "Saving Nodrel", 0), 1);
    // The file holds exactly the text that ProgramText gives, with nothing added before or after
    // it.
    EXPECT_EQ(ReadFile(p), Text());
    // Switched off: the next save asks nothing.
    ASSERT_TRUE(WriteProgramFile(p, *program));
    EXPECT_EQ(ui.boxes.size(), 1u);
    // The extended form, by the extension in any letter case, never asks.
    ASSERT_TRUE(WriteProgramFile(Path("out.NdX"), *program));
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(program->m_FileVersion, 3);
}

TEST_F(PlainForm, SavingKeepsTheFilesPermissionsInBothForms) {
    ASSERT_EQ(Read(kSmallProgram), 6);
    // One answer is enough for both rounds: the first plain save uses it and switches the box off,
    // and the extended form does not ask.
    ui.dontShowAgainAnswers.push_back(true);
    for (const char* name : {"perm.ndr", "perm.ndx"}) {
        SCOPED_TRACE(name);
        const std::string p = Path(name);
        ASSERT_TRUE(WriteProgramFile(p, *program));
        // The first save creates the file, then its permissions are changed to read and write for
        // the owner and read for the group. The second save must leave them so, even if it
        // replaces the file instead of writing into it.
        std::filesystem::permissions(p, std::filesystem::perms::owner_read |
                                            std::filesystem::perms::owner_write |
                                            std::filesystem::perms::group_read);
        ASSERT_TRUE(WriteProgramFile(p, *program));
        // The mask keeps the nine read, write and execute bits and leaves out the special ones,
        // such as the sticky bit.
        EXPECT_EQ(std::filesystem::status(p).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                      std::filesystem::perms::group_read);
    }
}

TEST_F(PlainForm, SavingOntoAFolderAsksNothingAndFails) {
    ASSERT_EQ(Read(kSmallProgram), 6);
    // The folder has the plain extension, so the save would normally bring up the box. That none
    // appears shows that the target is checked before the user is asked.
    const std::string p = Path("folder.ndr");
    std::filesystem::create_directory(p);
    EXPECT_FALSE(WriteProgramFile(p, *program));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(std::filesystem::is_directory(p));
}

TEST_F(PlainForm, SavingIntoAMissingFolderFailsAndWritesNothing) {
    ASSERT_EQ(Read(kSmallProgram), 6);
    EXPECT_FALSE(WriteProgramFile(Path("no/such/folder/x.ndr"), *program));
    EXPECT_TRUE(ui.boxes.empty());
    // Not even the first missing folder on the path is created by the failed save.
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

}  // namespace
}  // namespace morvelin::testing
