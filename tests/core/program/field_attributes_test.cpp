// Field attributes, expressions, ranges, counts, repeated groups,
// visibility and unique names.
#include "core/program/field_attributes.h"

#include <gtest/gtest.h>

#include "core/nodrel/module_build.h"
#include "core/settings/settings.h"
#include "core/ui/scripted_ui.h"
#include "core/undo/undo.h"
#include "tests/core/program/model_fixture.h"
#include "tests/support/box_checks.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

// The scripted user interface is a member so that it is there for the whole test. The functions
// under test are not handed it, yet their message boxes land in it.
class AttributeTest : public ::testing::Test {
protected:
    // The sample mode and the visibility level are shared by the whole process. They are cleared
    // around each test so that one test's choice does not change another's results.
    void SetUp() override {
        LoadTestDatabase(db);
        ClearSampleMode();
    }
    void TearDown() override {
        ClearSampleMode();
        SetGlobalVisibilityLevel(0);
    }
    ScriptedUi ui;
    NdrDbase db;
};

// The last tilde and all that follows it give way to the repeat index: "a~b~1" with index 3
// becomes "a~b3", the earlier tilde staying. Index 0 means not repeated and leaves the text alone,
// as does a text without a tilde. An attribute that the entry lacks is empty.
TEST_F(AttributeTest, RepeatIndexFillsTheLastTilde) {
    NdrDbase d;
    d.ParseText(
        Desc("TYPE:OPERATOR;OPERATOR_NAME:A|TYPE:ED_STRING;NAME:opstart_name|"
             "TYPE:SIGNAL;NAME:out~1;CONNECT_TAG:a~b~1|TYPE:SIGNAL;NAME:gain;CONNECT_TAG:x~|"
             "TYPE:OPERATOREND"));
    Module m;
    ASSERT_EQ(BuildModule(d, nullptr, "A", m), kBuildDone);
    ModuleField& out = *m.FieldAt(1);
    ModuleField& gain = *m.FieldAt(2);
    struct Case {
        ModuleField* field;
        int index;
        AttributeCode code;
        const char* expect;
    } cases[] = {
        {&out, 0, AttributeCode::NAME, "out~1"},       {&out, 12, AttributeCode::NAME, "out12"},
        {&out, 3, AttributeCode::CONNECT_TAG, "a~b3"}, {&gain, 3, AttributeCode::NAME, "gain"},
        {&gain, 2, AttributeCode::CONNECT_TAG, "x2"},  {&gain, 2, AttributeCode::MAXIMUM, ""},
    };
    for (const Case& c : cases) {
        c.field->m_RepeatIndex = int16_t(c.index);
        EXPECT_EQ(FieldAttribute(*c.field, c.code), c.expect);
    }
    ModuleField bare;  // no entry
    bare.m_RepeatIndex = 2;
    EXPECT_EQ(FieldAttribute(bare, AttributeCode::NAME), "");
}

// Expressions are in postfix order with "/" between the words: "3/4/#sub" pushes 3 and 4 and
// leaves -1. "@" fetches another field's value, with 0 for an unknown name, and unknown "#" words
// are skipped. "#if" takes its condition from the top, so "5/9/1/#if" gives 5. The result is the
// bottom of the stack, which is why ten numbers give 1; the stack holds ten, and an eleventh is a
// fault. Results have ten significant digits, without trailing zeros.
TEST_F(AttributeTest, Expressions) {
    Module m;
    ASSERT_EQ(BuildModule(db, nullptr, "EXPR", m), kBuildDone);  // taps = 8
    struct Case {
        const char* expr;
        int sampleMode;
        const char* expect;
    } cases[] = {
        {"3/4/#sub", 0, "-1"},
        {"1/3/#div", 0, "0.3333333333"},
        {"7/2/#div/#trunc", 0, "3"},
        {"-7/2/#div/#trunc", 0, "-3"},
        {"2.5", 0, "2.5"},
        {"10/#neg", 0, "-10"},
        {"@taps/2/#div", 0, "4"},
        {"@nosuch/1/#add", 0, "1"},
        {"5/9/#ifhi", 0, "9"},
        {"5/9/#ifhi", 1, "5"},
        {"5/9/0/#if", 0, "9"},
        {"5/9/1/#if", 0, "5"},
        {"#speed", 0, "0"},
        {"#speed", 3, "1"},
        {"2/3/#mul/#nothing", 0, "6"},
        {"abc", 0, "0"},
        {"1.5e3", 0, "1500"},
        {"123456789012", 0, "1.23456789e+11"},
        {"0/#neg", 0, "0"},
        {"1/0/#div", 0, "0"},  // not a number: 0
        {"1e300/1e300/#mul/#trunc", 0, "2147483647"},
        // Stack faults give 0 and never touch memory beyond the stack.
        {"#add", 0, "0"},
        {"1/#sub", 0, "0"},
        {"1/2/#if", 0, "0"},
        {"#neg", 0, "0"},
        {"", 0, "0"},
        {"1/2/3/4/5/6/7/8/9/10", 0, "1"},
        {"1/2/3/4/5/6/7/8/9/10/11", 0, "0"},
        {"1/2/3/4/5/6/7/8/9/10/11/#add", 0, "0"},
    };
    for (const Case& c : cases) {
        // The mode is set for each case because "#ifhi" and "#speed" read it outside the
        // expression. Any non-zero mode counts as high: 3 makes "#speed" 1.
        SetSampleMode(c.sampleMode);
        EXPECT_EQ(EvaluateExpression(c.expr, &m), c.expect) << c.expr;
    }
    EXPECT_EQ(EvaluateExpression("#ADD", &m),
              "0");  // words are case-sensitive: no effect, empty stack
}

// After clearing, no mode is held and the setting decides. The second write takes effect without
// another clearing, so the setting is read for each evaluation and not kept from the first. No
// module is needed when the expression names no field.
TEST_F(AttributeTest, SampleModeComesFromTheSettings) {
    ClearSampleMode();
    WriteIntSetting("Mode", "SampleMode", 1);
    EXPECT_EQ(EvaluateExpression("5/9/#ifhi", nullptr), "5");
    WriteIntSetting("Mode", "SampleMode", 0);
    EXPECT_EQ(EvaluateExpression("5/9/#ifhi", nullptr), "9");
}

// The limits of this field are expressions over taps, from -taps to taps. They are worked out at
// each call: with taps at 8 the maximum is 8, and setting taps to 6 changes it without touching
// this field.
TEST_F(AttributeTest, AttributeValues) {
    Module m;
    ASSERT_EQ(BuildModule(db, nullptr, "EXPR", m), kBuildDone);
    ModuleField& half = *m.FieldAt(2);
    EXPECT_EQ(FieldAttributeValue(half, AttributeCode::DEFAULT), "4");
    EXPECT_EQ(FieldAttributeValue(half, AttributeCode::MINIMUM), "-8");
    EXPECT_EQ(FieldAttributeValue(half, AttributeCode::MAXIMUM), "8");
    m.FieldAt(1)->SetValue("6");
    EXPECT_EQ(FieldAttributeValue(half, AttributeCode::MAXIMUM), "6");
}

// Both limits belong to the range, so 0 and 1 pass without a box. A text that is no number is
// checked as 0, which passes here because 0 is the minimum.
TEST_F(AttributeTest, CheckRange) {
    Module m;
    ASSERT_EQ(BuildModule(db, nullptr, "FILT", m), kBuildDone);
    const ModuleField& gain = *m.FieldAt(4);  // MINIMUM 0, MAXIMUM 1
    struct Case {
        const char* text;
        bool ok;
        const char* box;
    } cases[] = {
        {"1.5", false, "Maximum value is: 1"},
        {"-1", false, "Minimum value is: 0"},
        {"0", true, nullptr},
        {"1", true, nullptr},
        {"0.5", true, nullptr},
        {"abc", true, nullptr},  // reads as 0
    };
    for (const Case& c : cases) {
        ui.clear();
        EXPECT_EQ(CheckRange(gain, c.text), c.ok) << c.text;
        if (!c.box) {
            EXPECT_TRUE(ui.boxes.empty()) << c.text;
            continue;
        }
        ASSERT_TRUE(ExpectOneBox(ui, c.box, "Data Entry Error", BoxIcon::Warning)) << c.text;
    }
    // Both limits can fail at once (a minimum above the maximum).
    Module e;
    ASSERT_EQ(BuildModule(db, nullptr, "EXPR", e), kBuildDone);
    // The minimum is the negated count, -(-3) = 3, and the maximum -3, so 0 is below the one and
    // above the other. Both boxes must appear, the minimum's first.
    e.FieldAt(1)->SetValue("-3");  // min =3, max -3
    ui.clear();
    EXPECT_FALSE(CheckRange(*e.FieldAt(2), "0"));
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, "Minimum value is: 3");
    EXPECT_EQ(ui.boxes[1].text, "Maximum value is: -3");
}

// The new count must stay within the field's limits, or within 16 bits when it has none: 32766 + 1
// is allowed, 32767 + 1 is refused and does not wrap. A refusal leaves the value alone. With
// tryOnly the answer is the same, but the value is never changed.
TEST_F(AttributeTest, AdjustCount) {
    Module m;
    ASSERT_EQ(BuildModule(db, nullptr, "TAPS", m), kBuildDone);
    ModuleField& taps = *m.FieldAt(1);  // MINIMUM 1, MAXIMUM 8
    ModuleField free;                   // no limits at all
    struct Case {
        ModuleField* field;
        const char* value;
        int delta;
        bool tryOnly;
        bool ok;
        const char* after;
    } cases[] = {
        {&taps, "8", +1, false, false, "8"},
        {&taps, "7", +1, false, true, "8"},
        {&taps, "7", +1, true, true, "7"},
        {&taps, "1", -1, false, false, "1"},
        {&free, "32766", +1, false, true, "32767"},
        {&free, "32767", +1, false, false, "32767"},
        {&free, "-32768", -1, false, false, "-32768"},
    };
    for (const Case& c : cases) {
        c.field->SetValue(c.value);
        EXPECT_EQ(AdjustCount(c.delta, c.tryOnly, *c.field), c.ok) << c.value << " " << c.delta;
        EXPECT_EQ(c.field->value(), c.after);
    }
    taps.SetValue("3");
    taps.m_Flags |= kFieldCountLocked;
    // 3 - 1 = 2 lies within 1 to 8, so the refusal comes from the lock alone.
    EXPECT_FALSE(AdjustCount(-1, false, taps));
    EXPECT_EQ(taps.value(), "3");
}

// Names carry the repeat index, so the text shows changes in the fields' order, number and
// numbering as well as in their values.
std::string Describe(const Module& m) {
    std::string out;
    for (const ModuleField* f : m.fields())
        out += FieldAttribute(*f, AttributeCode::NAME) + "=" + f->value() + " ";
    return out;
}

// The module starts with nine fields: name, count, three repetitions of two fields each, and one
// last field. A repetition is added behind the second, then the first is deleted, and finally all
// of it is undone.
TEST_F(AttributeTest, AddAndDeleteRepetition) {
    Module m;
    StringTokens three("TAPS t 3 0.1 0.2 0.3 adc-left");
    ASSERT_EQ(ReadModule(db, three, m), kBuildDone);
    const std::string start = Describe(m);
    // The undo group is made after the module was read, so that undoing everything leads back to
    // the state in start and not further.
    UndoGroup root;
    ModuleField* old3 = m.FieldAt(6);
    std::vector<ModuleField*> added;
    // Any field of a repetition stands for all of it. Field 4 belongs to repetition 2, so the new
    // pair goes in at 6 and 7 with index 3, and the old third pair moves to 8 and 9.
    ModuleField* first = AddRepetition(*m.FieldAt(4), &added, m);  // repetition 2
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m.FieldAt(1)->value(), "4");
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(first, m.FieldAt(6));
    EXPECT_EQ(first->value(), "1");  // the default of the time field
    EXPECT_EQ(first->m_RepeatIndex, 3);
    EXPECT_EQ(added[1]->m_RepeatIndex, 3);
    EXPECT_EQ(old3->m_RepeatIndex, 4);  // the old third repetition is now the fourth
    EXPECT_EQ(m.FieldAt(8), old3);
    std::vector<int> idx;
    for (const ModuleField* f : m.fields()) idx.push_back(f->m_RepeatIndex);
    // The name, the count and the last field keep index 0, as they belong to no repetition.
    EXPECT_EQ(idx, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 0}));

    // Delete repetition 1: the others move down.
    ASSERT_TRUE(AdjustCount(-1, true, *m.FieldAt(1)));
    {
        // The deletion gets a group of its own so that its steps can be listed by themselves
        // before they are committed.
        ScopedUndoGroup del("del");
        DeleteRepetition(*m.FieldAt(2), m);
        // Each removed field's "DeleteField" comes before its disconnection
        // (the time field's value is emptied), then the renumbering and
        // the count.
        std::vector<std::string> names;
        // The six "RepeatIndex" steps are the two fields of each of the three repetitions left
        // behind the deleted one: 3 x 2 = 6.
        for (size_t i = 0; i < del.group()->StepCount(); ++i)
            names.push_back(del.group()->StepAt(i)->GetName());
        const std::vector<std::string> expect = {
            "DeleteField", "ChangeSource", "DeleteField", "RepeatIndex", "RepeatIndex",
            "RepeatIndex", "RepeatIndex",  "RepeatIndex", "RepeatIndex", "ChangeText"};
        EXPECT_EQ(names, expect);
        del.commit();
    }
    EXPECT_EQ(m.FieldAt(1)->value(), "3");
    idx.clear();
    for (const ModuleField* f : m.fields()) idx.push_back(f->m_RepeatIndex);
    EXPECT_EQ(idx, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 0}));
    // The values were 0.1, 0.2, 1 and 0.3. With the first repetition gone, 0.2 has moved up to
    // field 2.
    EXPECT_EQ(m.FieldAt(2)->value(), "0.2");

    // Undoing everything restores the three repetitions exactly.
    root.UndoSteps(1000);
    // The 1000 steps asked for are far more than were recorded; undoing just stops at the oldest
    // one.
    EXPECT_EQ(Describe(m), start);
    EXPECT_EQ(m.FieldCount(), 9u);
}

TEST_F(AttributeTest, RepetitionsOfALiteralCountAreFixed) {
    Module m;
    ASSERT_EQ(BuildModule(db, nullptr, "FIXED4", m), kBuildDone);
    // The list of added fields may be null when the caller does not want it. The refusal leaves
    // both the fields and the count as they were.
    EXPECT_EQ(AddRepetition(*m.FieldAt(3), nullptr, m), nullptr);
    EXPECT_EQ(m.FieldCount(), 6u);
    EXPECT_EQ(m.FieldAt(1)->value(), "4");
    // The plain form does not write a literal count: with a repetition
    // less the module would not read back.
    DeleteRepetition(*m.FieldAt(3), m);
    EXPECT_EQ(m.FieldCount(), 6u);
    EXPECT_EQ(m.FieldAt(1)->value(), "4");
    ModuleField plain;
    EXPECT_EQ(AddRepetition(plain, nullptr, m), nullptr);  // not in a group
}

TEST_F(AttributeTest, Visibility) {
    UndoGroup root;
    Module m;
    ASSERT_EQ(BuildModule(db, nullptr, "FILT", m), kBuildDone);
    ModuleField& f = *m.FieldAt(4);
    // Building the module may have marked the layout already. Clearing the mark first shows that
    // RevealField sets it.
    m.m_LayoutDirty = 0;
    RevealField(0, f);
    EXPECT_EQ(f.m_Level, 1);
    // A field's level is weighed against the global one: level 1 is hidden under global level 0
    // and shows under 2.
    EXPECT_TRUE(IsFieldHidden(f));
    EXPECT_EQ(m.m_LayoutDirty, 1);
    SetGlobalVisibilityLevel(2);
    EXPECT_FALSE(IsFieldHidden(f));
    RevealField(-1, f);
    EXPECT_EQ(f.m_Level, 1);
    RevealField(1, f);
    EXPECT_EQ(f.m_Level, 2);
    SetGlobalVisibilityLevel(0);
    RevealField(-1, f);
    EXPECT_EQ(f.m_Level, 0);
    EXPECT_EQ(root.NewestStep()->GetName(), "RevealField");
    // The number of steps is noted so that a refused call can be seen to leave no empty step in
    // the undo list.
    const size_t steps = root.StepCount();
    f.m_Flags |= kFieldAlwaysHidden;
    RevealField(1, f);  // always hidden: nothing
    EXPECT_EQ(root.StepCount(), steps);
    // The level is 0 at this point, so the field is hidden by the flag and not by its level.
    EXPECT_TRUE(IsFieldHidden(f));
    f.m_Flags &= uint16_t(~kFieldAlwaysHidden);
    root.UndoSteps(4);
    EXPECT_EQ(f.m_Level, 0);
}

// Names are compared without regard to case, and a free name is kept. A taken one counts its final
// number up until it is free, "filter12" to 13 and then 14, or gets a 1 if it has none. A name of
// digits alone, or digits after "^", is not counted: "7" becomes "71". Without a separator, one
// tilde before the number is dropped. With one, the name is cut behind its first separator, or
// gets one added, before numbers are tried.
TEST_F(AttributeTest, UniqueNames) {
    struct Case {
        const char* name;
        char sep;
        std::vector<std::string> others;
        const char* expect;
    } cases[] = {
        {"filter", 0, {"delay"}, "filter"},
        {"filter", 0, {"FILTER"}, "filter1"},
        {"filter", 0, {"filter", "filter1", "Filter2"}, "filter3"},
        {"filter12", 0, {"filter12"}, "filter13"},
        {"filter12", 0, {"filter12", "filter13"}, "filter14"},
        {"filter12", 0, {}, "filter12"},
        {"in~3", 0, {}, "in3"},
        {"in~3", 0, {"in3", "in4"}, "in5"},
        {"x^2", 0, {}, "x^2"},
        {"x^2", 0, {"x^2"}, "x^21"},
        {"flt~4", '~', {}, "flt~"},
        {"flt~4", '~', {"flt~"}, "flt~1"},
        {"mix", '~', {"mix~", "mix~1"}, "mix~2"},
        // The separator twice: the name is cut at the first one.
        {"a~b~3", '~', {}, "a~"},
        {"a~b~3", '~', {"a~"}, "a~1"},
        {"in~~3", 0, {}, "in~3"},
        {"7", 0, {"7"}, "71"},
        {"a12345678901", 0, {"a12345678901"}, "a12345678902"},
        // Beyond 18 digits the number cannot be counted on: it stays in the name.
        {"a1234567890123456789", 0, {"a1234567890123456789"}, "a12345678901234567891"},
        {"", 0, {""}, "1"},
    };
    // Each case needs a fresh module, since MakeUniqueName changes the name in place.
    for (const Case& c : cases) {
        Module m;
        ASSERT_EQ(BuildModule(db, nullptr, "FILT", m), kBuildDone);
        SetInstanceName(m, c.name);
        std::vector<std::unique_ptr<ModuleField>> others;
        // The module's own name field is in the list as well. It must not count as a clash, or
        // "filter" beside "delay" would be renamed.
        std::vector<ModuleField*> list{InstanceNameField(m)};
        for (const std::string& o : c.others) {
            // The list holds plain pointers, so these owners must live until after the call.
            others.push_back(std::make_unique<ModuleField>());
            others.back()->SetValue(o);
            list.push_back(others.back().get());
        }
        MakeUniqueName(m, c.sep, list);
        EXPECT_EQ(InstanceName(m), c.expect) << c.name;
    }
}

}  // namespace
