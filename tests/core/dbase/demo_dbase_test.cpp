// The demo module database is a well-formed database the editor can use.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dbase/ndr_dbase.h"
#include "ui/scripted_ui.h"

using namespace morvelin;

namespace {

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
        EXPECT_TRUE(names.insert(d->Name()).second) << "duplicate";
        ASSERT_GE(d->EntryCount(), 3u);
        EXPECT_EQ(d->EntryAt(0)->Type(), FieldType::OPERATOR);
        EXPECT_FALSE(d->OperatorClass().empty());
        EXPECT_EQ(d->EntryAt(1)->Type(), FieldType::ED_STRING);
        EXPECT_EQ(d->EntryAt(1)->Name(), "opstart_name");
        EXPECT_EQ(d->EntryAt(static_cast<int>(d->EntryCount()) - 1)->Type(), FieldType::OPERATOREND);

        bool open = false;
        std::set<std::string> fieldNames, tags;
        for (const auto& e : d->Entries()) {
            const std::string name = ToUpperAscii(e->Name());
            EXPECT_NE(e->Type(), FieldType::BAD_TYPE) << name;
            switch (e->Type()) {
            case FieldType::MULTIPLE: {
                EXPECT_FALSE(open) << "nested group";
                open = true;
                const std::string spec = e->FieldText(AttributeCode::ACTION_SPECIFIER);
                ASSERT_FALSE(spec.empty());
                // A named count must stand earlier in the module.
                if (spec[0] == '@') {
                    EXPECT_TRUE(fieldNames.count(ToUpperAscii(spec.substr(1)))) << spec;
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
                [[fallthrough]];
            }
            default:
                if (e->Type() != FieldType::OPERATOR && e->Type() != FieldType::OPERATOREND) {
                    EXPECT_TRUE(fieldNames.insert(name).second) << "field name twice: " << name;
                    // A limit naming a field names one of this operator.
                    for (AttributeCode c : {AttributeCode::MINIMUM, AttributeCode::MAXIMUM}) {
                        const std::string limit = e->FieldText(c);
                        if (!limit.empty() && limit[0] == '@') {
                            EXPECT_TRUE(d->FindEntryByText(limit.substr(1), AttributeCode::NAME)) << limit;
                        }
                    }
                }
            }
        }
        EXPECT_FALSE(open) << "group not closed";
    }
    for (const char* required :
         {"HEADM", "HEAD", "TAIL", "C_CONSTANT", "KNOB", "HFADER", "RFADER", "VFADER", "N_EXTCONTROL",
          "TEXTBLOCK", "WAVEFORM", "CURVE", "C_CURVE", "M_CURVE", "M_UCURVE", "MULTITAP", "MULTITAP2",
          "MULTIKNOB"})
        EXPECT_TRUE(names.count(required)) << required;

    // The head carries the program's connections by the names the model uses.
    for (const char* head : {"HEADM", "HEAD"}) {
        const OperatorDesc* d = db.FindOperator(head);
        for (const char* field : {"obj_desription", "obj_tag", "null", "zero", "nullobj", "left", "right"})
            EXPECT_TRUE(d->FindEntryByText(field, AttributeCode::NAME)) << head << " " << field;
    }
    // The fields the module editors look for.
    const std::pair<const char*, const char*> editorFields[] = {
        {"CURVE", "npoints"},       {"CURVE", "point~1"},     {"M_UCURVE", "npoints"},
        {"MULTITAP", "taps"},       {"MULTITAP", "obj~1_delay"}, {"MULTITAP2", "obj~1_delay"},
        {"MULTIKNOB", "num_tweaks"}, {"MULTIKNOB", "val~1"},   {"WAVEFORM", "point~1"},
        {"N_EXTCONTROL", "ctrl in"}, {"N_EXTCONTROL", "range"}, {"N_EXTCONTROL", "spec1"},
        {"N_EXTCONTROL", "spec2"},   {"C_CONSTANT", "value"},   {"TEXTBLOCK", "line~1"},
    };
    for (auto [op, field] : editorFields)
        EXPECT_TRUE(db.FindOperator(op)->FindEntryByText(field, AttributeCode::NAME)) << op << " " << field;
}

}  // namespace
