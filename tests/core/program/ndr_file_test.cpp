// The program: head and tail, adding and deleting modules, resolving
// references, converting the head, and undoing all of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/layout/module_layout.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/module_build.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/field_attributes.h"
#include "core/settings/settings.h"
#include "core/ui/scripted_ui.h"
#include "core/undo/undo.h"
#include "tests/core/program/model_fixture.h"
#include "tests/support/box_checks.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        NdrDbase::ResetHeadOperatorChoice();
        LoadTestDatabase(db);
    }
    ScriptedUi ui;
    NdrDbase db;
};

// Reads a module line into the program before the tail, as the reader does.
Module* Read(NdrFile& p, const std::string& line) {
    StringTokens t(line);
    auto m = std::make_unique<Module>();
    if (ReadModule(p.database(), t, *m) != kBuildDone) return nullptr;
    return p.InsertAt(p.Count() - 1, std::move(m));
}

TEST_F(ProgramTest, NewProgram) {
    NdrFile p(db);
    ASSERT_TRUE(p.LoadNew("Empty"));
    ASSERT_EQ(p.Count(), 2u);
    EXPECT_EQ(p.First()->TypeName(), "HEADM");
    EXPECT_EQ(InstanceName(*p.First()), "adc");
    EXPECT_EQ(p.Last()->TypeName(), "TAIL");
    EXPECT_EQ(p.Author(), "tail");
    EXPECT_EQ(p.Title(), "Empty");
    EXPECT_EQ(FieldValueByName("obj_tag", AttributeCode::NAME, *p.m_Head), "Empty");
    EXPECT_EQ(p.m_Head, p.First());
    EXPECT_EQ(p.m_Tail, p.Last());
    ASSERT_NE(p.m_NullField, nullptr);
    EXPECT_EQ(FieldAttribute(*p.m_NullField, AttributeCode::NAME), "null");
    EXPECT_EQ(FieldAttribute(*p.m_NullObjField, AttributeCode::NAME), "nullobj");
    for (const ModuleField* f : p.m_Head->fields()) {
        if (f->Type() == FieldType::ED_SIGNAL) {
            EXPECT_EQ(f->source(), p.m_NullField);
        }
        if (f->Type() == FieldType::ED_USEROBJ) {
            EXPECT_EQ(f->source(), p.m_NullObjField);
        }
    }
    EXPECT_EQ(p.m_NullField->m_FanOut, 2);
    EXPECT_EQ(p.m_Head->UseCount(), 3);
    EXPECT_FLOAT_EQ(p.m_ZoomRatio, 1.0f);
    p.SetAuthor("someone");
    EXPECT_EQ(p.Author(), "someone");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ProgramTest, ViewModeComesFromTheSettings) {
    WriteIntSetting("Views", "mode", 2);
    EXPECT_EQ(NdrFile(db).GetViewMode(), ViewMode::kGraphic);
    WriteIntSetting("Views", "mode", 0);
    EXPECT_EQ(NdrFile(db).GetViewMode(), ViewMode::kNodrel);
}

TEST_F(ProgramTest, ViewModeShownAsTextAndSwitchToNodrel) {
    const struct {
        uint16_t stored;
        bool text;
    } cases[] = {{0, true}, {1, false}, {2, true}, {7, false}};
    for (const auto& c : cases) {
        WriteIntSetting("Views", "mode", c.stored);
        NdrFile p(db);
        EXPECT_EQ(p.ShownAsText(), c.text) << c.stored;
        // "as Nodrel" changes every mode but its own, and stores it.
        EXPECT_EQ(SwitchToNodrelMode(&p), c.stored != 0) << c.stored;
        EXPECT_EQ(p.GetViewMode(), ViewMode::kNodrel);
        EXPECT_EQ(ReadIntSetting("Views", "mode", -1), 0);
        EXPECT_FALSE(SwitchToNodrelMode(&p));
    }
    WriteIntSetting("Views", "mode", 2);
    EXPECT_FALSE(SwitchToNodrelMode(nullptr));
    EXPECT_EQ(ReadIntSetting("Views", "mode", -1), 0);
}

TEST_F(ProgramTest, NewProgramWithoutAHeadOperator) {
    NdrDbase empty;
    NdrFile p(empty);
    EXPECT_FALSE(p.LoadNew("Empty"));
    ASSERT_TRUE(ExpectOneBox(ui, "NdrFile::LoadNew", "Out of Memory"));
    EXPECT_EQ(p.Count(), 0u);
}

TEST_F(ProgramTest, ResolvesReferences) {
    NdrFile p(db);
    ASSERT_TRUE(p.LoadNew("Empty"));
    Read(p, "FILT filt-1 adc-left 0.5 1");
    Read(p, "FILT dup adc-right 0.5 1");
    Read(p, "FILT dup filt-1-out 0.5 1");
    Read(p, "FILT self dup-out 0.5 1");
    Read(p, "FILT dup2 dup-out 0.5 1");
    Read(p, "CTL c null-source");
    Read(p, "CTL d self-nosuch");
    Read(p, "TAPS t 2 1 1 adc-left");
    Read(p, "FILT tapuser t-out2 0.5 1");
    Module* self = p.At(4);
    SetInstanceName(*self, "dup");  // refers to its own name
    p.FindHeadTail();

    EXPECT_EQ(ResolveConnections(p, true), 2);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, "Cannot find signal: null-source");
    EXPECT_EQ(ui.boxes[0].caption, "Loading Nodrel");
    EXPECT_EQ(ui.boxes[0].icon, BoxIcon::Information);
    EXPECT_EQ(ui.boxes[1].text, "Cannot find signal: self-nosuch");
    EXPECT_EQ(p.GetViewMode(), ViewMode::kNodrel);

    auto srcOf = [&](size_t module, size_t field) {
        return p.At(module)->FieldAt(field)->source();
    };
    EXPECT_EQ(srcOf(1, 2), FindFieldByAttribute("left", AttributeCode::NAME, *p.m_Head));
    // filt-1-out splits at the last hyphen into filt-1 and out.
    EXPECT_EQ(srcOf(3, 2), p.At(1)->FieldAt(1));
    // The referring module's own name wins; otherwise the first in order.
    EXPECT_EQ(srcOf(4, 2), p.At(4)->FieldAt(1));
    EXPECT_EQ(srcOf(5, 2), p.At(2)->FieldAt(1));
    EXPECT_EQ(srcOf(9, 2), p.At(8)->FieldAt(5));  // repeated output tag out~1 at index 2
    // A numeric value stays a constant; unresolved values stay as text, flagged.
    EXPECT_EQ(srcOf(1, 3), nullptr);
    EXPECT_EQ(p.At(1)->FieldAt(3)->value(), "0.5");
    ModuleField* bad = p.At(6)->FieldAt(2);
    EXPECT_EQ(bad->value(), "null-source");
    EXPECT_TRUE(bad->m_Flags & kFieldUnresolved);
    EXPECT_EQ(p.At(2)->UseCount(), 1);
    EXPECT_EQ(p.At(4)->UseCount(), 1);

    ui.clear();
    NdrFile q(db);
    ASSERT_TRUE(q.LoadNew("Empty"));
    Read(q, "CTL c null-source");
    EXPECT_EQ(ResolveConnections(q, false), 0);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ProgramTest, AReferenceGoesToTheFirstHolderEvenWithALaterOneJustBefore) {
    // Resolving looks at the few modules before a reference first; a later
    // holder of the name there must not win over the first, further back.
    NdrFile p(db);
    ASSERT_TRUE(p.LoadNew("Empty"));
    Read(p, "FILT far adc-left 0.5 1");
    for (int i = 0; i < 6; ++i) Read(p, "FILT pad" + std::to_string(i) + " adc-left 0.5 1");
    Read(p, "FILT FAR adc-right 0.5 1");
    Read(p, "FILT user far-out 0.5 1");
    p.FindHeadTail();
    ASSERT_EQ(ResolveConnections(p, false), 0);
    EXPECT_EQ(p.At(9)->FieldAt(2)->source(), p.At(1)->FieldAt(1));
}

TEST_F(ProgramTest, DeletingAModuleThatFeedsSeveralInputs) {
    NdrFile p(db);
    ASSERT_TRUE(p.LoadNew("Empty"));
    Read(p, "CTL src adc-zero");
    Read(p, "FILT a adc-left src-out 1");
    Read(p, "CTL b src-out");
    Read(p, "FILT c a-out src-out 1");
    p.FindHeadTail();
    ASSERT_EQ(ResolveConnections(p, true), 0);
    Module* src = p.At(1);
    Module* a = p.At(2);
    ASSERT_EQ(src->UseCount(), 3) << Snapshot(p);
    const uint16_t nullUses = p.m_NullField->m_FanOut;

    UndoGroup root;
    const std::string before = Snapshot(p);
    {
        ScopedUndoGroup cmd("Delete Modules");
        p.DeleteModule(src);
        p.DeleteModule(a);
        // Each "DeleteModule" stands after the module's own disconnections
        // and before those of the inputs it fed.
        std::vector<std::string> names;
        for (size_t i = 0; i < cmd.group()->StepCount(); ++i)
            names.push_back(cmd.group()->StepAt(i)->GetName());
        const std::vector<std::string> expect = {"ChangeSource", "DeleteModule", "ChangeSource",
                                                 "ChangeSource", "ChangeSource", "ChangeSource",
                                                 "DeleteModule", "ChangeSource"};
        EXPECT_EQ(names, expect);
        cmd.commit();
    }
    ASSERT_EQ(p.Count(), 4u);
    EXPECT_EQ(p.At(1)->FieldAt(2)->value(), "0");  // b's control input
    EXPECT_EQ(p.At(1)->FieldAt(2)->source(), nullptr);
    Module* c = p.At(2);
    EXPECT_EQ(c->FieldAt(2)->source(), p.m_NullField);  // signal input to the null field
    EXPECT_EQ(c->FieldAt(3)->value(), "0");
    // a's own input was given to the null field when a was deleted, and
    // c's input that a fed went there too.
    EXPECT_EQ(p.m_NullField->m_FanOut, nullUses + 2);

    // The head and tail cannot be deleted.
    p.DeleteModule(p.m_Head);
    p.DeleteModule(p.m_Tail);
    EXPECT_EQ(p.Count(), 4u);

    root.UndoSteps(1);
    EXPECT_EQ(Snapshot(p), before);
    EXPECT_EQ(p.m_NullField->m_FanOut, nullUses);
}

TEST_F(ProgramTest, BuildEditUndoReturnsToTheFirstState) {
    NdrFile p(db);
    ASSERT_TRUE(p.LoadNew("Empty"));
    Read(p, "TAPS t 3 0.1 0.2 0.3 adc-left");
    Read(p, "FILT f t-out3 0.5 1");
    Read(p, "CTL k t-out2");
    p.FindHeadTail();
    ASSERT_EQ(ResolveConnections(p, true), 0);
    const std::string first = Snapshot(p);

    UndoGroup root;
    auto command = [&](const char* name, auto&& change) {
        ScopedUndoGroup g(name);
        change();
        g.commit();
    };
    Module* t = p.At(1);
    Module* f = p.At(2);
    command("gain", [&] { f->FieldAt(4)->ChangeText("0.25"); });
    command("add rep", [&] { ASSERT_NE(AddRepetition(*t->FieldAt(4), nullptr, *t), nullptr); });
    command("del rep", [&] {
        DeleteRepetition(*t->FieldAt(2), *t);
        p.DisconnectFrom(t, false);
    });
    command("hide", [&] { RevealField(0, *f->FieldAt(3)); });
    command("add", [&] {
        std::vector<std::unique_ptr<Module>> mods;
        mods.push_back(NewModule("FILT", "extra", db));
        mods.push_back(NewModule("CTL", "extra", db));
        p.AddModules(mods, f, true);
        p.MakeNameUnique(*p.At(3), 0);
        p.MakeNameUnique(*p.At(4), 0);
        p.DisconnectFrom(nullptr, false);
    });
    EXPECT_EQ(InstanceName(*p.At(3)), "extra1");  // clashed with the second one
    EXPECT_EQ(InstanceName(*p.At(4)), "extra");
    command("connect", [&] { SetSource(*p.At(3)->FieldAt(2), t->FieldAt(3), true, p); });
    command("delete", [&] { p.DeleteModule(t); });
    command("move", [&] {
        std::vector<std::unique_ptr<Module>> moved = p.TakeModules({f});
        p.AddModules(moved, p.At(p.Count() - 2), false);
    });
    ASSERT_NE(Snapshot(p), first);
    EXPECT_EQ(root.StepCount(), 8u);
    EXPECT_EQ(root.NewestStep()->GetName(), "move");
    root.UndoSteps(8);
    EXPECT_EQ(Snapshot(p), first);
    EXPECT_EQ(root.StepCount(), 0u);
    EXPECT_EQ(root.RecordedCount(), 0);
}

TEST_F(ProgramTest, AddModuleOutsideTheProgramAddsNothing) {
    NdrFile p(db), other(db);
    ASSERT_TRUE(p.LoadNew("Empty"));
    ASSERT_TRUE(other.LoadNew("Other"));
    std::unique_ptr<Module> m = NewModule("FILT", "f", db);
    EXPECT_FALSE(p.AddModule(m, other.m_Head, true));
    ASSERT_NE(m, nullptr);  // still the caller's
    EXPECT_EQ(p.Count(), 2u);
    EXPECT_TRUE(p.AddModule(m, p.m_Head, true));
    EXPECT_EQ(m, nullptr);
    Module* added = p.At(1);
    EXPECT_EQ(added->m_LayoutDirty, 1);
    EXPECT_EQ(added->m_Box.left, 0);  // placed inside the empty head box: 0 + 0 / 2
    EXPECT_EQ(added->m_Box.width(), 100);
}

TEST_F(ProgramTest, PlacementFollowsTheReferenceBox) {
    NdrFile p(db);
    ASSERT_TRUE(p.LoadNew("Empty"));
    Module* a = Add(p, "FILT", "a", p.m_Head);
    SetBox(300, 100, 100, *a);
    std::unique_ptr<Module> m = NewModule("FILT", "b", db);
    ASSERT_TRUE(p.AddModule(m, a, true));
    EXPECT_EQ(p.At(2)->m_Box.left, 350);
    EXPECT_EQ(p.At(2)->m_Box.top, 150);
    // After the head, the first signal output with a rectangle is the reference.
    ModuleField* left = FindFieldByAttribute("left", AttributeCode::NAME, *p.m_Head);
    left->m_ConnRect = {0, 36, 58, 60};
    std::unique_ptr<Module> n = NewModule("FILT", "c", db);
    ASSERT_TRUE(p.AddModule(n, p.m_Head, true));
    EXPECT_EQ(p.At(1)->m_Box.left, 58 + 29);
    EXPECT_EQ(p.At(1)->m_Box.top, 36 + 29);
    // A module with a box of its own (a pasted one) is placed from it.
    std::unique_ptr<Module> o = NewModule("FILT", "d", db);
    o->m_Box = {200, 100, 300, 200};
    ASSERT_TRUE(p.AddModule(o, p.m_Head, true));
    EXPECT_EQ(p.At(1)->m_Box.left, 250);
    EXPECT_EQ(p.At(1)->m_Box.top, 150);
    EXPECT_EQ(p.At(1)->m_Box.width(), 100);
}

// A connector rectangle at the far right of the coordinates: the module
// is placed beside it at the edge, not wrapped round to the left.
TEST_F(ProgramTest, PlacementBesideAConnectorAtTheEdgeDoesNotWrap) {
    NdrFile p(db);
    ASSERT_TRUE(p.LoadNew("Empty"));
    ModuleField* left = FindFieldByAttribute("left", AttributeCode::NAME, *p.m_Head);
    ASSERT_NE(left, nullptr);
    left->m_ConnRect = {20000, 36, 32000, 60};
    std::unique_ptr<Module> n = NewModule("FILT", "c", db);
    ASSERT_TRUE(p.AddModule(n, p.m_Head, true));
    EXPECT_GE(p.At(1)->m_Box.left, 32000);
    EXPECT_GE(p.At(1)->m_Box.top, 36);
}

TEST_F(ProgramTest, ConvertHeadToTheNewHead) {
    NdrFile p(db);
    {
        auto head = std::make_unique<Module>();
        StringTokens t("HEAD adc title tag adc-null");
        ASSERT_EQ(ReadModule(db, t, *head), kBuildDone);
        p.Append(std::move(head));
        auto tail = NewModule("TAIL", "tail", db);
        p.Append(std::move(tail));
    }
    Read(p, "FILT l adc-left 0.5 1");
    Read(p, "FILT r adc-right 0.5 1");
    Read(p, "FILT x adc-aux 0.5 1");
    Read(p, "CTL z adc-zero");
    p.FindHeadTail();
    ASSERT_EQ(p.m_Head->TypeName(), "HEAD");
    ASSERT_EQ(ResolveConnections(p, true), 0);  // converts the head at the end

    Module* h = p.m_Head;
    ASSERT_EQ(h, p.First());
    EXPECT_EQ(h->TypeName(), "HEADM");
    EXPECT_EQ(InstanceName(*h), "adc");
    EXPECT_EQ(p.Title(), "title");
    ModuleField* left = FindFieldByAttribute("left", AttributeCode::NAME, *h);
    ModuleField* right = FindFieldByAttribute("right", AttributeCode::NAME, *h);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // Old outputs were matched in order by type and null-ness, after
    // "right" had been moved behind "left": left takes the new "left" slot.
    EXPECT_EQ(p.At(1)->FieldAt(2)->source(), left);
    EXPECT_EQ(p.At(2)->FieldAt(2)->source(), right);
    // "aux" found no place in the new head: its input ends on the null field.
    EXPECT_EQ(p.At(3)->FieldAt(2)->source(), p.m_NullField);
    EXPECT_EQ(p.m_NullField->owner(), h);
    EXPECT_EQ(FieldAttribute(*p.At(4)->FieldAt(2)->source(), AttributeCode::NAME), "zero");
    for (const ModuleField* f : h->fields()) EXPECT_EQ(f->owner(), h);
    // Every use of the head is counted on the new head.
    int uses = 0;
    for (const ModuleField* f : h->fields()) uses += f->m_FanOut;
    EXPECT_EQ(h->UseCount(), uses);
    EXPECT_EQ(p.Count(), 6u);
}

// Uses of the old head that would pass the 16-bit count stop at its
// largest value instead of wrapping round to a few.
TEST_F(ProgramTest, ConvertHeadUseCountStopsAtTheLimit) {
    NdrFile p(db);
    {
        auto head = std::make_unique<Module>();
        StringTokens t("HEAD adc title tag adc-null");
        ASSERT_EQ(ReadModule(db, t, *head), kBuildDone);
        p.Append(std::move(head));
        auto tail = NewModule("TAIL", "tail", db);
        p.Append(std::move(tail));
    }
    Module* x = Read(p, "FILT x adc-aux 0.5 1");
    p.FindHeadTail();
    // "aux" feeds x and finds no place in the new head, so x ends on the
    // new head's null output: one use of the new head of its own.
    x->FieldAt(2)->LinkSource(FindFieldByAttribute("aux", AttributeCode::NAME, *p.m_Head));
    p.m_Head->m_UseCount = 65535;
    UpgradeHead(p);
    ASSERT_EQ(p.m_Head->TypeName(), "HEADM");
    EXPECT_EQ(x->FieldAt(2)->source(), p.m_NullField);
    EXPECT_EQ(p.m_Head->m_UseCount, 65535);
}

// A null output of the old head that the new head has no place for: the
// inputs it fed end completed like any empty input, and the new head
// counts only the uses of the fields it took over.
TEST_F(ProgramTest, ConvertHeadWhenTheNewHeadLacksANullOutput) {
    NdrDbase d;
    d.ParseText(
        Desc("TYPE:OPERATOR;OPERATOR_NAME:HEADM|TYPE:ED_STRING;NAME:opstart_name|"
             "TYPE:ED_STRING;NAME:obj_desription|TYPE:SIGNAL;NAME:null;CONNECT_TAG:null|"
             "TYPE:SIGNAL;NAME:left;CONNECT_TAG:left|TYPE:ED_SIGNAL;NAME:outl|TYPE:OPERATOREND") +
        Desc("TYPE:OPERATOR;OPERATOR_NAME:HEAD|TYPE:ED_STRING;NAME:opstart_name|"
             "TYPE:ED_STRING;NAME:obj_desription|TYPE:SIGNAL;NAME:null;CONNECT_TAG:null|"
             "TYPE:CONTROL;NAME:zero;CONNECT_TAG:zero|TYPE:SIGNAL;NAME:left;CONNECT_TAG:left|"
             "TYPE:ED_SIGNAL;NAME:outl|TYPE:OPERATOREND") +
        Desc("TYPE:OPERATOR;OPERATOR_NAME:TAIL|TYPE:ED_STRING;NAME:opstart_name|TYPE:OPERATOREND") +
        Desc("TYPE:OPERATOR;OPERATOR_NAME:CTL|TYPE:ED_STRING;NAME:opstart_name|"
             "TYPE:CONTROL;NAME:out;CONNECT_TAG:out|TYPE:ED_CONTROL;NAME:in|TYPE:OPERATOREND"));
    NdrFile p(d);
    {
        auto head = std::make_unique<Module>();
        StringTokens t("HEAD adc title adc-left");
        ASSERT_EQ(ReadModule(d, t, *head), kBuildDone);
        p.Append(std::move(head));
        p.Append(NewModule("TAIL", "tail", d));
    }
    Read(p, "CTL z adc-zero");
    Read(p, "CTL y z-out");
    p.FindHeadTail();
    ASSERT_EQ(ResolveConnections(p, true), 0);
    Module* h = p.m_Head;
    ASSERT_EQ(h->TypeName(), "HEADM");
    ModuleField* in = p.At(1)->FieldAt(2);
    EXPECT_EQ(in->source(), nullptr);
    EXPECT_EQ(in->value(), "0");
    int uses = 0;
    for (const ModuleField* f : h->fields()) uses += f->m_FanOut;
    EXPECT_EQ(uses, 1);  // outl fed by left
    EXPECT_EQ(h->UseCount(), uses);
    EXPECT_EQ(p.At(1)->UseCount(), 1);
    EXPECT_TRUE(ui.boxes.empty());
}

// Inputs left empty while the program had no null field are completed
// once it has one.
TEST_F(ProgramTest, CompletionWaitsForTheNullField) {
    NdrFile p(db);
    {
        auto head = std::make_unique<Module>();
        ASSERT_EQ(BuildModule(db, nullptr, "HEADM", *head), kBuildDone);
        p.Append(std::move(head));
        p.Append(NewModule("FILT", "f", db));
    }
    ModuleField* in = p.At(1)->FieldAt(2);
    p.DisconnectFrom(nullptr, false);  // no head known yet
    EXPECT_EQ(in->source(), nullptr);
    EXPECT_EQ(in->value(), "");
    p.FindHeadTail();
    ASSERT_NE(p.m_NullField, nullptr);
    p.DisconnectFrom(nullptr, false);
    EXPECT_EQ(in->source(), p.m_NullField);
}

// Completion visits the inputs noted as empty: one emptied in another
// program waits for that program, and one emptied while its module was
// in no program is completed once the module is back.
TEST_F(ProgramTest, EmptiedInputsAreCompletedByTheirOwnProgram) {
    NdrFile a(db), b(db);
    ASSERT_TRUE(a.LoadNew("A"));
    ASSERT_TRUE(b.LoadNew("B"));
    Module* fa = Add(a, "FILT", "fa", a.m_Head);
    Module* fb = Add(b, "FILT", "fb", b.m_Head);
    a.DisconnectFrom(nullptr, false);
    b.DisconnectFrom(nullptr, false);
    ModuleField* inA = fa->FieldAt(2);
    ModuleField* freqB = fb->FieldAt(3);
    ASSERT_EQ(inA->source(), a.m_NullField);

    inA->LinkSource(nullptr);
    freqB->SetValue("");
    b.DisconnectFrom(nullptr, false);
    EXPECT_EQ(freqB->value(), "0");
    EXPECT_EQ(inA->source(), nullptr);  // not b's to complete
    a.DisconnectFrom(nullptr, false);
    EXPECT_EQ(inA->source(), a.m_NullField);

    std::vector<std::unique_ptr<Module>> taken = a.TakeModules({fa});
    ASSERT_EQ(taken.size(), 1u);
    inA->LinkSource(nullptr);
    a.DisconnectFrom(nullptr, false);
    EXPECT_EQ(inA->source(), nullptr);
    a.AddModules(taken, a.m_Head, false);
    ASSERT_TRUE(a.Contains(fa));
    a.DisconnectFrom(nullptr, false);
    EXPECT_EQ(inA->source(), a.m_NullField);
}

TEST_F(ProgramTest, NameChecks) {
    NdrFile p(db);
    ASSERT_TRUE(p.LoadNew("Empty"));
    Module* a = Add(p, "FILT", "filter", p.m_Head);
    Module* b = Add(p, "FILT", "other", a);
    EXPECT_FALSE(p.InstanceNameIsFree(*InstanceNameField(*b), "FILTER"));
    EXPECT_TRUE(p.InstanceNameIsFree(*InstanceNameField(*b), "other"));
    EXPECT_TRUE(p.InstanceNameIsFree(*b->FieldAt(4), "filter"));  // not a name field
    SetInstanceName(*b, "Filter");
    p.MakeNameUnique(*b, 0);
    EXPECT_EQ(InstanceName(*b), "Filter1");
    EXPECT_EQ(p.FindModule("FILTER1"), b);
    EXPECT_EQ(p.FindModule("adc"), p.m_Head);
    EXPECT_EQ(p.FindModule("nosuch"), nullptr);
    EXPECT_EQ(p.FindNextOfType("filt", true), a);
    EXPECT_EQ(p.FindNextOfType("FILT", false), b);
    EXPECT_EQ(p.FindNextOfType("FILT", false), nullptr);
}

TEST_F(ProgramTest, UndoAfterTheProgramIsGoneDoesNoHarm) {
    UndoGroup root;
    {
        NdrFile p(db);
        ASSERT_TRUE(p.LoadNew("Empty"));
        {
            ScopedUndoGroup g("add");
            Module* f = Add(p, "FILT", "f", p.m_Head);
            SetSource(*f->FieldAt(2), p.m_NullField, true, p);
            g.commit();
        }
        {
            ScopedUndoGroup g("delete");
            p.DeleteModule(p.At(1));
            g.commit();
        }
        ASSERT_EQ(root.StepCount(), 2u);
    }
    // The program and every module are gone; the steps find nothing.
    root.UndoSteps(2);
    EXPECT_EQ(root.StepCount(), 0u);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ProgramTest, UndoOfAModuleDestroyedMeanwhile) {
    NdrFile p(db);
    ASSERT_TRUE(p.LoadNew("Empty"));
    UndoGroup root;
    Module* f;
    {
        ScopedUndoGroup g("edit");
        f = Add(p, "FILT", "f", p.m_Head);
        f->FieldAt(4)->ChangeText("0.5");
        g.commit();
    }
    {
        // Destroyed without recording anything.
        SuppressUndo quiet;
        p.DeleteModule(f);
    }
    EXPECT_EQ(p.Count(), 2u);
    root.UndoSteps(1);
    EXPECT_EQ(p.Count(), 2u);
    EXPECT_EQ(Snapshot(p).find("FILT"), std::string::npos);
}

}  // namespace

namespace {

// The program's name index gives the same names as the plain rule over
// the list of all instance names, call after call, however the names
// clash.
TEST_F(ProgramTest, IndexedUniqueNamesMatchThePlainRule) {
    const std::vector<std::string> names = {"f1", "f2", "f3", "f",  "F5", "g~2", "g2", "x^2",
                                            "f",  "f2", "h",  "f1", "f9", "g",   "f4", "F"};
    NdrFile p(db), q(db);
    ASSERT_TRUE(p.LoadNew("a"));
    ASSERT_TRUE(q.LoadNew("b"));
    for (const std::string& n : names) {
        Add(p, "FILT", n, p.At(p.Count() - 2));
        Add(q, "FILT", n, q.At(q.Count() - 2));
    }
    for (size_t i = 1; i + 1 < p.Count(); ++i) {
        p.MakeNameUnique(*p.At(i), 0);
        MakeUniqueName(*q.At(i), 0, q.NameFields());
        ASSERT_EQ(InstanceName(*p.At(i)), InstanceName(*q.At(i))) << i;
    }
    // A second pass with a separator, and after freeing names.
    SetInstanceName(*p.At(2), "zz");
    SetInstanceName(*q.At(2), "zz");
    for (size_t i = 1; i + 1 < p.Count(); ++i) {
        p.MakeNameUnique(*p.At(i), '~');
        MakeUniqueName(*q.At(i), '~', q.NameFields());
        ASSERT_EQ(InstanceName(*p.At(i)), InstanceName(*q.At(i))) << i;
    }
    std::vector<std::string> all;
    for (const ModuleField* f : p.NameFields()) all.push_back(FoldCase(f->value()));
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());  // all distinct
}

}  // namespace

namespace {

TEST_F(ProgramTest, RemovedModulesComeBackWhereTheyWere) {
    NdrFile p(db);
    ASSERT_TRUE(p.LoadNew("Empty"));
    Module* a = Add(p, "FILT", "a", p.m_Head);
    Module* b = Add(p, "FILT", "b", a);
    Module* c = Add(p, "FILT", "c", b);
    SetSource(*c->FieldAt(2), b->FieldAt(1), true, p);
    UndoGroup root;
    const std::string before = Snapshot(p);
    {
        ScopedUndoGroup cmd("cut");
        p.RemoveModules({a, c, p.m_Head, p.m_Tail});
        cmd.commit();
    }
    ASSERT_EQ(p.Count(), 3u);  // head, b, tail: head and tail stay
    EXPECT_EQ(p.At(1), b);
    EXPECT_EQ(b->UseCount(), 1);  // connections are not touched
    root.UndoSteps(1);
    EXPECT_EQ(Snapshot(p), before);
    EXPECT_EQ(p.At(1), a);
    EXPECT_EQ(p.At(3), c);
}

TEST_F(ProgramTest, ContentExtentLeavesOutHeadAndTail) {
    NdrFile p(db);
    ASSERT_TRUE(p.LoadNew("Empty"));
    EXPECT_TRUE(ContentExtent(p, kShowAll).isEmpty());
    Module* a = Add(p, "FILT", "a", p.m_Head);
    Module* b = Add(p, "FILT", "b", a);
    SetBox(100, 50, 100, *a);
    SetBox(400, 300, 100, *b);
    SetBox(-500, -500, 100, *p.m_Head);
    const Rect16 r = ContentExtent(p, kShowAll);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right, 500);
    EXPECT_EQ(r.bottom, 400);
    // The plain list counts every module.
    EXPECT_EQ(ContentExtent(static_cast<ModuleList&>(p), kShowAll).left, -500);
}

}  // namespace

// An old head with fewer output channels than the new head's default: the
// new head keeps its further channels, every count matches the repetitions
// written, and the title and the tag survive, so the converted program
// reads back as it was written.
TEST(ConvertHeadDemo, ConvertedHeadReadsBack) {
    NdrDbase::ResetHeadOperatorChoice();
    ScriptedUi ui;
    NdrDbase db;
    ASSERT_TRUE(db.LoadDatabase(std::string(MORVELIN_SOURCE_DIR) + "/data/demo_dbase.txt", 0));
    ASSERT_EQ(db.HeadOperatorName(), "HEADM");
    NdrDbase other;
    NdrFile p(other);
    ASSERT_GT(ReadProgramText("HEAD l ull t 1 - x\nTAIL t\n", &db, false, p), 0);
    EXPECT_EQ(&p.database(), &db);  // the given database became the program's
    ResolveConnections(p, false);   // "-" names no output: it stays as text
    ASSERT_EQ(p.m_Head->TypeName(), "HEADM");
    EXPECT_EQ(p.Title(), "ull");
    EXPECT_EQ(FieldValueByName(kTagField, AttributeCode::NAME, *p.m_Head), "t");
    // Every count equals its repetitions, numbered 1..n in order.
    std::map<const ModuleField*, std::vector<int>> groups;
    for (const ModuleField* f : p.m_Head->fields())
        if (f->m_RepeatField) groups[f->m_RepeatField].push_back(f->m_RepeatIndex);
    ASSERT_FALSE(groups.empty());
    for (const auto& [rf, idx] : groups) {
        EXPECT_EQ(rf->value(), std::to_string(idx.back()))
            << FieldAttribute(*rf, AttributeCode::NAME);
        for (size_t i = 0; i < idx.size(); ++i) EXPECT_EQ(idx[i], int(i) + 1);
    }
    const std::string text = ProgramText(p);
    EXPECT_NE(text.find("HEADM \"l\" \"ull\" \"t\" 2 2 - l-null 4 \"x\" l-nullobj"),
              std::string::npos)
        << text;

    NdrFile back(db);
    ASSERT_GT(ReadProgramText(text, &db, false, back), 0) << text;
    ResolveConnections(back, false);
    EXPECT_EQ(ProgramText(back), text);
    EXPECT_TRUE(ui.boxes.empty());
}

// An old head with more user-object inputs than the new head has places
// for: the extra one joins a group of user objects ending the new head,
// or else stays behind; either way what the conversion writes reads back.
TEST(ConvertHeadExtraUserObjects, ConvertedHeadReadsBack) {
    struct Case {
        const char* newTail;  // the new head's fields after "o"
        const char* written;
    };
    const Case cases[] = {
        {"TYPE:ED_USEROBJ;NAME:obj", "HEADM \"adc\" \"t\" adc-o\r\n"},
        {"TYPE:ED_INT;NAME:n;DEFAULT:1|TYPE:MULTIPLE;ACTION_SPECIFIER:@n|"
         "TYPE:ED_USEROBJ;NAME:obj~1|TYPE:MULTIPLEEND",
         "HEADM \"adc\" \"t\" 2 adc-o adc-o\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newTail);
        NdrDbase::ResetHeadOperatorChoice();
        ScriptedUi ui;
        NdrDbase d;
        d.ParseText(
            Desc(std::string(
                     "TYPE:OPERATOR;OPERATOR_NAME:HEADM|TYPE:ED_STRING;NAME:opstart_name|"
                     "TYPE:ED_STRING;NAME:obj_desription|TYPE:SIGNAL;NAME:null;CONNECT_TAG:null|"
                     "TYPE:USEROBJ;NAME:nullobj;CONNECT_TAG:nullobj|"
                     "TYPE:USEROBJ;NAME:o;CONNECT_TAG:o|") +
                 c.newTail + "|TYPE:OPERATOREND") +
            Desc("TYPE:OPERATOR;OPERATOR_NAME:HEAD|TYPE:ED_STRING;NAME:opstart_name|"
                 "TYPE:ED_STRING;NAME:obj_desription|TYPE:SIGNAL;NAME:null;CONNECT_TAG:null|"
                 "TYPE:USEROBJ;NAME:nullobj;CONNECT_TAG:nullobj|TYPE:USEROBJ;NAME:o;CONNECT_TAG:o|"
                 "TYPE:ED_USEROBJ;NAME:a|TYPE:ED_USEROBJ;NAME:b|TYPE:OPERATOREND") +
            Desc("TYPE:OPERATOR;OPERATOR_NAME:TAIL|TYPE:ED_STRING;NAME:opstart_name|TYPE:"
                 "OPERATOREND"));
        ASSERT_EQ(d.HeadOperatorName(), "HEADM");
        NdrFile p(d);
        ASSERT_GT(ReadProgramText("HEAD adc t adc-o adc-o\nTAIL tail\n", &d, false, p), 0);
        ASSERT_EQ(ResolveConnections(p, true), 0);
        ASSERT_EQ(p.m_Head->TypeName(), "HEADM");
        const std::string text = ProgramText(p);
        EXPECT_EQ(text.substr(0, text.find('\n') + 1), c.written);
        NdrFile back(d);
        EXPECT_GT(ReadProgramText(text, &d, false, back), 0) << text;
        EXPECT_EQ(back.Count(), 2u) << text;
        EXPECT_TRUE(ui.boxes.empty()) << text;
    }
}
