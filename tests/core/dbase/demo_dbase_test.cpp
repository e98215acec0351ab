// The demo module database is a well-formed database the editor can use.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "core/dbase/ndr_dbase.h"
#include "core/ui/scripted_ui.h"

using namespace morvelin;

namespace {

// Walks every operator once for the rules that hold for all, then checks by name the operators and
// fields the program depends on. ASSERT is used where a later line would otherwise read a missing
// entry or an empty string; it ends the whole test, while EXPECT lets the other operators still be
// checked.
TEST(DemoDbase, EveryDescriptionIsWellFormed) {
    ScriptedUi ui;
    NdrDbase db;
    ASSERT_TRUE(db.LoadDatabase(std::string(MORVELIN_SOURCE_DIR) + "/data/demo_dbase.txt", 0))
        << db.LastError();
    EXPECT_TRUE(ui.boxes.empty());

    std::set<std::string> names;
    for (const auto& d : db.Operators()) {
        SCOPED_TRACE(d->Name());
        ASSERT_FALSE(d->Name().empty());
        // insert reports false when the name is already in the set, which catches a duplicate. The
        // set is used again below for the required operators.
        EXPECT_TRUE(names.insert(d->Name()).second) << "duplicate";
        // The smallest valid operator has its opening entry, the name field and the end. This also
        // guards the fixed positions read next.
        ASSERT_GE(d->EntryCount(), 3u);
        EXPECT_EQ(d->EntryAt(0)->Type(), FieldType::OPERATOR);
        EXPECT_FALSE(d->OperatorClass().empty());
        EXPECT_EQ(d->EntryAt(1)->Type(), FieldType::ED_STRING);
        EXPECT_EQ(d->EntryAt(1)->Name(), "opstart_name");
        EXPECT_EQ(d->EntryAt(static_cast<int>(d->EntryCount()) - 1)->Type(),
                  FieldType::OPERATOREND);

        // Groups may not nest, so a single flag is enough to follow them. It must be down again
        // when the operator ends.
        bool open = false;
        // Tags are kept apart from field names because an output may use the same word for both.
        // Both sets hold upper case, so names differing only in case count as duplicates.
        std::set<std::string> fieldNames, tags;
        for (const auto& e : d->Entries()) {
            const std::string name = ToUpperAscii(e->Name());
            EXPECT_NE(e->Type(), FieldType::BAD_TYPE) << name;
            switch (e->Type()) {
            case FieldType::MULTIPLE: {
                EXPECT_FALSE(open) << "nested group";
                open = true;
                const std::string specifier = e->FieldText(AttributeCode::ACTION_SPECIFIER);
                ASSERT_FALSE(specifier.empty());
                // A named count must stand earlier in the module.
                if (specifier[0] == '@') {
                    // fieldNames holds only what the walk has passed so far, so this fails for a
                    // count that exists but stands after its group. A specifier without @ is a
                    // plain number and needs no field.
                    EXPECT_TRUE(fieldNames.count(ToUpperAscii(specifier.substr(1)))) << specifier;
                }
                break;
            }
            case FieldType::MULTIPLEEND:
                EXPECT_TRUE(open);
                open = false;
                break;
            case FieldType::CONTROL:
            case FieldType::SIGNAL:
            case FieldType::USEROBJ: {
                const std::string tag = e->FieldText(AttributeCode::CONNECT_TAG);
                EXPECT_FALSE(tag.empty()) << name;
                EXPECT_TRUE(tags.insert(ToUpperAscii(tag)).second) << tag;
                // Outputs have names as well, so they go on to the uniqueness and limit checks
                // below.
                [[fallthrough]];
            }
            default:
                if (e->Type() != FieldType::OPERATOR && e->Type() != FieldType::OPERATOREND) {
                    EXPECT_TRUE(fieldNames.insert(name).second) << "field name twice: " << name;
                    // A limit naming a field names one of this operator.
                    for (AttributeCode c : {AttributeCode::MINIMUM, AttributeCode::MAXIMUM}) {
                        const std::string limit = e->FieldText(c);
                        if (!limit.empty() && limit[0] == '@') {
                            // Unlike a group's count, a limit may name a field anywhere in the
                            // operator, so the whole operator is searched and not just the names
                            // seen so far.
                            EXPECT_TRUE(d->FindEntryByText(limit.substr(1), AttributeCode::NAME))
                                << limit;
                        }
                    }
                }
            }
        }
        EXPECT_FALSE(open) << "group not closed";
    }
    for (const char* required :
         {"HEADM", "HEAD", "TAIL", "C_CONSTANT", "KNOB", "HFADER", "RFADER", "VFADER",
          "N_EXTCONTROL", "TEXTBLOCK", "WAVEFORM", "CURVE", "C_CURVE", "M_CURVE", "M_UCURVE",
          "MULTITAP", "MULTITAP2", "MULTIKNOB"})
        EXPECT_TRUE(names.count(required)) << required;

    // The head carries the program's connections by the names the model uses.
    for (const char* head : {"HEADM", "HEAD"}) {
        const OperatorDesc* d = db.FindOperator(head);
        for (const char* field :
             {"obj_desription", "obj_tag", "null", "zero", "nullobj", "left", "right"})
            EXPECT_TRUE(d->FindEntryByText(field, AttributeCode::NAME)) << head << " " << field;
    }
    // The module editors: the point field of point 0, the group it repeats
    // in and the count field that group names ("32" for the fixed table).
    struct PointTable {
        const char* op;
        const char* point;
        FieldType pointType;
        const char* count;
    };
    const PointTable tables[] = {
        {"TEXTBLOCK", "line~1", FieldType::ED_STRING, "lines"},
        {"WAVEFORM", "point~1", FieldType::ED_FLOAT, nullptr},
        {"CURVE", "point~1", FieldType::ED_FLOAT, "npoints"},
        {"C_CURVE", "point~1", FieldType::ED_FLOAT, "npoints"},
        {"M_CURVE", "point~1", FieldType::ED_FLOAT, "npoints"},
        {"M_UCURVE", "point~1", FieldType::ED_FLOAT, "npoints"},
        {"MULTITAP", "obj~1_delay", FieldType::ED_FLOAT, "taps"},
        {"MULTIKNOB", "val~1", FieldType::ED_FLOAT, "num_tweaks"},
        {"MULTITAP2", "obj~1_delay", FieldType::ED_FLOAT, "taps"},
    };
    for (const PointTable& t : tables) {
        SCOPED_TRACE(t.op);
        const OperatorDesc* d = db.FindOperator(t.op);
        ASSERT_TRUE(d);
        // Holds the specifier of the group the walk is in and is emptied at the group's end. Since
        // the walk stops at the point field, it then tells which group encloses that field; a
        // point outside any group leaves it empty and fails the comparison.
        std::string group;
        const OperatorEntry* point = nullptr;
        for (const auto& e : d->Entries()) {
            if (e->Type() == FieldType::MULTIPLE)
                group = e->FieldText(AttributeCode::ACTION_SPECIFIER);
            if (e->Type() == FieldType::MULTIPLEEND) group.clear();
            if (EqualsIgnoreCase(e->Name(), t.point)) {
                point = e.get();
                break;
            }
        }
        ASSERT_TRUE(point) << t.point;
        EXPECT_EQ(point->Type(), t.pointType);
        EXPECT_EQ(group, t.count ? std::string("@") + t.count : std::string("32"));
        // A fixed table has no count field, so the checks on its type and maximum do not apply.
        if (!t.count) continue;
        const OperatorEntry* count = d->FindEntryByText(t.count, AttributeCode::NAME);
        ASSERT_TRUE(count);
        EXPECT_EQ(count->Type(), FieldType::ED_INT);
        // The editors hold at most 128 points or lines and need the
        // maximum to offer more.
        const std::string max = count->FieldText(AttributeCode::MAXIMUM);
        ASSERT_FALSE(max.empty());
        // The maximum must be a plain number here: std::stoi throws on a text such as @name, which
        // fails the test.
        EXPECT_GE(std::stoi(max), 2);
        EXPECT_LE(std::stoi(max), 128);
    }
    // The text block editor removes every line of an emptied text.
    EXPECT_EQ(db.FindOperator("TEXTBLOCK")
                  ->FindEntryByText("lines", AttributeCode::NAME)
                  ->FieldText(AttributeCode::MINIMUM),
              "0");

    // External controls: the input wired to the knob, the scale, and the
    // two codes, whose limits hold source 29 with channel 15 and
    // controller 120.
    const OperatorDesc* ext = db.FindOperator("N_EXTCONTROL");
    ASSERT_TRUE(ext);
    // The third value is the smallest maximum the field must allow, and 0 skips that check. Each
    // code packs two numbers as high * 256 + low: 29 * 256 + 15 = 7439 for spec1 and 120 * 256 =
    // 30720 for spec2. A lower maximum would shut out the highest combinations.
    const std::tuple<const char*, FieldType, int> extFields[] = {
        {"ctrl in", FieldType::ED_CONTROL, 0},
        {"range", FieldType::ED_FLOAT, 0},
        {"spec1", FieldType::ED_INT, 29 * 256 + 15},
        {"spec2", FieldType::ED_INT, 120 * 256},
    };
    for (auto [name, type, max] : extFields) {
        const OperatorEntry* e = ext->FindEntryByText(name, AttributeCode::NAME);
        ASSERT_TRUE(e) << name;
        EXPECT_EQ(e->Type(), type) << name;
        if (max) {
            EXPECT_GE(std::stoi(e->FieldText(AttributeCode::MAXIMUM)), max) << name;
        }
    }
    // Knobs and faders: a control output whose limits "auto" can read.
    for (const char* knob : {"KNOB", "HFADER", "RFADER", "VFADER"}) {
        // Takes the first control output that has a name, so the limits have to be on that one.
        const OperatorEntry* out =
            db.FindOperator(knob)->FindEntryOfType(FieldType::CONTROL, AttributeCode::NAME);
        ASSERT_TRUE(out) << knob;
        EXPECT_FALSE(out->FieldText(AttributeCode::MINIMUM).empty()) << knob;
        EXPECT_FALSE(out->FieldText(AttributeCode::MAXIMUM).empty()) << knob;
    }
    EXPECT_TRUE(db.FindOperator("C_CONSTANT")->FindEntryByText("value", AttributeCode::NAME));
}

}  // namespace
