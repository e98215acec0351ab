// SuperModules: combining, breaking apart, copying, hiding internals,
// names, substitutions in the written text, and programs made of them.
#include "core/supermod/smodule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/layout/module_layout.h"
#include "core/library/library.h"
#include "core/nodrel/field_text.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/field_attributes.h"
#include "core/undo/undo.h"
#include "tests/core/nodrel/nodrel_fixture.h"
#include "tests/support/files.h"

namespace morvelin::testing {
namespace {

class SuperModules : public NodrelTest {
protected:
    // Takes the named top-level modules out of the program, combines them
    // and puts the SuperModule where the first one was.
    SModule* Combine(std::vector<const char*> names, const char* name = "grp",
                     bool keepPlace = false) {
        std::vector<Module*> picked;
        for (const char* n : names) {
            Module* m = RequireModule(*program, n);
            if (!m) return nullptr;
            picked.push_back(m);
        }
        const int at = program->IndexOf(picked[0]);
        std::vector<std::unique_ptr<Module>> taken;
        for (Module* m : picked) taken.push_back(program->Take(m));
        auto s = std::make_unique<SModule>();
        SModule* raw = s.get();
        s->AddModules(name, std::move(taken), nullptr, keepPlace);
        program->InsertAt(size_t(at), std::move(s));
        return raw;
    }
};

const char* kTwoFilters =
    "HEADM adc t g f2-out adc-null\r\n"
    "KNOB k1 0.25\r\n"
    "FILT f1 adc-left k1-out 1 a ;=200,100,100,0\r\n"
    "FILT f2 f1-out 300 1 b ;=350,300,100,0\r\n"
    "TAIL tail\r\n";

TEST_F(SuperModules, CombineMakesBoxesRelativeAndBreakApartRestoresThem) {
    ASSERT_EQ(Read(kTwoFilters), 5);
    SModule* s = Combine({"f1", "f2"}, "Pair");
    EXPECT_EQ(s->TypeName(), "PAIR");
    EXPECT_EQ(InstanceName(*s), "pair");
    EXPECT_EQ(s->m_Box.left, 200);
    EXPECT_EQ(s->m_Box.top, 100);
    ASSERT_EQ(s->InnerCount(), 2u);
    EXPECT_EQ(s->InnerAt(0)->m_Box.left, 0);
    EXPECT_EQ(s->InnerAt(0)->m_Box.top, 0);
    EXPECT_EQ(s->InnerAt(1)->m_Box.left, 150);
    EXPECT_EQ(s->InnerAt(1)->m_Box.top, 200);
    // Field list: own instance name, then the inner modules' fields.
    ASSERT_EQ(s->FieldCount(), 1 + 6 + 6u);
    EXPECT_EQ(s->FieldAt(0)->owner(), s);
    EXPECT_EQ(s->FieldAt(1)->owner(), s->InnerAt(0));
    EXPECT_EQ(s->FieldAt(7)->owner(), s->InnerAt(1));
    EXPECT_EQ(s->InnerAt(0)->m_Parent, s);
    EXPECT_TRUE(InstanceNameField(*s->InnerAt(0))->m_Flags & kFieldAlwaysHidden);
    EXPECT_EQ(QualifiedName(*s->InnerAt(1)), "pair/f2");
    // Connections did not change; the outside use is the head's input.
    EXPECT_EQ(F("adc", "out_left")->source(),
              FindFieldByAttribute("out", AttributeCode::NAME, *s->InnerAt(1)));
    EXPECT_EQ(s->UseCount(), 1);
    EXPECT_EQ(program->FindModule("f2"), s->InnerAt(1));
    EXPECT_EQ(program->FindModule("pair"), s);

    SetBox(250, 100, kModuleSize, *s);
    std::vector<std::unique_ptr<Module>> out;
    s->BreakApart(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->m_Box.left, 250);
    EXPECT_EQ(out[0]->m_Box.top, 100);
    EXPECT_EQ(out[1]->m_Box.left, 400);
    EXPECT_EQ(out[1]->m_Box.top, 300);
    EXPECT_EQ(out[1]->m_Parent, out[1].get());
    EXPECT_FALSE(InstanceNameField(*out[0])->m_Flags & kFieldAlwaysHidden);
    EXPECT_EQ(s->FieldCount(), 0u);
    EXPECT_EQ(s->InnerCount(), 0u);
    // Released modules keep their connections.
    EXPECT_EQ(FindFieldByAttribute("in", AttributeCode::NAME, *out[1])->source(),
              FindFieldByAttribute("out", AttributeCode::NAME, *out[0]));
}

TEST_F(SuperModules, CombineDropsCommentLinesAndUndoBringsEverythingBack) {
    ASSERT_EQ(Read("HEADM adc t g adc-null adc-null\r\nKNOB k1 1 ;=200,100,100,0\r\n; note\r\n"
                   "KNOB k2 2 ;=350,300,100,0\r\nTAIL tail\r\n"),
              5);
    const std::string before = Text();
    UndoGroup history("history");
    {
        // The way "Combine Modules" does it: the SuperModule goes in first,
        // the modules come out, then they are combined.
        ScopedUndoGroup cmd("Make SuperMod");
        std::unique_ptr<Module> smod = std::make_unique<SModule>();
        SModule* s = static_cast<SModule*>(smod.get());
        ASSERT_TRUE(program->AddModule(smod, M(0), false));
        std::vector<std::unique_ptr<Module>> taken = program->TakeModules({M(2), M(3), M(4)});
        s->AddModules("g", std::move(taken), nullptr, false);
        EXPECT_EQ(s->InnerCount(), 2u);  // the comment line is dropped
        EXPECT_EQ(program->Count(), 3u);
        cmd.commit();
    }
    ASSERT_EQ(history.StepCount(), 1u);
    EXPECT_EQ(history.NewestStep()->GetName(), "Make SuperMod");
    std::string dump;
    history.NewestStep()->Dump(dump, 0);
    EXPECT_NE(dump.find("SModule::AddModules"), std::string::npos) << dump;
    history.UndoSteps(1);
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(program->FindModule("k2")->m_Parent, program->FindModule("k2"));
}

TEST_F(SuperModules, BreakApartCommandUndoesBackIntoTheSuperModule) {
    ASSERT_EQ(Read(kTwoFilters), 5);
    SModule* s = Combine({"f1", "f2"}, "pair");
    const std::string before = Text();
    UndoGroup history("history");
    {
        // The way "Break Apart" does it: release, insert, delete.
        ScopedUndoGroup cmd("BreakApart");
        std::vector<std::unique_ptr<Module>> out;
        s->BreakApart(out);
        program->AddModules(out, s, false);
        program->DeleteModule(s);
        cmd.commit();
    }
    EXPECT_EQ(program->Count(), 5u);
    EXPECT_EQ(program->FindModule("pair"), nullptr);
    history.UndoSteps(1);
    EXPECT_EQ(Text(), before);
    auto* back = static_cast<SModule*>(program->FindModule("pair"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->InnerCount(), 2u);
    EXPECT_EQ(back->InnerAt(1)->m_Box.left, 150);
    EXPECT_EQ(back->FieldCount(), 13u);
}

TEST_F(SuperModules, RepetitionsAddedInsideKeepTheFieldListsWhole) {
    ASSERT_EQ(Read("HEADM adc t g adc-null adc-null\r\nMIX mix 2 adc-left 0.5 adc-right 0.7\r\n"
                   "KNOB k 1\r\nTAIL tail\r\n"),
              4);
    SModule* inner = Combine({"mix"}, "inner");
    SModule* outer = Combine({"inner", "k"}, "outer");
    auto listed = [](const SModule& s) {
        std::vector<const ModuleField*> v;
        if (s.NameField()) v.push_back(s.NameField());
        for (size_t i = 0; i < s.InnerCount(); ++i)
            for (const ModuleField* f : s.InnerAt(i)->fields()) v.push_back(f);
        return v;
    };
    Module* mix = inner->InnerAt(0);
    UndoGroup history("history");
    ModuleField* first =
        AddRepetition(*FindFieldByAttribute("in2", AttributeCode::NAME, *mix), nullptr, *mix);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::vector<const ModuleField*>(inner->fields().begin(), inner->fields().end()),
              listed(*inner));
    EXPECT_EQ(std::vector<const ModuleField*>(outer->fields().begin(), outer->fields().end()),
              listed(*outer));
    EXPECT_GE(outer->FieldIndex(first), 0);
    DeleteRepetition(*first, *mix);
    EXPECT_EQ(outer->FieldIndex(first), -1);
    EXPECT_EQ(std::vector<const ModuleField*>(outer->fields().begin(), outer->fields().end()),
              listed(*outer));
    // The extended form of the program still reads back.
    std::string bytes, error;
    ASSERT_TRUE(ProgramArchive(*program, bytes, error)) << error;
    NdrFile back(db);
    EXPECT_TRUE(ReadProgramArchive(bytes, "x.ndx", back));
    EXPECT_EQ(ProgramText(back), Text());
}

// The SuperModule lists its inner modules' fields without owning them; a
// repetition deleted through the SuperModule's list goes to an undo step
// of the inner module that owned it, and undoing puts it back there.
TEST_F(SuperModules, ARepetitionDeletedThroughTheSuperModuleComesBackOnUndo) {
    ASSERT_EQ(Read("HEADM adc t g adc-null adc-null\r\nMIX mix 2 adc-left 0.5 adc-right 0.7\r\n"
                   "KNOB k 1\r\nTAIL tail\r\n"),
              4);
    SModule* s = Combine({"mix", "k"}, "grp");
    Module* mix = s->InnerAt(0);
    EXPECT_TRUE(s->Owns(s->NameField()));
    for (const ModuleField* f : mix->fields()) {
        EXPECT_FALSE(s->Owns(f));
        EXPECT_TRUE(mix->Owns(f));
    }
    const std::string before = Text();
    const size_t mixFields = mix->FieldCount();
    ModuleField* in2 = FindFieldByAttribute("in2", AttributeCode::NAME, *mix);
    ASSERT_NE(in2, nullptr);
    UndoGroup history("history");
    DeleteRepetition(*in2, *s);
    EXPECT_LT(mix->FieldCount(), mixFields);
    EXPECT_EQ(FindFieldByAttribute("in2", AttributeCode::NAME, *mix), nullptr);
    EXPECT_EQ(s->FieldCount(), 1 + mix->FieldCount() + s->InnerAt(1)->FieldCount());
    history.Undo();
    EXPECT_EQ(mix->FieldCount(), mixFields);
    EXPECT_EQ(s->FieldCount(), 1 + mix->FieldCount() + s->InnerAt(1)->FieldCount());
    EXPECT_EQ(Text(), before);
}

// Taking an inner field out through the SuperModule hands over the inner
// module's ownership; a field owned by nobody here comes back as nothing.
TEST_F(SuperModules, TakingAnInnerFieldHandsOverItsOwner) {
    ASSERT_EQ(Read(kTwoFilters), 5);
    SModule* s = Combine({"f1", "f2"});
    Module* f1 = s->InnerAt(0);
    ModuleField* gain = FindFieldByAttribute("gain", AttributeCode::NAME, *f1);
    ASSERT_NE(gain, nullptr);
    std::unique_ptr<ModuleField> taken = s->TakeField(gain);
    EXPECT_EQ(taken.get(), gain);
    EXPECT_EQ(s->FieldIndex(gain), -1);
    EXPECT_EQ(f1->FieldIndex(gain), -1);
    EXPECT_FALSE(f1->Owns(gain));
    // It still names its module, which remembers it as taken out.
    EXPECT_EQ(gain->owner(), f1);
    EXPECT_EQ(std::count(f1->detachedFields().begin(), f1->detachedFields().end(), gain), 1);
    EXPECT_EQ(s->TakeField(gain), nullptr);
    // Back into its module: owned and listed there and in the SuperModule.
    f1->AppendField(std::move(taken));
    EXPECT_TRUE(f1->Owns(gain));
    EXPECT_TRUE(f1->detachedFields().empty());
    EXPECT_GE(s->FieldIndex(gain), 0);
}

TEST_F(SuperModules, CloneKeepsInternalConnectionsAndLosesExternalOnes) {
    ASSERT_EQ(Read(kTwoFilters), 5);
    SModule* s = Combine({"f1", "f2"});
    s->m_Subs.bits = 1;
    s->m_Subs.replacements[0] = "9";
    s->m_Description = "d";
    std::unique_ptr<SModule> c = s->CloneSModule();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->TypeName(), s->TypeName());
    EXPECT_EQ(InstanceName(*c), InstanceName(*s));
    EXPECT_EQ(c->m_Subs.replacements[0], "9");
    EXPECT_EQ(c->m_Description, "d");
    EXPECT_EQ(c->m_Box, s->m_Box);
    ASSERT_EQ(c->FieldCount(), s->FieldCount());
    EXPECT_EQ(c->FieldAt(0)->m_Serial, s->FieldAt(0)->m_Serial);
    Module* cf1 = c->InnerAt(0);
    Module* cf2 = c->InnerAt(1);
    // f2.in <- f1.out is inside: kept, pointing into the copy.
    EXPECT_EQ(FindFieldByAttribute("in", AttributeCode::NAME, *cf2)->source(),
              FindFieldByAttribute("out", AttributeCode::NAME, *cf1));
    // f1.in <- adc-left and f1.freq <- k1-out come from outside: lost.
    EXPECT_EQ(FindFieldByAttribute("in", AttributeCode::NAME, *cf1)->source(), nullptr);
    EXPECT_EQ(FindFieldByAttribute("freq", AttributeCode::NAME, *cf1)->source(), nullptr);
    // The original is untouched.
    EXPECT_EQ(F("f1", "in")->source(), F("adc", "left"));
    EXPECT_EQ(c->UseCount(), 0);
}

TEST_F(SuperModules, HideInternalsLeavesOnlyOutsideConnectors) {
    ASSERT_EQ(Read("HEADM adc t g adc-null adc-null\r\n"
                   "KNOB k1 0.25\r\n"
                   "FILT f1 adc-left k1-out 1 a\r\n"
                   "TAIL tail\r\n"),
              4);
    SModule* s = Combine({"k1", "f1"});
    s->HideInternals(false, false);
    std::vector<std::string> visible;
    for (const ModuleField* f : s->fields())
        if (!IsFieldHidden(*f)) visible.push_back(FieldAttribute(*f, AttributeCode::NAME));
    // The own name, and f1's input fed from the head's left input.
    EXPECT_EQ(visible, (std::vector<std::string>{"opstart_name", "in"}));
    LayoutModule(kShowAll, *s);
    EXPECT_EQ(s->m_Rows, 4);
}

// The demo program's SuperModules show what Hide Internals leaves: only
// the connectors that lead outside, so no inner wire crosses their boxes.
TEST(SuperModuleDemo, ShowsOnlyTheConnectorsThatLeadOutside) {
    ScriptedUi ui;
    SetGlobalVisibilityLevel(0);
    NdrDbase::ResetHeadOperatorChoice();
    NdrDbase db;
    ASSERT_TRUE(db.LoadDatabase(std::string(MORVELIN_SOURCE_DIR) + "/data/demo_dbase.txt", 0));
    db.AddNodeOperators();
    NdrFile program(db);
    std::string reason;
    ASSERT_TRUE(ReadProgramFile(std::string(MORVELIN_SOURCE_DIR) + "/data/supermod_demo.ndx", db,
                                true, program, &reason))
        << reason;
    ResolveConnections(program, true);
    int smods = 0;
    for (const auto& m : program.modules()) {
        if (!m->IsSuperModule()) continue;
        ++smods;
        auto* s = static_cast<SModule*>(m.get());
        std::vector<bool> before;
        for (const ModuleField* f : s->fields()) before.push_back(IsFieldHidden(*f));
        s->HideInternals(false, false);
        std::vector<bool> after;
        for (const ModuleField* f : s->fields()) after.push_back(IsFieldHidden(*f));
        EXPECT_EQ(before, after) << s->TypeName();
        // Something is hidden, something shows.
        EXPECT_NE(std::count(before.begin(), before.end(), true), 0) << s->TypeName();
        EXPECT_NE(std::count(before.begin(), before.end(), false), 0) << s->TypeName();
    }
    EXPECT_EQ(smods, 2);

    // The plain demo is the same program without the visibility, which
    // the plain form does not carry through a reading.
    std::vector<Module*> all;
    for (const auto& m : program.modules()) m->CollectModules(all);
    for (Module* m : all)
        for (ModuleField* f : m->fields()) f->m_Level = 0;
    EXPECT_EQ(ProgramText(program),
              ReadFile(std::string(MORVELIN_SOURCE_DIR) + "/data/supermod_demo_plain.ndr"));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SuperModules, NestedSuperModuleNameIsHiddenWhileNested) {
    ASSERT_EQ(Read(kTwoFilters), 5);
    SModule* inner = Combine({"f1", "f2"}, "inner");
    SModule* outer = Combine({"inner", "k1"}, "outer");
    EXPECT_EQ(inner->m_Parent, outer);
    EXPECT_TRUE(inner->NameField()->m_Flags & kFieldAlwaysHidden);
    EXPECT_EQ(outer->FieldCount(), 1 + inner->FieldCount() + 3u);
    EXPECT_EQ(QualifiedName(*inner->InnerAt(0)), "outer/inner/f1");
    std::vector<std::unique_ptr<Module>> out;
    outer->BreakApart(out);
    EXPECT_FALSE(inner->NameField()->m_Flags & kFieldAlwaysHidden);
    EXPECT_EQ(inner->m_Parent, inner);
}

TEST_F(SuperModules, NamesAreFreeUnlessAnOperatorOrAnotherModuleHasThem) {
    ASSERT_EQ(Read(kTwoFilters), 5);
    SModule* s = Combine({"f1", "f2"}, "pair");
    EXPECT_FALSE(IsNameFree("filt", *program, s, LibraryIndex::Global()));
    EXPECT_FALSE(IsNameFree("Knob \t", *program, s, LibraryIndex::Global()));
    EXPECT_FALSE(IsNameFree("pair", *program, nullptr, LibraryIndex::Global()));
    EXPECT_TRUE(IsNameFree("pair", *program, s, LibraryIndex::Global()));
    EXPECT_TRUE(IsNameFree("other", *program, s, LibraryIndex::Global()));
    // A SuperModule nested in another still holds its name.
    Combine({"pair", "k1"}, "outer");
    EXPECT_FALSE(IsNameFree("PAIR", *program, nullptr, LibraryIndex::Global()));
}

TEST_F(SuperModules, SubstitutionsApplyToWrittenTextAndChainOutwards) {
    ASSERT_EQ(Read("HEADM adc t g adc-null adc-null\r\n"
                   "KNOB k1 ^1\r\n"
                   "KNOB k2 ^1\r\n"
                   "TAIL tail\r\n"),
              4);
    SModule* inner = Combine({"k1"}, "inner");
    inner->m_Subs.bits = 1;
    inner->m_Subs.replacements[0] = "^2";
    EXPECT_EQ(FieldText(*inner->InnerAt(0)->FieldAt(2), kFileForm), "\"^2\"");
    SModule* outer = Combine({"inner"}, "outer");
    outer->m_Subs.bits = 2;
    outer->m_Subs.replacements[1] = "7";
    EXPECT_EQ(FieldText(*inner->InnerAt(0)->FieldAt(2), kFileForm), "7");
    // The display form and the stored value are not substituted.
    EXPECT_EQ(FieldText(*inner->InnerAt(0)->FieldAt(2), kDisplayForm), "\"^1\"");
    EXPECT_EQ(inner->InnerAt(0)->FieldAt(2)->value(), "^1");
    // A top-level module is unchanged.
    EXPECT_EQ(FieldText(*F("k2", "value"), kFileForm), "\"^1\"");
    // Modules of a program without places keep none when combined: they
    // are placed where they are shown, not all stacked at 0,0.
    const std::string text = Text();
    EXPECT_NE(text.find(";Ss=GROUP 1 OUTER outer\r\n;Ss=GROUP 1 INNER inner\r\n"
                        "KNOB \"k1\" 7\r\n"),
              std::string::npos)
        << text;
}

TEST_F(SuperModules, SaveAsProgramAndBuildFromFileRoundTrip) {
    ASSERT_EQ(Read(kTwoFilters), 5);
    SModule* s = Combine({"f1", "f2"}, "pair");
    for (const char* name : {"pair.ndx", "pair.ndr"}) {
        SCOPED_TRACE(name);
        const std::string p = Path(name);
        ASSERT_TRUE(SaveAsProgram(*s, db, p));
        NdrFile saved(db);
        ASSERT_TRUE(ReadProgramFile(p, db, true, saved));
        ResolveConnections(saved, false);
        ASSERT_EQ(saved.Count(), 3u);
        EXPECT_EQ(saved.Title(), "pair");
        EXPECT_TRUE(saved.At(1)->IsSuperModule());

        std::unique_ptr<SModule> built = BuildFromFile(p, db);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(built->TypeName(), "PAIR");
        ASSERT_EQ(built->InnerCount(), 2u);
        // The inside connection is kept; f2's output, used by nothing
        // outside now, is hidden; f1's input had an outside source: cleared.
        Module* b1 = built->InnerAt(0);
        Module* b2 = built->InnerAt(1);
        EXPECT_EQ(FindFieldByAttribute("in", AttributeCode::NAME, *b2)->source(),
                  FindFieldByAttribute("out", AttributeCode::NAME, *b1));
        EXPECT_EQ(FindFieldByAttribute("in", AttributeCode::NAME, *b1)->source(), nullptr);
        EXPECT_TRUE(IsFieldHidden(*FindFieldByAttribute("gain", AttributeCode::NAME, *b1)));
        // That input is the connector where the SuperModule is inserted:
        // it stays as visible as it was stored, so it can be connected.
        EXPECT_FALSE(IsFieldHidden(*FindFieldByAttribute("in", AttributeCode::NAME, *b1)));
    }
    ui.clear();
    EXPECT_EQ(BuildFromFile(Path("none.ndr"), db), nullptr);
}

// Save to File of a SuperModule whose inputs are fed from outside: the
// copy in the file has lost those sources, and the file says they are
// unconnected. Writing it, reading it back and writing that again (as
// the editor, convert and check do) fires no internal check.
TEST_F(SuperModules, SaveToFileWritesAFileThatReadsBackWhole) {
    ASSERT_EQ(Read(kTwoFilters), 5);
    SModule* s = Combine({"f1", "f2"}, "pair");
    for (const char* name : {"pair.ndr", "pair.ndx"}) {
        SCOPED_TRACE(name);
        ui.clear();
        const std::string p = Path(name);
        ASSERT_TRUE(SaveAsProgram(*s, db, p));
        EXPECT_EQ(InternalChecks(ui), std::vector<std::string>{});
        if (std::string(name).ends_with(".ndr")) {
            const std::string text = ReadFile(p);
            EXPECT_EQ(text.find("\"\""), std::string::npos) << text;
        }
        NdrFile saved(db);
        ASSERT_TRUE(ReadProgramFile(p, db, true, saved));
        EXPECT_EQ(ResolveConnections(saved, true), 0);
        EXPECT_EQ(saved.m_EmptyInputsRead, 0);
        const std::string again = ProgramText(saved);
        EXPECT_EQ(InternalChecks(ui), std::vector<std::string>{});
        // f1's control input takes its default, its signal input the null.
        EXPECT_NE(again.find(" adc-null 440 1 \"a\""), std::string::npos) << again;
    }
}

// A file as older versions wrote it, with inputs of neither source nor
// value (""), reads with those inputs unconnected, counted, and writes
// again without an internal check.
TEST_F(SuperModules, EmptyInputsOfOlderFilesReadAsUnconnected) {
    const std::string p = Path("old.ndr");
    WriteFile(p,
              "HEADM adc t g adc-null adc-null\r\n"
              ";Ss=GROUP 2 PAIR pair\r\n"
              "FILT f1 \"\" \"\" 1 a\r\n"
              "FILT f2 f1-out 300 1 b\r\n"
              "TAIL tail\r\n");
    NdrFile old(db);
    ASSERT_TRUE(ReadProgramFile(p, db, true, old));
    EXPECT_EQ(old.m_EmptyInputsRead, 2);
    ResolveConnections(old, true);
    const std::string text = ProgramText(old);
    EXPECT_EQ(InternalChecks(ui), std::vector<std::string>{});
    EXPECT_NE(text.find("FILT \"f1\" adc-null 440 1"), std::string::npos) << text;
}

TEST_F(SuperModules, BuildFromFileOfManyModulesCombinesThem) {
    const std::string p = Path("many.ndr");
    WriteFile(p, kTwoFilters);
    std::unique_ptr<SModule> built = BuildFromFile(p, db);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->TypeName(), "T");  // the program's title
    EXPECT_EQ(built->InnerCount(), 3u);
    EXPECT_EQ(built->UseCount(), 0);
    for (size_t i = 0; i < built->InnerCount(); ++i)
        EXPECT_EQ(built->InnerAt(i)->m_Parent, built.get());
}

}  // namespace
}  // namespace morvelin::testing
