// re-Order on the chains it is meant for, its undo step and the modified
// flag.
#include "core/edit/reorder.h"

#include "core/edit/edit_commands.h"
#include "tests/core/edit/edit_fixture.h"
#include "tests/support/param_names.h"

namespace morvelin::testing {
namespace {

struct ReorderCase {
    const char* name;
    const char* program;
    const char* expected;  // instance names after re-Order
};

void PrintTo(const ReorderCase& c, std::ostream* os) { *os << c.name; }

class ReorderChains : public EditTest, public ::testing::WithParamInterface<ReorderCase> {};

TEST_P(ReorderChains, Order) {
    const ReorderCase& c = GetParam();
    Load(c.program);
    const std::string before = Names();
    EditContext x = ctx();
    const bool changed = ReOrder(x);
    EXPECT_EQ(Names(), c.expected);
    EXPECT_EQ(changed, before != c.expected);
    EXPECT_EQ(d->doc.IsModified(), changed);
    // The head and the tail are still found as such.
    EXPECT_EQ(d->program.m_Head, d->program.First());
    EXPECT_EQ(d->program.m_Tail, d->program.Last());
}

INSTANTIATE_TEST_SUITE_P(
    Edit, ReorderChains,
    ::testing::Values(
        // source -> filter -> head
        ReorderCase{"Chain",
                    "HEADM adc t t filt-out adc-null\r\nFILT filt src-out 440 1 x\r\n"
                    "FILT src adc-left 440 1 x\r\nTAIL tail\r\n",
                    "adc src filt tail"},
        // Modules that feed nothing keep their order, right after the head.
        ReorderCase{"Unconnected",
                    "HEADM adc t t b-out adc-null\r\nFILT u1 adc-left 440 1 x\r\n"
                    "FILT b adc-left 440 1 x\r\nFILT u2 adc-left 440 1 x\r\nTAIL tail\r\n",
                    "adc u1 u2 b tail"},
        // A knob feeding a reached signal module comes before the signal chain.
        ReorderCase{"ControlFirst",
                    "HEADM adc t t f2-out adc-null\r\nFILT f2 f1-out k-out 1 x\r\n"
                    "FILT f1 adc-left 440 1 x\r\nKNOB k 0.5\r\nTAIL tail\r\n",
                    "adc k f1 f2 tail"},
        ReorderCase{"OnlyHeadAndTail", "HEADM adc t t adc-null adc-null\r\nTAIL tail\r\n",
                    "adc tail"},
        // A null source does not feed: f stays with the unconnected modules.
        ReorderCase{"NullSource",
                    "HEADM adc t t g-out adc-null\r\nFILT g adc-null 440 1 x\r\n"
                    "FILT f adc-null 440 1 x\r\nTAIL tail\r\n",
                    "adc f g tail"},
        // A user-object source reached only through the user object it feeds
        // comes before its user; an unconnected module stays ahead of both.
        ReorderCase{"UserObjectChain",
                    "HEADM adc t t use-out adc-null\r\nOBJUSE use src-obj\r\n"
                    "OBJSRC src\r\nFILT u adc-null 440 1 x\r\nTAIL tail\r\n",
                    "adc u src use tail"}),
    ByCaseName());

TEST_F(EditTest, ReorderIsOneUndoStepThatRestoresTheOrder) {
    Load(kEditProgram);
    const std::string before = Names();
    EditContext x = ctx();
    ASSERT_TRUE(ReOrder(x));
    EXPECT_NE(Names(), before);
    EXPECT_EQ(UndoMenuText(), "Undo re-Order\tCtl+Z");
    UndoLast(x);
    EXPECT_EQ(Names(), before);
    EXPECT_FALSE(d->doc.IsModified());
    EXPECT_FALSE(CanUndo());
}

}  // namespace
}  // namespace morvelin::testing
