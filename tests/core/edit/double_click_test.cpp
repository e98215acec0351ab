#include "core/edit/double_click.h"

#include "core/edit/external_control.h"
#include "tests/core/edit/edit_fixture.h"

namespace morvelin::testing {
namespace {

// kEditProgram with an external control after the knob.
const char* kDoubleClickProgram =
    "HEADM adc \"Edit prog\" tag f2-out adc-null\r\n"
    "KNOB k1 0.25\r\n"
    ";a comment\r\n"
    "N_EXTCONTROL nm k1-out 2.5 3845 0\r\n"
    "FILT f1 adc-left 440 1.0 \"\"\r\n"
    "FILT f2 f1-out k1-out 1.0 \"\"\r\n"
    "MIX mix 2 f1-out 0.5 f1-out 0.7\r\n"
    "TAIL tail\r\n";

TEST_F(EditTest, DoubleClickOpensTheEditorOfWhatIsSelected) {
    Load(kDoubleClickProgram);
    using A = DoubleClickAction;
    const struct {
        const char* module;
        const char* field;  // nullptr: the module alone
        bool external;      // the field is marked as fed from outside
        A expected;
    } cases[] = {
        {"nm", nullptr, false, A::kEditRemote},
        // Any other module alone: the specifier display.
        {"f1", nullptr, false, A::kShowSpecifier},
        {"k1", nullptr, false, A::kShowSpecifier},
        {"f1", "gain", false, A::kEditValue},
        {"f1", "label", false, A::kEditValue},
        {"f1", "opstart_name", false, A::kEditValue},
        {"f1", "in", false, A::kEditInput},
        {"f2", "freq", false, A::kEditInput},
        // A control input holding a number is still an input.
        {"f1", "freq", false, A::kEditInput},
        // A count that the repeated fields depend on is changed with Add
        // or Delete Repeating Field.
        {"mix", "n", false, A::kUseAddRepeating},
        // The external mark comes before every other rule.
        {"f1", "gain", true, A::kExternalBox},
        {"f1", "in", true, A::kExternalBox},
        // A field of an external control is edited as any other.
        {"nm", "range", false, A::kEditValue},
    };
    for (const auto& c : cases) {
        d->selection.Clear();
        Module* m = M(c.module);
        ASSERT_NE(m, nullptr) << c.module;
        if (c.field) {
            ModuleField* f = F(c.module, c.field);
            ASSERT_NE(f, nullptr) << c.module << " " << c.field;
            const uint16_t flags = f->m_Flags;
            if (c.external) f->m_Flags |= kFieldExternal;
            d->selection.SelectField(f);
            EXPECT_EQ(DecideDoubleClick(ctx()), c.expected) << c.module << " " << c.field;
            f->m_Flags = flags;
        } else {
            d->selection.SelectModule(m, 0);
            EXPECT_EQ(DecideDoubleClick(ctx()), c.expected) << c.module;
        }
    }
    // A comment line is edited in place as text.
    Module* comment = d->program.At(2);
    ASSERT_TRUE(comment->IsComment());
    ASSERT_FALSE(comment->fields().empty());
    d->selection.Clear();
    d->selection.SelectField(comment->fields().front());
    EXPECT_EQ(DecideDoubleClick(ctx()), A::kEditValue);
    // Nothing selected.
    d->selection.Clear();
    EXPECT_EQ(DecideDoubleClick(ctx()), A::kNothing);
}

TEST_F(EditTest, DoubleClickOnACommentEditsItsText) {
    std::string text = kDoubleClickProgram;
    text.insert(text.find("KNOB"), ";a note\r\n");
    Load(text);
    Module* comment = d->program.At(1);
    ASSERT_TRUE(comment && comment->IsComment());
    d->selection.SelectField(comment->FieldAt(0));
    EXPECT_EQ(DecideDoubleClick(ctx()), DoubleClickAction::kEditValue);
}

}  // namespace
}  // namespace morvelin::testing
