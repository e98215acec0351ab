// Redo: for every kind of undo step, doing a command, undoing it and
// redoing it gives the program that doing it once gave, compared through
// the plain text and the extended form; undoing and redoing again does too.
#include <functional>

#include "core/edit/clipboard.h"
#include "core/edit/edit_commands.h"
#include "core/edit/op_choice.h"
#include "core/edit/reorder.h"
#include "core/edit/supermod_commands.h"
#include "core/graphic/placement.h"
#include "core/layout/module_layout.h"
#include "core/supermod/smodule.h"
#include "core/textview/text_edit.h"
#include "tests/core/edit/edit_fixture.h"

namespace morvelin::testing {
namespace {

// Both forms of the program: what a file would hold either way.
struct Forms {
    std::string text;
    std::string archive;
    // Both forms have to match: two programs whose plain text agrees still count as different when
    // their extended form differs.
    bool operator==(const Forms& o) const { return text == o.text && archive == o.archive; }
};

// Adds to the editing fixture what the redo cases share: a snapshot to compare programs by, and a
// way to build a SuperModule and find it again.
class RedoTest : public EditTest {
public:
    // Reads the program without changing it. A failed archive is reported through EXPECT, so the
    // test goes on with whatever the archive string holds by then.
    Forms Snapshot() {
        Forms f{Text(), std::string()};
        std::string error;
        EXPECT_TRUE(ProgramArchive(d->program, f.archive, error)) << error;
        return f;
    }
    // Takes f1 and f2 out and combines them into a SuperModule that goes
    // where f1 was, as one command.
    void Combine() {
        ScopedUndoGroup g("Combine");
        // In kEditProgram k1 stands directly before f1, so inserting after it puts the SuperModule
        // in f1's old place. f1 itself cannot mark the spot, since it is taken out.
        Module* after = M("k1");
        // From here until s->AddModules receives them, the vector alone owns f1 and f2.
        std::vector<std::unique_ptr<Module>> taken = d->program.TakeModules({M("f1"), M("f2")});
        std::vector<std::unique_ptr<Module>> one;
        one.push_back(std::make_unique<SModule>());
        // The raw pointer is taken before the program receives the module from the vector; it is
        // needed afterwards to fill the SuperModule.
        SModule* s = static_cast<SModule*>(one.back().get());
        d->program.AddModules(one, after, false);
        s->AddModules("pair", std::move(taken), nullptr, false);
        d->doc.SetModified(true);
        g.commit();
    }
    // Searches by kind, not by name, and gives the first SuperModule in program order, or nullptr
    // when there is none. Callers look it up afresh instead of keeping a pointer from the setup.
    SModule* Pair() {
        for (const auto& m : d->program.modules())
            if (m->IsSuperModule()) return static_cast<SModule*>(m.get());
        return nullptr;
    }
};

struct RedoCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits or underscores.
    const char* name;
    // Run before the first snapshot (may record steps of its own).
    std::function<void(RedoTest&)> setup;
    // The command under test; records one entry in the history.
    std::function<void(RedoTest&)> command;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const RedoCase& c, std::ostream* os) { *os << c.name; }

ModuleFactory Factory(const NdrDbase& db, const char* op) {
    // The database is captured by reference and must outlive the factory; each call creates
    // another module.
    return [&db, op] { return CreateOperatorModule(db.FindOperator(op), db); };
}

// Each case starts from a freshly loaded kEditProgram. An ASSERT in these lambdas leaves only the
// lambda, so the test body has to check for fatal failures after calling one.
const RedoCase kCases[] = {
    {"ChangeText", nullptr,
     [](RedoTest& t) {
         ModuleField* f = t.F("f1", "gain");
         ASSERT_EQ(CommitFieldEdit(t.d->program, *f, f->value(), "0.5", t.d->doc.History()),
                   EditResult::Applied);
     }},
    {"ChangeSourceByTyping", nullptr,
     [](RedoTest& t) {
         ModuleField* f = t.F("f2", "freq");
         // f2's freq is fed by k1, so the text being replaced is the connection name "k1-out";
         // typing a number turns the connection into a plain value.
         ASSERT_EQ(CommitFieldEdit(t.d->program, *f, "k1-out", "0.75", t.d->doc.History()),
                   EditResult::Applied);
     }},
    {"AddModuleAndModuleCreation", nullptr,
     [](RedoTest& t) {
         EditContext x = t.ctx();
         t.d->selection.SelectModule(t.M("k1"), 0);
         ASSERT_EQ(AddModules(x, Factory(t.db, "FILT"), 2), 2);
     }},
    {"DeleteModuleFeedingInputs", nullptr,
     [](RedoTest& t) {
         EditContext x = t.ctx();
         t.d->selection.SelectModule(t.M("f1"), 0);
         // f1 feeds f2 and both mixer inputs, so Undo has three connections to restore besides the
         // module.
         ASSERT_EQ(DeleteSelectedModules(x), 1);
     }},
    {"AddFieldAndRepeatIndex", nullptr,
     [](RedoTest& t) {
         EditContext x = t.ctx();
         t.d->selection.SelectField(t.F("mix", "in2"));
         ASSERT_NE(AddRepeatingField(x), nullptr);
     }},
    {"DeleteField", nullptr,
     [](RedoTest& t) {
         EditContext x = t.ctx();
         // Taking the first of two repeats also renumbers the second: n becomes 1, and a lev1
         // remains but no lev2.
         t.d->selection.SelectField(t.F("mix", "lev1"));
         ASSERT_TRUE(DeleteRepeatingField(x));
     }},
    {"RevealField", nullptr,
     [](RedoTest& t) {
         EditContext x = t.ctx();
         t.d->selection.SelectField(t.F("f1", "gain"));
         ASSERT_TRUE(ToggleConnection(x));
     }},
    {"AddComment", nullptr,
     [](RedoTest& t) {
         EditContext x = t.ctx();
         t.d->selection.SelectModule(t.M("k1"), 0);
         ASSERT_NE(AddComment(x), nullptr);
     }},
    {"RemoveModuleOwned",
     [](RedoTest& t) {
         EditContext x = t.ctx();
         t.d->selection.SelectModule(t.M("k1"), 0);
         // Gives the command exactly one comment to remove. This step is recorded before the test
         // counts history entries, so it is not undone with the command.
         ASSERT_NE(AddComment(x), nullptr);
     },
     [](RedoTest& t) {
         EditContext x = t.ctx();
         ASSERT_EQ(RemoveAllComments(x), 1);
     }},
    {"MoveModules", nullptr,
     [](RedoTest& t) {
         t.d->selection.SelectModule(t.M("k1"), 0);
         ASSERT_EQ(MoveModulesOnto(t.d->program, t.d->selection, t.M("mix"), t.d->doc.History()),
                   MoveResult::Moved);
     }},
    {"CutAndPaste", nullptr,
     [](RedoTest& t) {
         EditContext x = t.ctx();
         t.d->selection.SelectModule(t.M("f2"), 0);
         ASSERT_TRUE(Cut(x));
         t.d->selection.SelectModule(t.M("mix"), 0);
         // The paste is its own entry; undo and redo take it first.
         ASSERT_TRUE(Paste(x));
     }},
    {"ReOrder",
     [](RedoTest& t) {
         // f1 after the mixer it feeds: the signal flow differs from the list.
         t.d->selection.SelectModule(t.M("f1"), 0);
         ASSERT_EQ(MoveModulesOnto(t.d->program, t.d->selection, t.M("mix"), t.d->doc.History()),
                   MoveResult::Moved);
     },
     [](RedoTest& t) {
         EditContext x = t.ctx();
         ASSERT_TRUE(ReOrder(x));
     }},
    {"MoveModuleBox", nullptr,
     [](RedoTest& t) {
         ScopedUndoGroup g("Move");
         // Comes before SetBox, while the module still has its old box.
         RecordMoveModule(*t.M("k1"));
         SetBox(300, 120, kModuleSize, *t.M("k1"));
         g.commit();
     }},
    {"OffsetAll",
     [](RedoTest& t) {
         // Keeps the placement below out of the history for the rest of this lambda.
         SuppressUndo quiet;
         int x = 40;
         // x grows before each use, so the boxes start at 100, 160, 220 and 280, all at height 80.
         for (const char* m : {"k1", "f1", "f2", "mix"}) SetBox(x += 60, 80, kModuleSize, *t.M(m));
     },
     [](RedoTest& t) {
         ScopedUndoGroup g("Offset");
         OffsetAll(25, 30, t.d->program);
         g.commit();
     }},
    {"SModuleAddModules", nullptr, [](RedoTest& t) { t.Combine(); }},
    {"HideInternalsOfAPlacedSuperModule",
     [](RedoTest& t) {
         // The boxes are set before combining because the SuperModule takes its place from them:
         // the command expects its left edge at 200, that of f1.
         SetBox(200, 100, kModuleSize, *t.M("f1"));
         SetBox(350, 300, kModuleSize, *t.M("f2"));
         t.Combine();
     },
     [](RedoTest& t) {
         SModule* s = t.Pair();
         ASSERT_NE(s, nullptr);
         ASSERT_EQ(s->m_Box.left, 200);
         t.d->selection.SelectModule(s, 0);
         EditContext x = t.ctx();
         ASSERT_TRUE(HideInternalsSelected(x));
     }},
    {"SModuleBreakApart", [](RedoTest& t) { t.Combine(); },
     [](RedoTest& t) {
         SModule* s = t.Pair();
         ASSERT_NE(s, nullptr);
         ScopedUndoGroup g("Break Apart");
         std::vector<std::unique_ptr<Module>> out;
         // The inner modules pass to the local vector, and the program then takes them from it. s
         // serves as the insertion point, so it must still be in the program at that moment.
         s->BreakApart(out);
         t.d->program.AddModules(out, s, false);
         g.commit();
     }},
};

class RedoEveryStep : public RedoTest, public ::testing::WithParamInterface<RedoCase> {};

// Compares three states: before the command, after it, and after each Undo and Redo. The first
// snapshot follows the setup, so the setup's changes belong to the starting state.
TEST_P(RedoEveryStep, UndoThenRedoGivesTheProgramOfDoingItOnce) {
    const RedoCase& c = GetParam();
    Load(kEditProgram);
    // A nullptr setup makes an empty std::function, which tests false and must not be called.
    if (c.setup) c.setup(*this);
    ASSERT_FALSE(HasFatalFailure());
    EditContext x = ctx();
    const Forms before = Snapshot();
    const size_t entries = d->doc.History()->StepCount();
    c.command(*this);
    ASSERT_FALSE(HasFatalFailure());
    const Forms done = Snapshot();
    // Without a visible change, the comparisons below would hold even if Undo and Redo did
    // nothing.
    ASSERT_FALSE(done == before) << "the command changed nothing";
    // Usually one, but Cut followed by Paste records two, and then both loops below run twice per
    // round.
    const size_t commandEntries = d->doc.History()->StepCount() - entries;
    ASSERT_GE(commandEntries, 1u);
    // The second round undoes what Redo has just rebuilt, so a redone step must itself be ready to
    // be undone again.
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < commandEntries; ++i) UndoLast(x);
        // The text is compared on its own first because a mismatch then prints both strings; the
        // check of both forms reports only true or false.
        EXPECT_EQ(Snapshot().text, before.text) << "round " << round;
        EXPECT_TRUE(Snapshot() == before) << "round " << round;
        ASSERT_TRUE(CanRedo());
        for (size_t i = 0; i < commandEntries; ++i) RedoLast(x);
        // Redoing as many entries as were undone must use up everything that can be redone.
        EXPECT_FALSE(CanRedo());
        EXPECT_EQ(Snapshot().text, done.text) << "round " << round;
        EXPECT_TRUE(Snapshot() == done) << "round " << round;
    }
    EXPECT_TRUE(ui.boxes.empty()) << ui.last().caption << ": " << ui.last().text;
}

INSTANTIATE_TEST_SUITE_P(Steps, RedoEveryStep, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RedoCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(RedoTest, MenuTextNewCommandAndModifiedFlag) {
    Load(kEditProgram);
    EditContext x = ctx();
    EXPECT_FALSE(CanRedo());
    EXPECT_EQ(RedoMenuText(), "Redo ");
    d->selection.SelectModule(M("k1"), 0);
    ASSERT_EQ(AddModules(x, Factory(db, "FILT"), 1), 1);
    ASSERT_TRUE(d->doc.IsModified());
    UndoLast(x);
    // Undoing the only recorded command brings the document back to its loaded state, so the flag
    // clears; Redo sets it again.
    EXPECT_FALSE(d->doc.IsModified());
    ASSERT_TRUE(CanRedo());
    EXPECT_EQ(RedoMenuText(), "Redo Add Module");
    RedoLast(x);
    EXPECT_TRUE(d->doc.IsModified());
    EXPECT_EQ(UndoMenuText(), "Undo Add Module\tCtl+Z");
    EXPECT_EQ(Names(), "adc k1 filt f1 f2 mix tail");
    // A new command after an Undo clears what could be redone.
    UndoLast(x);
    // The undone filt is gone, so the new comment goes directly after f1.
    d->selection.SelectModule(M("f1"), 0);
    ASSERT_NE(AddComment(x), nullptr);
    EXPECT_FALSE(CanRedo());
    RedoLast(x);  // nothing to redo: nothing changes
    EXPECT_EQ(Names(), "adc k1 f1 ; f2 mix tail");
}

// A field added, then given a value, then both undone: redoing both finds
// the same field again.
TEST_F(RedoTest, LaterStepsFindTheObjectsRedoBringsBack) {
    Load(kEditProgram);
    EditContext x = ctx();
    d->selection.SelectField(F("mix", "in2"));
    ASSERT_NE(AddRepeatingField(x), nullptr);
    // This pointer is kept across both Undos and Redos to be compared at the end.
    ModuleField* lev3 = F("mix", "lev3");
    ASSERT_NE(lev3, nullptr);
    ASSERT_EQ(CommitFieldEdit(d->program, *lev3, lev3->value(), "0.125", d->doc.History()),
              EditResult::Applied);
    const Forms done = Snapshot();
    // The first Undo takes back the value, the second the repeat itself. Redo runs the other way,
    // so the field exists again before its value is set.
    UndoLast(x);
    UndoLast(x);
    EXPECT_EQ(FindFieldIn(d->program, "mix", "lev3"), nullptr);
    RedoLast(x);
    RedoLast(x);
    // Compares addresses, not contents: an equal copy of the field would fail. Redo has to put the
    // same object back.
    EXPECT_EQ(F("mix", "lev3"), lev3);
    EXPECT_EQ(lev3->value(), "0.125");
    EXPECT_TRUE(Snapshot() == done);
}

}  // namespace
}  // namespace morvelin::testing
