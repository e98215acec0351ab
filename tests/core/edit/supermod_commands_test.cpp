// The SuperModule commands: Combine Modules, Break Apart, Create from File,
// Save to File, Rename, Hide Internals, and the rules of dialog 112.
#include "core/edit/supermod_commands.h"

#include <fstream>

#include "core/edit/edit_commands.h"
#include "core/layout/module_layout.h"
#include "core/library/library.h"
#include "core/supermod/smodule.h"
#include "tests/core/edit/edit_fixture.h"

namespace morvelin::testing {
namespace {

// f1 and f2 are placed at (200, 100) and (350, 300); mix uses f1's output
// twice and the head's left output uses f2's, k1 feeds f2 from outside.
const char* kPlaced =
    "HEADM adc \"Edit prog\" tag f2-out adc-null\r\n"
    "KNOB k1 0.25\r\n"
    "FILT f1 adc-left 440 1.0 \"\" ;=200,100,100,0\r\n"
    "FILT f2 f1-out k1-out 1.0 \"\" ;=350,300,100,0\r\n"
    "MIX mix 2 f1-out 0.5 f1-out 0.7\r\n"
    "TAIL tail\r\n";

// The library index is reached through one global object, so what a test scans into it would still
// be there for the tests that run after it. It is therefore cleared on both sides and pointed at a
// directory below the test's own.
class SuperModCommands : public EditTest {
public:
    void SetUp() override {
        EditTest::SetUp();
        LibraryIndex::Global().Clear();
        LibraryIndex::Global().SetDirectory((dir / "LIBRARY").string());
    }
    void TearDown() override {
        LibraryIndex::Global().Clear();
        EditTest::TearDown();
    }
    // Selects the named modules in order.
    void Select(std::initializer_list<const char*> names) {
        d->selection.Clear();
        // The control key lets a module join the selection instead of replacing it, so the names
        // end up selected together.
        for (const char* n : names) d->selection.SelectModule(M(n), kKeyControl);
    }
    // Dialog 112 answering OK with `name`.
    static SuperModuleNamer Namer(const std::string& name) {
        return [name](SModule& s) {
            s.m_Name = name;
            return true;
        };
    }
    // Leaves the new SuperModule as the only selected module, so a command on the selection can
    // follow without another Select.
    SModule* CombineF1F2(const char* name = "Pair") {
        Select({"f1", "f2"});
        auto c = ctx();
        return CombineModules(c, Namer(name));
    }
};

TEST_F(SuperModCommands, CombineTakesTheSelectionAndKeepsOutsideUsers) {
    Load(kPlaced);
    EXPECT_FALSE(CanCombineModules(ctx()));
    Select({"f1", "f2"});
    EXPECT_TRUE(CanCombineModules(ctx()));
    const std::string before = Text();
    // Held from before the command so that the later comparisons are by address: they succeed only
    // if the filters themselves moved into the SuperModule, not copies of them.
    ModuleField* f1out = F("f1", "out");
    ModuleField* f2out = F("f2", "out");

    auto c = ctx();
    SModule* s = CombineModules(c, Namer("Pair"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->TypeName(), "PAIR");
    EXPECT_EQ(InstanceName(*s), "pair");
    EXPECT_EQ(Names(), "adc k1 pair mix tail");
    EXPECT_EQ(d->selection.First(), s);
    EXPECT_EQ(d->selection.Count(), 1);
    EXPECT_TRUE(d->doc.IsModified());
    // The SuperModule takes the corner of f1, (200, 100), which is the upper left of the two.
    // Inner boxes are kept relative to it, so f2 at (350, 300) becomes (350 - 200, 300 - 100) =
    // (150, 200).
    EXPECT_EQ(s->m_Box.left, 200);
    EXPECT_EQ(s->m_Box.top, 100);
    EXPECT_EQ(s->InnerAt(1)->m_Box.left, 150);
    EXPECT_EQ(s->InnerAt(1)->m_Box.top, 200);
    // Nothing was rewired: the outside users still take the same fields.
    EXPECT_EQ(F("adc", "out_left")->source(), f2out);
    EXPECT_EQ(M("mix")->FieldAt(3)->source(), f1out);
    // Two uses of f1-out by mix and one of f2-out by the head. The use of f1-out by f2 is inside
    // the SuperModule and does not count.
    EXPECT_EQ(s->UseCount(), 3);
    EXPECT_EQ(UndoMenuText(), "Undo Make SuperMod\tCtl+Z");

    auto u = ctx();
    UndoLast(u);
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(Names(), "adc k1 f1 f2 mix tail");
}

// A namer that returns false is Cancel. The command then gives null and must leave no trace: same
// text, nothing to undo, and a document that does not count as modified.
TEST_F(SuperModCommands, CancelledNamingChangesNothing) {
    Load(kPlaced);
    Select({"f1", "f2"});
    const std::string before = Text();
    auto c = ctx();
    EXPECT_EQ(CombineModules(c, [](SModule&) { return false; }), nullptr);
    EXPECT_EQ(Text(), before);
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(d->doc.IsModified());
}

// The selection may include the head and the tail, but the command passes over them, so of three
// selected modules only k1 goes inside. One module is enough to make a SuperModule.
TEST_F(SuperModCommands, HeadAndTailStayOutOfTheSuperModule) {
    Load(kPlaced);
    Select({"adc", "k1", "tail"});
    auto c = ctx();
    SModule* s = CombineModules(c, Namer("Knobs"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->InnerCount(), 1u);
    EXPECT_EQ(Names(), "adc knobs f1 f2 mix tail");
}

struct BreakCase {
    const char* name;
    int moveTo;  // the SuperModule's new left, or -1
    int left1, top1, left2, top2;
};

// Failures name the case instead of printing its bytes.
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class BreakApartPlaces : public SuperModCommands,
                         public ::testing::WithParamInterface<BreakCase> {};

// Break Apart has to add the SuperModule's present corner to each inner box, so that a moved
// SuperModule takes its modules along. The connections must survive, and one undo step must
// restore the whole.
TEST_P(BreakApartPlaces, ModulesComeBackAtProgramCoordinates) {
    const BreakCase& bc = GetParam();
    Load(kPlaced);
    SModule* s = CombineF1F2();
    ASSERT_NE(s, nullptr);
    if (bc.moveTo >= 0) SetBox(bc.moveTo, 100, 100, *s);
    EXPECT_NE(SelectedSuperModule(ctx()), nullptr);
    auto c = ctx();
    EXPECT_EQ(BreakApartSelected(c), 2);
    EXPECT_EQ(Names(), "adc k1 f1 f2 mix tail");
    EXPECT_EQ(M("f1")->m_Box.left, bc.left1);
    EXPECT_EQ(M("f1")->m_Box.top, bc.top1);
    EXPECT_EQ(M("f2")->m_Box.left, bc.left2);
    EXPECT_EQ(M("f2")->m_Box.top, bc.top2);
    EXPECT_EQ(d->selection.Count(), 2);
    EXPECT_FALSE(InstanceNameField(*M("f1"))->m_Flags & kFieldAlwaysHidden);
    EXPECT_EQ(F("adc", "out_left")->source(), F("f2", "out"));
    EXPECT_EQ(UndoMenuText(), "Undo BreakApart\tCtl+Z");

    // Undo gives the SuperModule back, whole.
    auto u = ctx();
    UndoLast(u);
    EXPECT_EQ(Names(), "adc k1 pair mix tail");
    ASSERT_TRUE(M("pair")->IsSuperModule());
    SModule* back = static_cast<SModule*>(M("pair"));
    ASSERT_EQ(back->InnerCount(), 2u);
    EXPECT_EQ(F("adc", "out_left")->source(),
              FindFieldByAttribute("out", AttributeCode::NAME, *back->InnerAt(1)));
}

// The offset of f2 inside the pair is (150, 200). At its place that gives left 200 + 150 = 350,
// after the move 250 + 150 = 400. The pair's top stays 100, so f2 comes out at 100 + 200 = 300
// both times.
INSTANTIATE_TEST_SUITE_P(Places, BreakApartPlaces,
                         ::testing::Values(BreakCase{"AtItsPlace", -1, 200, 100, 350, 300},
                                           BreakCase{"AfterAMove", 250, 250, 100, 400, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

// Breaking apart works on one level only: the outer SuperModule gives back pair and mix, hence the
// count of 2, while pair stays closed. The name field of pair is hidden as long as it is nested
// and can be shown once it is back in the program.
TEST_F(SuperModCommands, NestedCombineHidesAndBreakApartShowsTheInnerName) {
    Load(kPlaced);
    SModule* inner = CombineF1F2();
    ASSERT_NE(inner, nullptr);
    Select({"pair", "mix"});
    auto c = ctx();
    SModule* outer = CombineModules(c, Namer("Outer"));
    ASSERT_NE(outer, nullptr);
    EXPECT_TRUE(inner->NameField()->m_Flags & kFieldAlwaysHidden);
    EXPECT_EQ(QualifiedName(*inner->InnerAt(1)), "outer/pair/f2");
    auto b = ctx();
    EXPECT_EQ(BreakApartSelected(b), 2);
    EXPECT_FALSE(inner->NameField()->m_Flags & kFieldAlwaysHidden);
    EXPECT_EQ(Names(), "adc k1 pair mix tail");
}

TEST_F(SuperModCommands, OnlyOneSelectedSuperModuleEnablesItsCommands) {
    Load(kPlaced);
    Select({"f1"});
    EXPECT_EQ(SelectedSuperModule(ctx()), nullptr);
    SModule* s = CombineF1F2();
    EXPECT_EQ(SelectedSuperModule(ctx()), s);
    Select({"pair", "mix"});
    EXPECT_EQ(SelectedSuperModule(ctx()), nullptr);
    auto c = ctx();
    EXPECT_EQ(BreakApartSelected(c), 0);
    EXPECT_FALSE(HideInternalsSelected(c));
}

TEST_F(SuperModCommands, HideInternalsLeavesOnlyTheOutsideConnectors) {
    Load(kPlaced);
    SModule* s = CombineF1F2();
    auto c = ctx();
    ASSERT_TRUE(HideInternalsSelected(c));
    EXPECT_EQ(UndoMenuText(), "Undo Hide All Fields\tCtl+Z");
    std::vector<std::string> shown;
    // The SuperModule's list also holds the fields of its inner modules, so the owner is needed to
    // tell them apart. The input of f2 is missing from the expected list because f1 feeds it from
    // inside, and constants such as 440 are missing because nothing outside is connected to them.
    for (ModuleField* f : s->fields())
        if (!f->IsHidden())
            shown.push_back(InstanceName(*f->owner()) + "-" +
                            FieldAttribute(*f, AttributeCode::NAME));
    // f1's input from the head, f1's and f2's outputs used outside, f2's
    // control from the knob, and the instance name (inner names are made
    // unique with the "~" separator).
    EXPECT_EQ(shown, (std::vector<std::string>{"pair-opstart_name", "f1~-out", "f1~-in", "f2~-out",
                                               "f2~-freq"}));
}

TEST_F(SuperModCommands, SaveToFileAndCreateFromFileRoundTrip) {
    Load(kPlaced);
    SModule* s = CombineF1F2();
    ASSERT_NE(s, nullptr);
    const std::string path = (dir / "pair.ndx").string();
    auto c = ctx();
    ASSERT_TRUE(SaveSuperModuleToFile(c, path));

    // The loaded copy is expected behind the selected mix and before the tail. As the instance
    // name pair is taken, the copy becomes pair1, while its type name stays PAIR.
    Select({"mix"});
    auto c2 = ctx();
    SModule* loaded = CreateFromFile(c2, path);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->TypeName(), "PAIR");
    EXPECT_EQ(Names(), "adc k1 pair mix pair1 tail");
    EXPECT_EQ(d->selection.First(), loaded);
    // A copy from a file has no outside connections: its signal input is
    // fed by the head's null source again.
    EXPECT_EQ(loaded->InnerAt(0)->FieldAt(2)->source(), d->program.m_NullField);
    EXPECT_EQ(UndoMenuText(), "Undo loadSuperMod\tCtl+Z");
    // Not where it stood in the file's program: the view places it.
    EXPECT_TRUE(loaded->m_Box.isEmpty());
    // The inside keeps its arrangement.
    EXPECT_EQ(loaded->InnerAt(1)->m_Box.left, 150);
    EXPECT_EQ(loaded->InnerAt(1)->m_Box.top, 200);
}

TEST_F(SuperModCommands, CreateFromFileThatCannotBeReadSaysSo) {
    Load(kPlaced);
    const std::string before = Text();
    auto c = ctx();
    EXPECT_EQ(CreateFromFile(c, (dir / "missing.ndr").string()), nullptr);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.last().text, "Cannot load nodrel");
    EXPECT_EQ(ui.last().caption, "");
    EXPECT_EQ(Text(), before);
}

TEST_F(SuperModCommands, RenameKeepsTheTypedCase) {
    Load(kPlaced);
    CombineF1F2();
    // Combining has already marked the document as modified. Without this reset the last check
    // would hold even if Rename did not set the flag.
    d->doc.SetModified(false);
    auto c = ctx();
    EXPECT_TRUE(RenameSuperModule(c, Namer("Duo")));
    // The SuperModule is still found as pair, since Rename changes the type name and not the
    // instance name. Combining turned Pair into PAIR, whereas Rename takes Duo as typed.
    EXPECT_EQ(M("pair")->TypeName(), "Duo");
    EXPECT_TRUE(d->doc.IsModified());
}

// ---- dialog 112 ----

struct NameCase {
    const char* label;
    const char* typed;
    bool free;
};

// Failures name the case instead of printing its bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class NamingRules : public SuperModCommands, public ::testing::WithParamInterface<NameCase> {};

// Puts the kinds of taken name in place before asking: operators, the SuperModule pair and a
// library component. The naming is opened for the second SuperModule, whose own name must stay
// allowed.
TEST_P(NamingRules, OkFollowsIsNameFree) {
    Load(kPlaced);
    SModule* pair = CombineF1F2("Pair");
    Select({"k1", "mix"});
    auto c = ctx();
    SModule* other = CombineModules(c, Namer("Other"));
    ASSERT_NE(other, nullptr);
    // A library component named Reverb.
    std::filesystem::create_directories(dir / "LIBRARY");
    ASSERT_TRUE(SaveAsProgram(*pair, db, (dir / "LIBRARY" / "REVERB00.ndx").string(), "Reverb"));
    LibraryIndex::Global().Scan(db, (dir / "LIBRARY.NDX").string());
    ASSERT_NE(LibraryIndex::Global().FindComponent("REVERB"), nullptr);
    SuperModuleNaming naming(d->program, *other);
    EXPECT_TRUE(naming.OkEnabled());
    naming.SetName(GetParam().typed);
    EXPECT_EQ(naming.OkEnabled(), GetParam().free) << GetParam().typed;
}

// Names are compared without regard to case or trailing blanks: filt clashes with FILT and "Knob "
// with KNOB. OTHER is free because it is the name of the very module being named, but pair belongs
// to a different one. Blanks alone are refused like an empty name.
INSTANTIATE_TEST_SUITE_P(Names, NamingRules,
                         ::testing::Values(NameCase{"Fresh", "Stereo", true},
                                           NameCase{"OwnName", "OTHER", true},
                                           NameCase{"OperatorOtherCase", "filt", false},
                                           NameCase{"OperatorTrailingBlank", "Knob ", false},
                                           NameCase{"AnotherSuperModule", "pair", false},
                                           NameCase{"LibraryComponentOtherCase", "reverb", false},
                                           NameCase{"Blank", "  ", false},
                                           NameCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.label); });

// The placeholder name does not pass as a real one: OK is grey, and Accept refuses as well if it
// is called regardless.
TEST_F(SuperModCommands, NamingOpensWithOkGreyForTheNewName) {
    Load(kPlaced);
    SModule fresh;
    fresh.m_Name = kNewSuperModName;
    SuperModuleNaming naming(d->program, fresh);
    EXPECT_FALSE(naming.OkEnabled());
    EXPECT_FALSE(naming.Accept(fresh));
    naming.SetName("Stereo");
    naming.description = "two in a row";
    naming.SetReplacement(1, "250");
    EXPECT_TRUE(naming.RowEnabled(1));
    EXPECT_TRUE(naming.KeyEnabled(1));
    EXPECT_FALSE(naming.RowEnabled(0));
    ASSERT_TRUE(naming.Accept(fresh));
    EXPECT_EQ(fresh.m_Name, "Stereo");
    EXPECT_EQ(fresh.m_Description, "two in a row");
    // Bit n stands for row n, so a replacement on row 1 alone gives 1 << 1 = 0x02.
    EXPECT_EQ(fresh.m_Subs.bits, 0x02);
    EXPECT_EQ(fresh.m_Subs.replacements[1], "250");
    naming.SetReplacement(1, "");
    EXPECT_FALSE(naming.KeyEnabled(1));
}

// Row 3 has no replacement, yet its empty key stops Accept. A refused Accept must not write the
// key into the module, which still has the ^4 it started with.
TEST_F(SuperModCommands, AnEmptyKeyRefusesOkEvenOnAnUntickedRow) {
    Load(kPlaced);
    SModule fresh;
    fresh.m_Name = "Stereo";
    SuperModuleNaming naming(d->program, fresh);
    naming.keys[3].clear();
    EXPECT_FALSE(naming.Accept(fresh));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.last().text, "Key string has zero length");
    EXPECT_EQ(ui.last().caption, "Bad substitution string");
    EXPECT_EQ(fresh.m_Subs.keys[3], "^4");
}

}  // namespace
}  // namespace morvelin::testing
