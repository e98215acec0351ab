// Lookups, the channel limit, the pass-through operators and the head choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dbase/ndr_dbase.h"
#include "core/settings/settings.h"
#include "core/ui/scripted_ui.h"

using namespace morvelin;

namespace {

// Two operators whose entry positions the tests rely on. In HeadX, 0 is the operator itself, 2 to
// 4 are the counts Chans, ctls and nomax, 5 opens the @chans group, and 7 is its first signal. The
// groups differ on purpose: @chans holds signals, @ctls only a control, and @nomax names a count
// without a maximum. CHANNELS repeats the chans pattern in an operator that is not a head.
// Inserting an entry shifts the numbers used below.
const char* kHeadText = R"({
   {
   TYPE:OPERATOR
   OPERATOR_NAME:HeadX
   }
   {
   TYPE:ED_STRING
   NAME:opstart_name
   }
   {
   TYPE:ED_INT
   NAME:Chans
   MAXIMUM:16
   }
   {
   TYPE:ED_INT
   NAME:ctls
   MAXIMUM:4
   }
   {
   TYPE:ED_INT
   NAME:nomax
   }
   {
   TYPE:MULTIPLE
   ACTION_SPECIFIER:@chans
   }
   {
   TYPE:CONTROL
   NAME:c~1
   }
   {
   TYPE:SIGNAL
   NAME:in~1
   }
   {
   TYPE:SIGNAL
   NAME:in2~1
   }
   {
   TYPE:MULTIPLEEND
   }
   {
   TYPE:MULTIPLE
   ACTION_SPECIFIER:@ctls
   }
   {
   TYPE:CONTROL
   NAME:k~1
   }
   {
   TYPE:MULTIPLEEND
   }
   {
   TYPE:SIGNAL
   NAME:after
   }
   {
   TYPE:MULTIPLE
   ACTION_SPECIFIER:@nomax
   }
   {
   TYPE:ED_SIGNAL
   NAME:o~1
   }
   {
   TYPE:MULTIPLEEND
   }
   {
   TYPE:OPERATOREND
   }
}
{
   {
   TYPE:OPERATOR
   OPERATOR_NAME:CHANNELS
   }
   {
   TYPE:ED_INT
   NAME:chans
   MAXIMUM:16
   }
   {
   TYPE:MULTIPLE
   ACTION_SPECIFIER:@chans
   }
   {
   TYPE:SIGNAL
   NAME:x~1
   CONNECT_TAG:x~1
   }
   {
   TYPE:MULTIPLEEND
   }
}
)";

std::string DemoPath() { return std::string(MORVELIN_SOURCE_DIR) + "/data/demo_dbase.txt"; }

TEST(DbaseLookups, PositionsEntriesAndTexts) {
    ScriptedUi ui;
    NdrDbase db;
    ASSERT_TRUE(db.ParseText(kHeadText));
    const OperatorDesc* head = db.FindOperator("headx");
    ASSERT_TRUE(head);
    EXPECT_EQ(db.OperatorIndex(head), 0);
    // Positions outside the list and unknown pointers give -1 or null, so callers can test the
    // result instead of checking the range first.
    EXPECT_EQ(db.OperatorIndex(nullptr), -1);
    EXPECT_EQ(db.OperatorAt(1), db.FindOperator("Channels"));
    EXPECT_EQ(db.OperatorAt(2), nullptr);
    EXPECT_EQ(db.OperatorAt(-1), nullptr);

    const OperatorEntry* chans = head->FindEntryByText("CHANS", AttributeCode::NAME);
    ASSERT_TRUE(chans);
    // The text says Chans, the search CHANS: case is ignored, but the whole name has to match, as
    // the search for "chan" further down shows.
    EXPECT_EQ(head->EntryIndex(chans), 2);
    EXPECT_EQ(head->EntryAt(2), chans);
    EXPECT_EQ(head->EntryAt(99), nullptr);
    // This entry belongs to the other operator. Entries are matched by identity, not by similar
    // content, so it has no index here.
    EXPECT_EQ(head->EntryIndex(db.OperatorAt(1)->EntryAt(0)), -1);
    EXPECT_EQ(head->FindEntryByText("chan", AttributeCode::NAME), nullptr);

    EXPECT_EQ(head->FindEntryOfType(FieldType::SIGNAL, AttributeCode::NAME), head->EntryAt(7));
    // The entry must be of the type and carry the attribute as well. There are ED_INT entries, but
    // none of them has an ACTION_SPECIFIER.
    EXPECT_EQ(head->FindEntryOfType(FieldType::ED_INT, AttributeCode::ACTION_SPECIFIER), nullptr);
    EXPECT_EQ(head->AttributeText(FieldType::MULTIPLE, AttributeCode::ACTION_SPECIFIER), "@chans");
    EXPECT_EQ(head->AttributeText(FieldType::OPERATOR, AttributeCode::OPERATOR_NAME), "HeadX");
    // A missing type or attribute reads as empty text, so it cannot be told apart from an
    // attribute that is present but empty.
    EXPECT_EQ(head->AttributeText(FieldType::USEROBJ, AttributeCode::NAME), "");
    EXPECT_EQ(head->OperatorClass(), "");
}

TEST(DbaseLookups, NameIsFreeIgnoresCaseAndTrailingBlanks) {
    ScriptedUi ui;
    NdrDbase db;
    ASSERT_TRUE(db.ParseText(kHeadText));
    // Blanks, tabs and line ends are dropped at the end of a name only; a leading blank makes a
    // different name. The empty name counts as free, so a caller that needs a name must check for
    // that separately. "chan" is free although CHANNELS starts with it.
    const std::pair<const char*, bool> cases[] = {
        {"HEADX", false}, {"headx", false}, {"headx  \t\r\n", false}, {" headx", true},
        {"headx1", true}, {"", true},       {"chan", true},
    };
    for (auto [name, free] : cases) EXPECT_EQ(db.NameIsFree(name), free) << name;
}

TEST(DbaseLookups, FindOperatorFollowsAppendAndReplace) {
    ScriptedUi ui;
    NdrDbase db;
    ASSERT_TRUE(db.ParseText(
        "{{TYPE:OPERATOR\nOPERATOR_NAME:dup\n}}{{TYPE:OPERATOR\nOPERATOR_NAME:DUP\n}}"));
    OperatorDesc* first = db.OperatorAt(0);
    // Two operators share this name apart from case, and the earlier one in the list wins.
    EXPECT_EQ(db.FindOperator("Dup"), first);

    NdrDbase other;
    ASSERT_TRUE(other.ParseText("{{TYPE:OPERATOR\nOPERATOR_NAME:new\n}}"));
    NdrDbase::OperatorList fresh;
    // A clone is needed because the other database goes on owning its operator.
    fresh.push_back(other.OperatorAt(0)->Clone());
    // The former operators are handed to the caller, so pointers such as first stay valid as long
    // as this list lives. Name lookups must follow at once: dup is gone and new is found.
    NdrDbase::OperatorList old = db.ReplaceOperators(std::move(fresh));
    EXPECT_EQ(old.size(), 2u);
    EXPECT_EQ(old[0].get(), first);  // handed back alive
    EXPECT_EQ(db.FindOperator("dup"), nullptr);
    ASSERT_NE(db.FindOperator("NEW"), nullptr);
    // Ownership moves back into the database and leaves a null pointer in old[1]. The operator
    // lands behind the one already there, at position 1.
    db.AppendOperator(std::move(old[1]));
    EXPECT_EQ(db.FindOperator("dup"), db.OperatorAt(1));
}

TEST(ChannelLimit, LimitsTheCountOfTheFirstSignalBlockOfHeads) {
    ScriptedUi ui;
    NdrDbase db;
    ASSERT_TRUE(db.ParseText(kHeadText));
    // Zero means no limit, as does the negative value at the end; both leave the maximum as it
    // stands.
    db.ApplyChannelLimit(0);
    const OperatorDesc* head = db.OperatorAt(0);
    EXPECT_EQ(head->EntryAt(2)->FieldText(AttributeCode::MAXIMUM), "16");

    db.ApplyChannelLimit(8);
    EXPECT_EQ(head->EntryAt(2)->FieldText(AttributeCode::MAXIMUM), "8");  // @chans, case ignored
    // The 4 is below the limit of 8, so if this count were touched it would show as raised.
    EXPECT_EQ(head->EntryAt(3)->FieldText(AttributeCode::MAXIMUM), "4");  // block without a signal
    EXPECT_EQ(head->EntryAt(4)->FindField(AttributeCode::MAXIMUM), nullptr);  // no MAXIMUM to set
    // Not a head operator.
    EXPECT_EQ(db.OperatorAt(1)->EntryAt(1)->FieldText(AttributeCode::MAXIMUM), "16");

    db.ApplyChannelLimit(-3);
    EXPECT_EQ(head->EntryAt(2)->FieldText(AttributeCode::MAXIMUM), "8");
}

TEST(ChannelLimit, LoadDatabaseAppliesItToTheDemoHeads) {
    ScriptedUi ui;
    NdrDbase db;
    ASSERT_TRUE(db.LoadDatabase(DemoPath(), 6)) << db.LastError();
    const OperatorDesc* headm = db.FindOperator("HEADM");
    ASSERT_TRUE(headm);
    // Both channel counts of HEADM are set to 6. The ctls count keeps 8, which is above the limit,
    // so the limit is not applied to every count in the operator.
    EXPECT_EQ(
        headm->FindEntryByText("chans", AttributeCode::NAME)->FieldText(AttributeCode::MAXIMUM),
        "6");
    EXPECT_EQ(
        headm->FindEntryByText("outs", AttributeCode::NAME)->FieldText(AttributeCode::MAXIMUM),
        "6");
    EXPECT_EQ(
        headm->FindEntryByText("ctls", AttributeCode::NAME)->FieldText(AttributeCode::MAXIMUM),
        "8");
    const OperatorDesc* head = db.FindOperator("HEAD");
    EXPECT_EQ(
        head->FindEntryByText("chans", AttributeCode::NAME)->FieldText(AttributeCode::MAXIMUM),
        "6");
}

TEST(NodeOperators, BuiltAsDescribedAndOnlyWhenMissing) {
    ScriptedUi ui;
    NdrDbase db;
    db.AddNodeOperators();
    ASSERT_EQ(db.OperatorCount(), 2u);
    // Every record of every entry, in list order, as KEY:value.
    auto records = [](const OperatorDesc& d) {
        std::vector<std::string> out;
        for (const auto& e : d.Entries()) {
            std::string line;
            for (const auto& f : e->Fields())
                line += std::string(AttributeKeywordOf(f->Code())) + ":" + f->GetText() + ";";
            out.push_back(line);
        }
        return out;
    };
    const std::vector<std::string> audio = {
        "TYPE:OPERATOR;NAME:opstart ;OPERATOR_NAME:A_TO_A;OPERATOR_CLASS:NODE;",
        "TYPE:ED_STRING;NAME:opstart_name;DESCRIPTION:operator name;",
        "TYPE:SIGNAL;NAME:out;CONNECT_TAG:out;DESCRIPTION:out;CONNECT_CLASS:MONO;",
        "TYPE:ED_SIGNAL;NAME:in;DESCRIPTION:in;",
        "TYPE:OPERATOREND;NAME:opend;",
    };
    const std::vector<std::string> control = {
        "TYPE:OPERATOR;NAME:opstart ;OPERATOR_NAME:C_TO_C;OPERATOR_CLASS:NODE;",
        "TYPE:ED_STRING;NAME:opstart_name;DESCRIPTION:operator name;",
        "TYPE:CONTROL;NAME:out;CONNECT_TAG:out;DESCRIPTION:out;",
        "TYPE:ED_CONTROL;NAME:in;DESCRIPTION:in;",
        "TYPE:OPERATOREND;NAME:opend;",
    };
    ASSERT_TRUE(db.FindOperator("a_to_a"));
    EXPECT_EQ(records(*db.FindOperator("a_to_a")), audio);
    ASSERT_TRUE(db.FindOperator("c_to_c"));
    EXPECT_EQ(records(*db.FindOperator("c_to_c")), control);
    EXPECT_EQ(db.FindOperator("C_TO_C")->OperatorClass(), "NODE");
    // Both operators exist by now, so a second call must add nothing.
    db.AddNodeOperators();
    EXPECT_EQ(db.OperatorCount(), 2u);

    // Another output type: no output and no input.
    ASSERT_TRUE(db.AddNodeOperator("U_TO_U", FieldType::USEROBJ));
    // Three entries remain of the usual five: the operator, its name field and the end.
    EXPECT_EQ(db.FindOperator("u_to_u")->EntryCount(), 3u);
    // In the text form each attribute takes one line, so a line break in a name would split it.
    // The refusal shows in the return value alone, with no message box.
    EXPECT_FALSE(db.AddNodeOperator("bad\nname", FieldType::SIGNAL));
    EXPECT_TRUE(ui.boxes.empty());
}

// The head choice is static and the setting is stored outside the database object, so both outlive
// a test. They are reset before and after each one so that no test depends on the order of
// running.
class HeadChoice : public ::testing::Test {
protected:
    void SetUp() override {
        NdrDbase::ResetHeadOperatorChoice();
        WriteIntSetting("Quentara", "OldHead", 0);
    }
    void TearDown() override {
        NdrDbase::ResetHeadOperatorChoice();
        WriteIntSetting("Quentara", "OldHead", 0);
    }
    ScriptedUi ui;
};

TEST_F(HeadChoice, HeadmWhileTheDatabaseHasItAndTheSettingIsZero) {
    NdrDbase demo;
    ASSERT_TRUE(demo.LoadDatabase(DemoPath(), 0));
    EXPECT_EQ(demo.HeadOperatorName(), "HEADM");
    EXPECT_EQ(demo.HeadOperatorName(), "HEADM");
    WriteIntSetting("Quentara", "OldHead", 1);
    // The first answers were HEADM, so that choice is not final: a change of the setting is
    // noticed on the next call. Once HEAD has been chosen, it stays.
    EXPECT_EQ(demo.HeadOperatorName(), "HEAD");
    // Sticky for the run, even when the setting goes back.
    WriteIntSetting("Quentara", "OldHead", 0);
    EXPECT_EQ(demo.HeadOperatorName(), "HEAD");
}

TEST_F(HeadChoice, HeadWhenTheDatabaseLacksHeadm) {
    NdrDbase empty;
    // Asking a database that lacks HEADM already fixes the choice for every other instance. The
    // demo database therefore answers HEAD although it has HEADM, until the choice is reset.
    EXPECT_EQ(empty.HeadOperatorName(), "HEAD");
    NdrDbase demo;
    ASSERT_TRUE(demo.LoadDatabase(DemoPath(), 0));
    EXPECT_EQ(demo.HeadOperatorName(), "HEAD");
    NdrDbase::ResetHeadOperatorChoice();
    EXPECT_EQ(demo.HeadOperatorName(), "HEADM");
}

}  // namespace
