// Reading the description text.
#include <gtest/gtest.h>

#include <string>

#include "core/dbase/ndr_dbase.h"
#include "core/ui/scripted_ui.h"
#include "tests/support/box_checks.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

// An entry block of lines, indented as the device sends it.
std::string Entry(std::initializer_list<const char*> lines) {
    // Each line gets three blanks of indent and a line feed, and its own trailing blanks stay,
    // which the tests need because a value such as "opstart " must reach the parser unchanged.
    std::string s = "   {\n";
    for (const char* l : lines) s += std::string("   ") + l + "\n";
    return s + "   }\n";
}

// Gives one complete description of at least three entries: OPERATOR, ED_STRING and OPERATOREND.
// The entries in more go in before OPERATOREND, so the first of them has index 2. The string
// behind c_str() is a temporary that lives until the whole return expression is done, long enough
// for Entry to copy it.
std::string Description(const char* name, const std::string& more = std::string()) {
    return "{\n" +
           Entry(
               {"TYPE:OPERATOR", "NAME:opstart ", (std::string("OPERATOR_NAME:") + name).c_str()}) +
           Entry({"TYPE:ED_STRING", "NAME:opstart_name"}) + more +
           Entry({"TYPE:OPERATOREND", "NAME:opend"}) + "}\n";
}

// The ScriptedUi is not handed to the database, yet boxes raised during a parse end up in
// ui.boxes, so an empty list at the end shows that nothing was asked. The name is given in lower
// case and comes back in upper case, while a lookup takes either.
TEST(DescriptionText, SmallestDescriptionAndCaseBlindLookup) {
    ScriptedUi ui;
    NdrDbase db;
    ASSERT_TRUE(db.ParseText("{{TYPE:OPERATOR\nOPERATOR_NAME:delay\n}}"));
    ASSERT_EQ(db.OperatorCount(), 1u);
    const OperatorDesc* d = db.OperatorAt(0);
    EXPECT_EQ(d->Name(), "DELAY");
    ASSERT_EQ(d->EntryCount(), 1u);
    EXPECT_EQ(d->EntryAt(0)->Type(), FieldType::OPERATOR);
    for (const char* n : {"delay", "Delay", "DELAY"}) EXPECT_EQ(db.FindOperator(n), d) << n;
    EXPECT_EQ(db.FindOperator("delay2"), nullptr);
    EXPECT_TRUE(ui.boxes.empty());
}

// The gain entry has its TYPE line third on purpose. After the read TYPE is record 0, and the
// other lines follow in the order they were written: NAME, DESCRIPTION, DEFAULT, MAXIMUM.
TEST(DescriptionText, EntriesKeepTheirLinesAndTheTypeComesFirst) {
    ScriptedUi ui;
    NdrDbase db;
    const std::string text =
        Description("amp", Entry({"NAME:gain", "DESCRIPTION:gain of the amp", "TYPE:ED_FLOAT",
                                  "DEFAULT:0.5", "MAXIMUM:4 "}) +
                               Entry({"NAME:notype", "DESCRIPTION:x"}));
    ASSERT_TRUE(db.ParseText(text)) << db.LastError();
    const OperatorDesc* d = db.FindOperator("AMP");
    ASSERT_TRUE(d);
    ASSERT_EQ(d->EntryCount(), 5u);
    EXPECT_EQ(d->EntryAt(0)->FieldText(AttributeCode::NAME), "opstart ");  // the space is kept
    // Entries 0 and 1 come from Description itself, so the first added entry is number 2 and the
    // one without a type is number 3.
    const OperatorEntry* gain = d->EntryAt(2);
    EXPECT_EQ(gain->Type(), FieldType::ED_FLOAT);
    ASSERT_EQ(gain->FieldCount(), 5u);
    EXPECT_EQ(gain->FieldAt(0)->Code(), AttributeCode::TYPE);
    EXPECT_EQ(gain->FieldAt(1)->GetText(), "gain");
    EXPECT_EQ(gain->FieldAt(2)->GetText(), "gain of the amp");
    EXPECT_EQ(gain->FieldText(AttributeCode::DEFAULT), "0.5");
    EXPECT_EQ(gain->FieldText(AttributeCode::MAXIMUM), "4 ");
    // Asking for an attribute the entry does not have gives an empty text, so FieldText alone
    // cannot tell a missing line from an empty one.
    EXPECT_EQ(gain->FieldText(AttributeCode::CONNECT_TAG), "");
    // An entry without a TYPE line has no type.
    EXPECT_EQ(d->EntryAt(3)->Type(), FieldType::BAD_TYPE);
    EXPECT_EQ(d->EntryAt(4)->Type(), FieldType::OPERATOREND);
}

// All these texts must be accepted, and the operator count shows how much of each was taken as
// descriptions. Text with no description in it is no error: the parse succeeds with a count of
// zero.
TEST(DescriptionText, BlanksLineEndsAndTrailingText) {
    ScriptedUi ui;
    struct Case {
        const char* what;
        std::string text;
        std::size_t operators;
    } cases[] = {
        {"CR LF line ends", "{\r\n   {\r\n   TYPE:OPERATOR\r\n   OPERATOR_NAME:a\r\n   }\r\n}\r\n",
         1},
        {"bytes 128-255 and controls are blanks",
         "\x01{\xA0{\x80TYPE:OPERATOR\x0BOPERATOR_NAME:b\xFF}\x90}", 1},
        {"text after the last brace", Description("c") + "garbage without braces {", 1},
        {"no closing brace at all", "only {text", 0},
        {"empty text", "", 0},
        {"two descriptions", Description("d") + "\n\n" + Description("e"), 2},
        {"a closing brace ends the skip and opens the block",
         "x}{TYPE:OPERATOR\nOPERATOR_NAME:q\n}}", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NdrDbase db;
        EXPECT_TRUE(db.ParseText(c.text)) << db.LastError();
        EXPECT_EQ(db.OperatorCount(), c.operators);
    }
    EXPECT_TRUE(ui.boxes.empty());
}

// The kept column is the number of complete descriptions before the damage. A description whose
// own block fails is not added, even when its first entry was readable, as in the case that is not
// closed.
TEST(DescriptionText, DamagedBlocksFailAndKeepWhatWasRead) {
    ScriptedUi ui;
    struct Case {
        const char* what;
        std::string text;
        std::size_t kept;
    } cases[] = {
        {"empty description block", Description("a") + "{}", 1},
        {"description of blanks only", Description("a") + "{ \n }", 1},
        {"empty entry block", "{{}}", 0},
        {"entry without any line", "{{ \n }}", 0},
        {"description not closed", Description("a") + "{{TYPE:OPERATOR\nOPERATOR_NAME:b\n}", 1},
        {"entry not closed", "{{TYPE:OPERATOR\nOPERATOR_NAME:b}", 0},
        {"stray closing brace at the end", Description("a") + "}", 1},
        {"line without a value at the end", "{{TYPE:OPERATOR\nNAME}", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NdrDbase db;
        EXPECT_FALSE(db.ParseText(c.text));
        EXPECT_EQ(db.OperatorCount(), c.kept);
        EXPECT_FALSE(db.LastError().empty());
    }
    // The number in the message counts from 1 and includes the damaged block: "a" is description 1
    // and the empty braces are description 2.
    NdrDbase db;
    EXPECT_FALSE(db.ParseText(Description("a") + "{}"));
    EXPECT_EQ(db.LastError(),
              "The module database text is damaged: description 2 is not complete.");
}

// Cutting a value does not skip the rest of its line. Of the 85 characters 80 are kept, and
// reading goes on at the 81st, so the five left over run across the line end up to the next colon
// and swallow the NAME key.
TEST(DescriptionText, LongKeysAndValuesAreCutAt80) {
    ScriptedUi ui;
    const std::string value(85, 'v');
    NdrDbase db;
    const std::string text =
        "{{TYPE:OPERATOR\nOPERATOR_NAME:x\nDESCRIPTION:" + value + "\nNAME:n\n}}";
    ASSERT_TRUE(db.ParseText(text)) << db.LastError();
    const OperatorEntry* e = db.OperatorAt(0)->EntryAt(0);
    EXPECT_EQ(e->FieldText(AttributeCode::DESCRIPTION), std::string(80, 'v'));
    // The rest of the long line started the next key, which is unknown.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "vvvvv\nNAME");
    // The value "n" went with the unknown key, so the entry has no NAME record at all.
    EXPECT_EQ(e->FindField(AttributeCode::NAME), nullptr);

    // A key of more than 80 characters: the 81st character is taken as the colon.
    ui.clear();
    NdrDbase db2;
    // The X stands where the colon is expected and is used up as one, which leaves "value" as the
    // value. The unknown key is then the 80 K characters alone, and the OPERATOR_NAME line after
    // it is read normally.
    const std::string key = std::string(80, 'K') + "Xvalue";
    ASSERT_TRUE(db2.ParseText("{{TYPE:OPERATOR\n" + key + "\nOPERATOR_NAME:y\n}}"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, std::string(80, 'K'));
    EXPECT_EQ(db2.OperatorAt(0)->Name(), "Y");
}

// The answer is queued before the parse because the box comes up in the middle of it. Keys are
// matched by exact letter case, so "name" is unknown although NAME exists.
TEST(DescriptionText, UnknownKeyAsksAndOkDropsTheLine) {
    ScriptedUi ui;
    ui.answer(BoxAnswer::Ok);
    NdrDbase db;
    ASSERT_TRUE(db.ParseText("{{TYPE:OPERATOR\nname:lower\nOPERATOR_NAME:z\n}}"));
    ASSERT_TRUE(
        ExpectOneBox(ui, "name", "Unknown Field Type - Database is corrupted", BoxIcon::Warning));
    EXPECT_EQ(ui.boxes[0].buttons, BoxButtons::OkCancel);
    const OperatorEntry* e = db.OperatorAt(0)->EntryAt(0);
    // TYPE and OPERATOR_NAME are left; the dropped line leaves no placeholder record behind.
    EXPECT_EQ(e->FieldCount(), 2u);
    EXPECT_EQ(db.OperatorAt(0)->Name(), "Z");
}

// Cancel makes ParseText return false and leaves its own message, so a caller can tell it from
// damaged text. The description being read is lost together with the ones after it.
TEST(DescriptionText, UnknownKeyCancelAbandonsTheRead) {
    ScriptedUi ui;
    ui.answer(BoxAnswer::Cancel);
    NdrDbase db;
    EXPECT_FALSE(
        db.ParseText(Description("first") + "{{TYPE:OPERATOR\nBOGUS:1\n}}" + Description("third")));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "BOGUS");
    // The description read before stays; nothing after it is read.
    ASSERT_EQ(db.OperatorCount(), 1u);
    EXPECT_EQ(db.OperatorAt(0)->Name(), "FIRST");
    EXPECT_EQ(db.LastError(), "Reading the module database was cancelled.");
}

// Each OPERATOR entry that has an OPERATOR_NAME sets the name again, so "Two" replaces "one". The
// third entry has no such line and leaves the name alone. Lookup follows the final name, so the
// earlier one is no longer found.
TEST(DescriptionText, LaterOperatorEntryRenames) {
    ScriptedUi ui;
    NdrDbase db;
    ASSERT_TRUE(
        db.ParseText("{{TYPE:OPERATOR\nOPERATOR_NAME:one\n}{TYPE:OPERATOR\nOPERATOR_NAME:Two\n}"
                     "{TYPE:OPERATOR\nNAME:no operator name\n}}"));
    EXPECT_EQ(db.OperatorAt(0)->Name(), "TWO");
    EXPECT_EQ(db.FindOperator("one"), nullptr);
}

// A second parse adds to the list instead of replacing it, and a repeated name is neither refused
// nor merged: a, b and a make three descriptions.
TEST(DescriptionText, ParseTextAppends) {
    ScriptedUi ui;
    NdrDbase db;
    ASSERT_TRUE(db.ParseText(Description("a")));
    ASSERT_TRUE(db.ParseText(Description("b") + Description("a")));
    EXPECT_EQ(db.OperatorCount(), 3u);
    // The first description of a name is the one found.
    EXPECT_EQ(db.FindOperator("a"), db.OperatorAt(0));
}

}  // namespace
