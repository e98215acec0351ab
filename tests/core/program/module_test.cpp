// Building modules, values, connections and names.
#include <gtest/gtest.h>

#include "core/layout/module_layout.h"
#include "core/nodrel/module_build.h"
#include "core/program/field_attributes.h"
#include "core/ui/scripted_ui.h"
#include "core/undo/undo.h"
#include "tests/core/program/model_fixture.h"
#include "tests/support/box_checks.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

// Each test gets its own database and its own list of message boxes, so a box seen in a test comes
// from that test.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override { LoadTestDatabase(db); }
    ScriptedUi ui;
    NdrDbase db;
};

// Keeps one element for every field, empty ones included, so a position here is also the index for
// FieldAt.
std::vector<std::string> Values(const Module& m) {
    std::vector<std::string> v;
    for (const ModuleField* f : m.fields()) v.push_back(f->value());
    return v;
}

// Gives 0 for a field outside a repeated group and the number of its repetition, from 1, for one
// inside.
std::vector<int> Indexes(const Module& m) {
    std::vector<int> v;
    for (const ModuleField* f : m.fields()) v.push_back(f->m_RepeatIndex);
    return v;
}

TEST_F(ModuleTest, BuildsFieldsWithDefaultsWithoutTokens) {
    Module m;
    // The lower-case name finds FILT, so the lookup ignores case; TypeName then gives the spelling
    // of the database.
    ASSERT_EQ(BuildModule(db, nullptr, "filt", m), kBuildDone);
    EXPECT_EQ(m.TypeName(), "FILT");
    EXPECT_EQ(Values(m), (std::vector<std::string>{"", "", "", "0.5", "1.0"}));
    EXPECT_EQ(m.FieldAt(1)->m_Flags, kFieldOutput);
    EXPECT_EQ(m.FieldAt(2)->m_Flags, 0);
    for (const ModuleField* f : m.fields()) EXPECT_EQ(f->owner(), &m);
    EXPECT_EQ(m.m_LayoutDirty, 1);
    EXPECT_TRUE(ui.boxes.empty());

    // Every entry starts empty: the input after a defaulted float does not
    // inherit that default.
    Module taps;
    ASSERT_EQ(BuildModule(db, nullptr, "TAPS", taps), kBuildDone);
    EXPECT_EQ(Values(taps), (std::vector<std::string>{"", "2", "1", "", "1", "", ""}));

    // In EXPR the default of "half" is the expression =@taps/2/#div. It is not worked out while
    // building, so the field does not start from the default 8 of "taps".
    Module expr;
    ASSERT_EQ(BuildModule(db, nullptr, "EXPR", expr), kBuildDone);
    EXPECT_EQ(expr.FieldAt(2)->value(), "0");  // an expression default gives 0
    EXPECT_EQ(expr.FieldAt(3)->value(), "0");  // a number without DEFAULT or MINIMUM
}

TEST_F(ModuleTest, BuildStatuses) {
    Module m;
    // A failed lookup leaves the module without an operator, which is also what marks a comment.
    EXPECT_EQ(BuildModule(db, nullptr, "nosuch", m), kBuildNotFound);
    EXPECT_TRUE(m.IsComment());
    Module filt;
    ASSERT_EQ(BuildModule(db, nullptr, "FILT", filt), kBuildDone);
    // Building into a module that already has an operator is refused, and its five fields stay as
    // they were.
    EXPECT_EQ(BuildModule(db, nullptr, "FILT", filt), kBuildHadOperator);
    EXPECT_EQ(filt.FieldCount(), 5u);
    Module noend;
    EXPECT_EQ(BuildModule(db, nullptr, "NOEND", noend), kBuildNoOperatorEnd);
    StringTokens none("");
    Module empty;
    EXPECT_EQ(ReadModule(db, none, empty), kBuildTextEnded);
    // FILT takes four values from the text: name, in, freq and gain. Only the first two are there,
    // so reading stops at freq.
    StringTokens shortText("FILT f1 filt-out");
    Module cut;
    EXPECT_EQ(ReadModule(db, shortText, cut), kBuildTextEnded);
}

TEST_F(ModuleTest, CommentLineHoldsOneField) {
    // The string source splits at blanks, so the note uses underscores to arrive as one token.
    StringTokens t(";just_a_note");
    Module m;
    ASSERT_EQ(ReadModule(db, t, m), kBuildDone);
    EXPECT_TRUE(m.IsComment());
    ASSERT_EQ(m.FieldCount(), 1u);
    EXPECT_EQ(m.FieldAt(0)->value(), "just_a_note");
    // The text comes from no database entry, so code that walks fields must expect a null m_Entry.
    EXPECT_EQ(m.FieldAt(0)->m_Entry, nullptr);
    EXPECT_EQ(m.TypeName(), "");
}

TEST_F(ModuleTest, ReadsValuesFromTokensSkippingCommentsAndQuotes) {
    // The output takes no token, so adc-left goes to "in" and not to "out". Both ";skipped" and
    // the layout item begin with a semicolon; only the one with "=" after the last field is used
    // for the box.
    StringTokens t("FILT f1 ;skipped adc-left \"0.7\" 0.25 ;=125,50,100,0 NEXT");
    Module m;
    ASSERT_EQ(ReadModule(db, t, m), kBuildDone);
    EXPECT_EQ(Values(m), (std::vector<std::string>{"f1", "", "adc-left", "0.7", "0.25"}));
    // The layout item after the last field places the module.
    EXPECT_EQ(m.m_Box.left, 125);
    EXPECT_EQ(m.m_Box.top, 50);
    EXPECT_EQ(m.m_Box.width(), 100);
    // The token after it is left for the next module.
    EXPECT_STREQ(t.NextToken(), "NEXT");

    // Without a layout item the reader has to look at OTHER to find that out and then give it
    // back, or the next module would lose its type name.
    StringTokens u("FILT f2 a-out 1 1 OTHER");
    Module n;
    ASSERT_EQ(ReadModule(db, u, n), kBuildDone);
    EXPECT_TRUE(n.m_Box.isEmpty());
    EXPECT_STREQ(u.NextToken(), "OTHER");
}

TEST_F(ModuleTest, RepeatedGroups) {
    Module taps;
    ASSERT_EQ(BuildModule(db, nullptr, "TAPS", taps), kBuildDone);
    // opstart_name, taps, (time, out) x 2, in
    EXPECT_EQ(Indexes(taps), (std::vector<int>{0, 0, 1, 1, 2, 2, 0}));
    // Repeated fields point to the field that holds their count. m_Users is 1 although four fields
    // repeat, so it does not count the repeated fields one by one.
    EXPECT_EQ(taps.FieldAt(2)->m_RepeatField, taps.FieldAt(1));
    EXPECT_EQ(taps.FieldAt(1)->m_Users, 1);
    // Index 5 is the output of the second repetition, where the tag template out~1 becomes out2.
    EXPECT_EQ(FieldAttribute(*taps.FieldAt(5), AttributeCode::CONNECT_TAG), "out2");

    // The count is read before the group and decides how many tokens the group takes: 3 gives
    // three times, and adc-left is left for "in". That makes 2 + 3 * 2 + 1 = 9 fields.
    StringTokens three("TAPS t 3 0.1 0.2 0.3 adc-left");
    Module t3;
    ASSERT_EQ(ReadModule(db, three, t3), kBuildDone);
    EXPECT_EQ(Values(t3),
              (std::vector<std::string>{"t", "3", "0.1", "", "0.2", "", "0.3", "", "adc-left"}));

    // A count of 0 read from text is kept and the group disappears, so adc-left lands at index 2.
    StringTokens zero("TAPS t 0 adc-left");
    Module t0;
    ASSERT_EQ(ReadModule(db, zero, t0), kBuildDone);
    EXPECT_EQ(Values(t0), (std::vector<std::string>{"t", "0", "adc-left"}));

    // The count here is the literal 4 and no field holds it, so the build inserts a hidden count
    // field before the group: name, count and four repetitions make six fields.
    Module fixed;
    ASSERT_EQ(BuildModule(db, nullptr, "FIXED4", fixed), kBuildDone);
    ASSERT_EQ(fixed.FieldCount(), 6u);
    const ModuleField* hidden = fixed.FieldAt(1);
    EXPECT_EQ(hidden->m_Entry, nullptr);
    EXPECT_EQ(hidden->m_Flags, kFieldRepeatCount);
    EXPECT_EQ(hidden->value(), "4");
    EXPECT_EQ(Indexes(fixed), (std::vector<int>{0, 0, 1, 2, 3, 4}));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ModuleTest, CountBelowOneIsRaisedWithoutTokens) {
    // Default 0 for the count field: raised to one repetition.
    NdrDbase zdb;
    zdb.ParseText(
        Desc("TYPE:OPERATOR;OPERATOR_NAME:Z|TYPE:ED_STRING;NAME:opstart_name|"
             "TYPE:ED_INT;NAME:n;DEFAULT:0|TYPE:MULTIPLE;ACTION_SPECIFIER:@n|"
             "TYPE:ED_INT;NAME:v~1|TYPE:MULTIPLEEND|TYPE:OPERATOREND"));
    Module m;
    ASSERT_EQ(BuildModule(zdb, nullptr, "Z", m), kBuildDone);
    // The raised count is written back to the field, so its text agrees with the single repetition
    // that follows.
    EXPECT_EQ(Values(m), (std::vector<std::string>{"", "1", "0"}));
    EXPECT_EQ(m.FieldAt(2)->m_RepeatIndex, 1);
}

// A broken group does not fail the build: the status is still kBuildDone and only the message box
// tells of it.
TEST_F(ModuleTest, BrokenGroupsAreReported) {
    Module noiter;
    ASSERT_EQ(BuildModule(db, nullptr, "NOITER", noiter), kBuildDone);
    ASSERT_TRUE(ExpectOneBox(ui, "Can't find iterator", "NdrDbase Error", BoxIcon::Warning));
    EXPECT_EQ(Indexes(noiter), (std::vector<int>{0, 0}));  // read once, not repeated

    // Drops the first box, so the next check sees only what building UNBAL brings up.
    ui.clear();
    Module unbal;
    ASSERT_EQ(BuildModule(db, nullptr, "UNBAL", unbal), kBuildDone);
    ASSERT_TRUE(ExpectOneBox(ui, "Unbalanced Iteration", "NdrDbase Error"));
}

TEST_F(ModuleTest, ChangeTextAndChangeSource) {
    UndoGroup root;
    Module m;
    ASSERT_EQ(BuildModule(db, nullptr, "FILT", m), kBuildDone);
    // Counted after the build, so the checks below measure only the steps of the edits.
    const size_t before = root.StepCount();
    ModuleField& gain = *m.FieldAt(4);
    gain.ChangeText("1.0");  // same text: nothing recorded
    EXPECT_EQ(root.StepCount(), before);
    gain.ChangeText("+0.5");  // ED_FLOAT drops the leading +
    EXPECT_EQ(gain.value(), "0.5");
    ASSERT_EQ(root.StepCount(), before + 1);
    EXPECT_EQ(root.NewestStep()->GetName(), "ChangeText");
    ModuleField& freq = *m.FieldAt(3);
    // This is an ED_CONTROL field, whose text may carry a sign without being rewritten.
    freq.ChangeText("+2");  // not a float field: kept
    EXPECT_EQ(freq.value(), "+2");

    Module src;
    ASSERT_EQ(BuildModule(db, nullptr, "FILT", src), kBuildDone);
    ModuleField& out = *src.FieldAt(1);
    ModuleField& in = *m.FieldAt(2);
    // One connection shows in three places that must stay in step: the input's source, the
    // output's m_FanOut and the use count of the module that owns the output.
    ChangeSource(in, &out, nullptr);
    EXPECT_EQ(in.source(), &out);
    EXPECT_EQ(out.m_FanOut, 1);
    EXPECT_EQ(src.UseCount(), 1);
    EXPECT_EQ(root.NewestStep()->GetName(), "ChangeSource");
    const size_t steps = root.StepCount();
    ChangeSource(in, &out, nullptr);  // unchanged: nothing recorded
    EXPECT_EQ(root.StepCount(), steps);

    // A source and a text exclude each other. Given both, the call reports a failed assertion and
    // leaves the connection alone.
    ChangeSource(in, &out, "x");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "what==NULL || text==NULL");
    // A result of 0 from rfind means the caption starts with this text; the line number after it
    // is left open.
    EXPECT_EQ(ui.boxes[0].caption.rfind("Assertion Failed at line ", 0), 0u);
    EXPECT_EQ(in.source(), &out);  // nothing changed

    // Setting a text also disconnects, and both counts on the feeding side drop back to 0.
    ChangeSource(in, nullptr, "3");
    EXPECT_EQ(in.source(), nullptr);
    EXPECT_EQ(in.value(), "3");
    EXPECT_EQ(out.m_FanOut, 0);
    EXPECT_EQ(src.UseCount(), 0);
}

TEST_F(ModuleTest, DisconnectingAControlInput) {
    NdrFile p(db);
    ASSERT_TRUE(p.LoadNew("Empty"));
    Module* ctl = Add(p, "CTL", "c", p.m_Head);
    ModuleField& in = *ctl->FieldAt(2);
    struct Case {
        const char* value;
        bool force;
        const char* expect;
    } cases[] = {{"", false, "0"}, {"0.3", false, "0.3"}, {"0.3", true, "0"}, {"", true, "0"}};
    // Without force only an empty value is replaced by "0", so 0.3 survives; with force the
    // constant is replaced too.
    for (const Case& c : cases) {
        in.SetValue(c.value);
        SetSource(in, nullptr, c.force, p);
        EXPECT_EQ(in.value(), c.expect) << c.value << " force " << c.force;
    }
}

TEST_F(ModuleTest, NullNamesAndNullSources) {
    // The whole name has to match, in any case: neither "nul" nor "null1" counts.
    for (const char* n : {"null", "ZERO", "NullObj"}) EXPECT_TRUE(IsNullName(n)) << n;
    for (const char* n : {"", "nul", "null1", "zeros"}) EXPECT_FALSE(IsNullName(n)) << n;

    NdrFile p(db);
    ASSERT_TRUE(p.LoadNew("Empty"));
    Module* f = Add(p, "FILT", "f", p.m_Head);
    ModuleField& in = *f->FieldAt(2);
    EXPECT_TRUE(IsNullSource(in));  // no source at all
    // An input connected to the program's null field is as good as unconnected, so IsNullSource
    // has to look at which output feeds it and not just at whether one does.
    ChangeSource(in, p.m_NullField, nullptr);
    EXPECT_TRUE(IsNullSource(in));
    ChangeSource(in, FindFieldByAttribute("left", AttributeCode::NAME, *p.m_Head), nullptr);
    EXPECT_FALSE(IsNullSource(in));
}

TEST_F(ModuleTest, CloneCopiesValuesButNotConnections) {
    NdrFile p(db);
    ASSERT_TRUE(p.LoadNew("Empty"));
    Module* t = Add(p, "TAPS", "t", p.m_Head);
    // Gives the original a real connection, without which the check for a null source in the clone
    // would prove nothing.
    SetSource(*t->FieldAt(6), p.m_NullField, true, p);
    t->FieldAt(2)->m_ViewFlags = 0x7F;
    t->FieldAt(3)->m_Level = 2;
    t->m_Box = {10, 20, 110, 120};
    std::unique_ptr<Module> c = t->Clone();
    ASSERT_EQ(c->FieldCount(), t->FieldCount());
    EXPECT_EQ(c->m_Box, t->m_Box);
    EXPECT_EQ(c->m_Operator, t->m_Operator);
    for (size_t i = 0; i < c->FieldCount(); ++i) {
        const ModuleField* a = t->FieldAt(i);
        const ModuleField* b = c->FieldAt(i);
        EXPECT_EQ(b->value(), a->value());
        EXPECT_EQ(b->m_Serial, a->m_Serial);
        EXPECT_EQ(b->m_Level, a->m_Level);
        EXPECT_EQ(b->source(), nullptr);
        EXPECT_EQ(b->m_FanOut, 0);
        EXPECT_EQ(b->owner(), c.get());
        // The clone's repeated fields must point to its own count field at index 1. A pointer
        // copied as it stands would lead into the original and dangle once that is destroyed.
        if (a->m_RepeatField) {
            EXPECT_EQ(b->m_RepeatField, c->FieldAt(1));
        }
    }
    // The clone loses the three bits of 0x70 and keeps the rest, here 0x0F.
    EXPECT_EQ(c->FieldAt(2)->m_ViewFlags, 0x7F & ~0x70);
}

TEST_F(ModuleTest, NamesAndQualifiedNames) {
    Module a, inner;
    ASSERT_EQ(BuildModule(db, nullptr, "FILT", a), kBuildDone);
    ASSERT_EQ(BuildModule(db, nullptr, "FILT", inner), kBuildDone);
    SetInstanceName(a, "main");
    // The part from "~" on is left out of the qualified name, so "flt~3" inside "main" gives
    // "main/flt".
    SetInstanceName(inner, "flt~3");
    inner.m_Parent = &a;  // as inside a SuperModule
    EXPECT_EQ(QualifiedName(inner), "main/flt");
    EXPECT_EQ(QualifiedName(a), "main");
    EXPECT_EQ(TopModule(&inner), &a);
    // Case is ignored but the name must be complete, so "mai" does not find "main".
    EXPECT_EQ(a.FindByName("MAIN"), &a);
    EXPECT_EQ(a.FindByName("mai"), nullptr);
    EXPECT_EQ(FindFieldByAttribute("GAIN", AttributeCode::NAME, a), a.FieldAt(4));
    EXPECT_EQ(FindFieldByAttribute("out", AttributeCode::CONNECT_TAG, a), a.FieldAt(1));
    // No field is named by the empty text.
    EXPECT_EQ(FindFieldByAttribute("", AttributeCode::CONNECT_TAG, a), nullptr);
    // The result tells whether a field of that name exists. FieldValueByName has no such signal: a
    // missing field and an empty one both read as "".
    EXPECT_TRUE(SetFieldByName("gain", "0.2", AttributeCode::NAME, a));
    EXPECT_FALSE(SetFieldByName("nosuch", "0.2", AttributeCode::NAME, a));
    EXPECT_EQ(FieldValueByName("gain", AttributeCode::NAME, a), "0.2");
    EXPECT_EQ(FieldValueByName("nosuch", AttributeCode::NAME, a), "");
}

TEST_F(ModuleTest, ParseLayoutItems) {
    struct Case {
        const char* token;
        bool ok;
        int left, top, width;
    } cases[] = {
        {";=125,50,100,0", true, 125, 50, 100},
        {";=10 20 -1", true, 10, 20, 100},
        {";=1,2,200,0 f= 3,1,5,1", true, 1, 2, 200},
        {";= 10,20,100,0", true, 10, 20, 100},
        // The first three items are numbers whatever they are: "f=" reads as 0.
        {";=f= 3,1", true, 0, 3, 1},
        {";=1,2", false, 0, 0, 0},
        {";x=1,2,3", false, 0, 0, 0},
        {"125,50,100", false, 0, 0, 0},
    };
    // Every case gets a fresh module, so a box set by one token cannot pass for the result of
    // another.
    for (const Case& c : cases) {
        Module m;
        ASSERT_EQ(BuildModule(db, nullptr, "FILT", m), kBuildDone);
        EXPECT_EQ(ParseLayout(c.token, m), c.ok) << c.token;
        if (!c.ok) continue;
        EXPECT_EQ(m.m_Box.left, c.left) << c.token;
        EXPECT_EQ(m.m_Box.top, c.top) << c.token;
        // The width also sets the height, as a row is a quarter of it: 100 gives 4 rows of 25, and
        // 200 gives 4 rows of 50. In the second case the -1 is replaced by the width 100.
        EXPECT_EQ(m.m_Box.width(), c.width) << c.token;
        // FILT has a signal output and input and a control input: 3 rows
        // of connectors need 4 rows.
        EXPECT_EQ(m.m_Box.height(), c.width / 4 * 4) << c.token;
    }
}

}  // namespace
