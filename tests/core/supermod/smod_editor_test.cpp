// Editing a SuperModule in its own window: the program the window shows,
// and the commit that puts the edited SuperModule back.
#include "core/supermod/smod_editor.h"

#include "core/edit/edit_commands.h"
#include "core/edit/supermod_commands.h"
#include "core/supermod/smodule.h"
#include "tests/core/edit/edit_fixture.h"

namespace morvelin::testing {
namespace {

// f1 is fed by the head's left input and k1 feeds f2: two inputs from
// outside; mix and the head use outputs of f1 and f2.
const char* kProgram =
    "HEADM adc \"Edit prog\" tag f2-out adc-null\r\n"
    "KNOB k1 0.25\r\n"
    "FILT f1 adc-left 440 1.0 \"\" ;=200,100,100,0\r\n"
    "FILT f2 f1-out k1-out 1.0 \"\" ;=350,300,100,0\r\n"
    "MIX mix 2 f1-out 0.5 f2-out 0.7\r\n"
    "TAIL tail\r\n";

class SuperModuleEditor : public EditTest {
public:
    void SetUp() override {
        EditTest::SetUp();
        Load(kProgram);
        d->selection.SelectModule(M("f1"), 0);
        d->selection.SelectModule(M("f2"), kKeyControl);
        auto c = ctx();
        smod = CombineModules(c, [](SModule& s) {
            s.m_Name = "Pair";
            return true;
        });
        ASSERT_NE(smod, nullptr);
        smod->m_Description = "two filters";
        editor = std::make_unique<NdrFile>(db);
        ASSERT_TRUE(FillSuperModuleEditor(*smod, d->program, *editor, links));
    }
    Module* E(const std::string& name) const { return editor->FindModule(name); }
    ModuleField* EF(const std::string& module, const std::string& field) const {
        return FindFieldByAttribute(field, AttributeCode::NAME, *E(module));
    }
    // The field of an inner module of the parent's SuperModule.
    ModuleField* Inner(const SModule& s, size_t i, const char* field) const {
        return FindFieldByAttribute(field, AttributeCode::NAME, *s.InnerAt(i));
    }

    SModule* smod = nullptr;
    std::unique_ptr<NdrFile> editor;
    std::vector<ExternalLink> links;
};

TEST_F(SuperModuleEditor, TheWindowShowsACopyBetweenAHeadAndATail) {
    std::string names;
    for (const auto& m : editor->modules()) names += InstanceName(*m) + " ";
    EXPECT_EQ(names, "adc f1 f2 tail ");
    EXPECT_EQ(editor->Title(), "PAIR");
    // Outputs used outside are marked; inputs from outside are flagged and
    // fed by the window's own null sources.
    EXPECT_TRUE(EF("f1", "out")->m_Flags & kFieldOutsideConnected);
    EXPECT_TRUE(EF("f1", "in")->m_Flags & kFieldExternal);
    EXPECT_EQ(EF("f1", "in")->source(), editor->m_NullField);
    EXPECT_TRUE(EF("f2", "freq")->m_Flags & kFieldExternal);
    EXPECT_EQ(EF("f2", "freq")->value(), "0");
    // f2's input from f1 is inside: kept.
    EXPECT_EQ(EF("f2", "in")->source(), EF("f1", "out"));
    ASSERT_EQ(links.size(), 2u);
    EXPECT_TRUE(links[0].real);
    EXPECT_EQ(links[0].inner, EF("f1", "in")->m_Serial);
    EXPECT_EQ(links[0].source, F("adc", "left")->m_Serial);
    // What the window shows for them: their sources outside.
    EXPECT_EQ(links[0].shown, "adc-left");
    EXPECT_EQ(links[1].shown, "k1-out");
    // The parent is untouched.
    EXPECT_EQ(Inner(*smod, 0, "in")->source(), F("adc", "left"));
}

TEST_F(SuperModuleEditor, CommitPutsTheChangeInPlaceWithItsConnections) {
    const std::string before = Text();
    ChangeText(*EF("f1", "freq"), "880");
    const size_t steps = d->doc.History()->StepCount();
    SModule* n = CommitSuperModuleEditor(d->program, smod, *editor, links);
    ASSERT_NE(n, nullptr);
    // One entry in the parent's history, nothing recorded beside it.
    EXPECT_EQ(d->doc.History()->StepCount(), steps + 1);
    EXPECT_EQ(d->program.IndexOf(n), 2);
    EXPECT_EQ(n->TypeName(), "PAIR");
    EXPECT_EQ(InstanceName(*n), "pair");
    EXPECT_EQ(n->m_Description, "two filters");
    EXPECT_EQ(n->m_Box.left, 200);
    EXPECT_EQ(Inner(*n, 0, "freq")->value(), "880");
    // Outside users and outside sources are as before.
    EXPECT_EQ(F("adc", "out_left")->source(), Inner(*n, 1, "out"));
    EXPECT_EQ(M("mix")->FieldAt(3)->source(), Inner(*n, 0, "out"));
    EXPECT_EQ(M("mix")->FieldAt(5)->source(), Inner(*n, 1, "out"));
    EXPECT_EQ(Inner(*n, 0, "in")->source(), F("adc", "left"));
    EXPECT_EQ(Inner(*n, 1, "freq")->source(), F("k1", "out"));
    EXPECT_EQ(Inner(*n, 1, "in")->source(), Inner(*n, 0, "out"));
    EXPECT_FALSE(Inner(*n, 0, "in")->m_Flags & (kFieldExternal | kFieldOutsideConnected));
    EXPECT_EQ(n->UseCount(), 3);
    EXPECT_EQ(UndoMenuText(), "Undo Edit SuperModule\tCtl+Z");

    auto u = ctx();
    UndoLast(u);
    EXPECT_EQ(Text(), before);
}

TEST_F(SuperModuleEditor, AnUnchangedCommitGivesTheSameProgram) {
    // Rebuilt without any change: the program text is the same.
    const std::string before = Text();
    ASSERT_NE(CommitSuperModuleEditor(d->program, smod, *editor, links), nullptr);
    EXPECT_EQ(Text(), before);
}

TEST_F(SuperModuleEditor, NothingIsCommittedWhenTheSuperModuleIsGone) {
    d->program.DeleteModule(smod);
    EXPECT_EQ(CommitSuperModuleEditor(d->program, smod, *editor, links), nullptr);
}

TEST_F(SuperModuleEditor, NestedSuperModulesEditOneLevelDeeper) {
    // A SuperModule inside the window's program is edited the same way.
    auto wdoc = std::make_unique<SimpleEditDocument>(*editor);
    ModuleSelection sel;
    sel.SetProgram(editor.get());
    sel.SelectModule(E("f1"), 0);
    sel.SelectModule(E("f2"), kKeyControl);
    EditContext c{*wdoc, sel, db, nullptr};
    SModule* inner = CombineModules(c, [](SModule& s) {
        s.m_Name = "Core";
        return true;
    });
    ASSERT_NE(inner, nullptr);
    NdrFile deeper(db);
    std::vector<ExternalLink> deeperLinks;
    ASSERT_TRUE(FillSuperModuleEditor(*inner, *editor, deeper, deeperLinks));
    ChangeText(*FindFieldByAttribute("gain", AttributeCode::NAME, *deeper.FindModule("f2")), "0.5");
    ASSERT_NE(CommitSuperModuleEditor(*editor, inner, deeper, deeperLinks), nullptr);
    SModule* n = CommitSuperModuleEditor(d->program, smod, *editor, links);
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->InnerCount(), 1u);
    ASSERT_TRUE(n->InnerAt(0)->IsSuperModule());
    const SModule& core = static_cast<const SModule&>(*n->InnerAt(0));
    EXPECT_EQ(Inner(core, 1, "gain")->value(), "0.5");
    EXPECT_EQ(F("adc", "out_left")->source(), Inner(core, 1, "out"));
    EXPECT_EQ(Inner(core, 0, "in")->source(), F("adc", "left"));
    EXPECT_EQ(Inner(core, 1, "freq")->source(), F("k1", "out"));
}

TEST(SuperModuleEditorTexts, TheCloseQuestionNamesTheSuperModule) {
    SModule s;
    s.m_Name = "Pair";
    EXPECT_EQ(SaveSuperModuleQuestion(s), "Save changes to \"Pair\" ?");
}

}  // namespace
}  // namespace morvelin::testing
