// External controls, the Add Operator choice, the input-connection choice
// and the text write-back.
#include <algorithm>
#include <iterator>
#include <map>

#include "core/edit/edit_commands.h"
#include "core/edit/external_control.h"
#include "core/edit/module_help.h"
#include "core/edit/op_choice.h"
#include "core/edit/text_writeback.h"
#include "core/supermod/smodule.h"
#include "tests/core/edit/edit_fixture.h"
#include "tests/core/program/model_fixture.h"
#include "tests/support/box_checks.h"

namespace morvelin::testing {
namespace {

// Every entry of both lists, as the dialog shows them.
TEST(RemoteLists, SourcesAndControllers) {
    // The position in this list is the source number that the other tests use: 13 is "mod wheel",
    // 15 "pitch wheel" and 28 "MIDI single".
    const char* const sources[] = {
        "off",        "high",      "mid",           "low",         "mod1",        "mod2",
        "mod3",       "mod4",      "pedal",         "tip",         "ring",        "user 1",
        "user 2",     "mod wheel", "chan pressure", "pitch wheel", "breath con",  "foot con",
        "portamento", "volume",    "balance",       "pan",         "expression",  "general 1",
        "general 2",  "general 3", "general 4",     "MIDI double", "MIDI single", "note on"};
    // Stops the build when the number of sources and this list no longer agree, before the loop
    // could read past the end.
    static_assert(std::size(sources) == kRemoteSourceCount);
    for (int i = 0; i < kRemoteSourceCount; ++i) EXPECT_STREQ(RemoteSourceText(i), sources[i]) << i;
    EXPECT_EQ(RemoteSourceText(-1), nullptr);
    // The list has 30 entries, 0 to 29, so 30 is the first number past its end.
    EXPECT_EQ(RemoteSourceText(30), nullptr);

    // Holds only the controllers that have a name. It is not const because the loop reads it with
    // [], which adds an empty string for a number not listed.
    std::map<int, std::string> named = {
        {0, "bank change"},   {1, "mod wheel"},      {2, "breath"},         {4, "foot"},
        {5, "port time"},     {6, "data entry"},     {7, "volume"},         {8, "balance"},
        {10, "pan"},          {11, "expression"},    {16, "general 1"},     {17, "general 2"},
        {18, "general 3"},    {19, "general 4"},     {64, "damper pedal"},  {65, "portamento"},
        {66, "sostenuto"},    {67, "soft pedal"},    {69, "hold 2"},        {70, "<on/off>"},
        {71, "<mix>"},        {72, "<feedback>"},    {73, "<depth>"},       {74, "<speed>"},
        {75, "<width>"},      {76, "<shift>"},       {77, "<delay>"},       {78, "<eq>"},
        {79, "<pan>"},        {80, "general 5"},     {81, "general 6"},     {82, "general 7"},
        {83, "general 8"},    {91, "effects depth"}, {92, "tremolo depth"}, {93, "chorus depth"},
        {94, "detune depth"}, {95, "phaser depth"},  {96, "data inc"},      {97, "data dec"},
        {98, "nonreg # LSB"}, {99, "nonreg # MSB"},  {100, "reg # LSB"},    {101, "reg # MSB"}};
    for (int n = 0; n < kControllerCount; ++n) {
        // Numbers below 10 get a second blank, so the names line up: "7:  volume" but "10: pan". A
        // controller without a name shows just this prefix, such as "3:  ".
        const std::string prefix = std::to_string(n) + (n < 10 ? ":  " : ": ");
        EXPECT_EQ(ControllerText(n), prefix + named[n]) << n;
    }
}

TEST(RemoteLists, Visibility) {
    // The rows sit at the points where the answer changes: 12 needs no channel and 13 does, 27 and
    // 28 need a controller number too, and 29 needs the channel alone.
    struct Row {
        int source;
        bool channel, controller;
    } rows[] = {{1, false, false}, {12, false, false}, {13, true, false}, {15, true, false},
                {27, true, true},  {28, true, true},   {29, true, false}};
    for (const Row& r : rows) {
        const std::optional<RemoteVisibility> v = RemoteVisibilityFor(r.source);
        // The loop reads through v next, so an empty result has to end the test here.
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(v->channel, r.channel) << r.source;
        EXPECT_EQ(v->controller, r.controller) << r.source;
    }
    EXPECT_FALSE(RemoteVisibilityFor(-1).has_value());
}

TEST(RemoteLists, RangeAndEntryChecks) {
    // The expected texts are the shortest that read back as the same 32-bit float: "0.3" is enough
    // for 0.3f, while a third needs eight digits.
    EXPECT_EQ(FormatRange(0.1f), "0.1");
    EXPECT_EQ(FormatRange(123456789.0f), "1.2345679e+08");
    EXPECT_EQ(FormatRange(12.5f), "12.5");
    EXPECT_EQ(FormatRange(0.3f), "0.3");
    EXPECT_EQ(FormatRange(1.0f / 3.0f), "0.33333334");
    EXPECT_EQ(FormatRange(0.0f), "0");
    // A returned value means the entry is refused. The second argument is a whole number from 0 to
    // 15, so 15 passes while 16, -1 and, further down, 1.5 do not.
    EXPECT_FALSE(CheckRemoteEntry("1.5", "15").has_value());
    EXPECT_TRUE(CheckRemoteEntry("1.5", "16").has_value());
    EXPECT_TRUE(CheckRemoteEntry("1.5", "-1").has_value());
    EXPECT_TRUE(CheckRemoteEntry("abc", "0").has_value());
    // Only decimal numbers that fit the 32-bit scale.
    EXPECT_TRUE(CheckRemoteEntry("0x10", "0").has_value());
    // 1e39 is a well-formed number but lies above the largest 32-bit float, about 3.4e38.
    EXPECT_TRUE(CheckRemoteEntry("1e39", "0").has_value());
    EXPECT_FALSE(CheckRemoteEntry(" -2.5e3 ", "0").has_value());
    EXPECT_EQ(ParseScale(" -2.5e3 "), -2500.0f);
    EXPECT_TRUE(CheckRemoteEntry("1", "1.5").has_value());
}

TEST_F(EditTest, RemoteSpec1RoundTrip) {
    Load(
        "HEADM adc t t adc-null adc-null\r\nKNOB k 0.5\r\nN_EXTCONTROL nm k-out 2.5 3845 "
        "1792\r\nTAIL tail\r\n");
    Module& m = *M("nm");
    // spec1 holds the source times 256 plus the channel: 3845 = 15 * 256 + 5. spec2 holds the
    // controller times 256: 1792 = 7 * 256.
    RemoteSettings s = ReadRemoteSettings(m);
    EXPECT_EQ(s.source, 15);
    EXPECT_STREQ(RemoteSourceText(s.source), "pitch wheel");
    EXPECT_EQ(s.channel, 5);
    EXPECT_EQ(s.controller, 7);
    EXPECT_FLOAT_EQ(s.scale, 2.5f);
    EXPECT_TRUE(s.canAuto);
    // Writing back unchanged settings must give the same two numbers, so reading and writing agree
    // on the packing.
    WriteRemoteSettings(m, s);
    EXPECT_EQ(F("nm", "spec1")->value(), "3845");
    EXPECT_EQ(F("nm", "spec2")->value(), "1792");
    s.source = 28;
    s.channel = 0;
    s.controller = -1;  // nothing chosen: spec2 stays
    s.scale = *AutoScale(m);
    WriteRemoteSettings(m, s);
    // With channel 0 only the source part is left, 28 * 256 = 7168.
    EXPECT_EQ(F("nm", "spec1")->value(), std::to_string(28 * 256));
    EXPECT_EQ(F("nm", "spec2")->value(), "1792");
    // The automatic scale is the width of the output's range: 8 - (-2) = 10.
    EXPECT_EQ(F("nm", "range")->value(), "10");  // the knob's output spans -2 .. 8
}

TEST_F(EditTest, AddRemoteOnAKnobOutput) {
    Load(kEditProgram);
    EditContext x = ctx();
    d->selection.SelectField(F("k1", "out"));
    ASSERT_TRUE(CanAddRemote(x));
    Module* shown = nullptr;
    // The callback plays the part of the dialog: it changes the new module's settings and returns
    // true to accept them.
    Module* m = AddRemote(x, [&](Module& mod) {
        shown = &mod;
        RemoteSettings s = ReadRemoteSettings(mod);
        s.source = 1;
        WriteRemoteSettings(mod, s);
        return true;
    });
    ASSERT_NE(m, nullptr);
    // The module shown to the callback is the one that ends up in the program, not a temporary
    // one.
    EXPECT_EQ(shown, m);
    EXPECT_EQ(Names(), "adc k1 f1 f2 mix nmidi1 tail");
    EXPECT_EQ(F("nmidi1", "ctrl in")->source(), F("k1", "out"));
    // Source 1 on channel 0 packs to 1 * 256 + 0 = 256.
    EXPECT_EQ(F("nmidi1", "spec1")->value(), "256");
    EXPECT_EQ(d->selection.First(), m);
    EXPECT_TRUE(CanEditRemote(x));
    EXPECT_TRUE(d->doc.IsModified());
    EXPECT_EQ(UndoMenuText(), "Undo Add remote\tCtl+Z");
    UndoLast(x);
    EXPECT_EQ(MaybeM("nmidi1"), nullptr);
    // Adding the module, connecting it and the settings written in the callback must all fall into
    // the one step just undone.
    EXPECT_FALSE(CanUndo());  // one command, one step
}

TEST_F(EditTest, OpChoiceGroupsAndRememberedIndexes) {
    {
        OpChoice c(db);
        const std::vector<std::string> groups = c.Groups();
        EXPECT_EQ(groups, (std::vector<std::string>{"CONTROL", "DELAY", "FILTER", "MIXER", "NODE",
                                                    "OBJECTS"}));
        EXPECT_EQ(c.SelectedGroup(), 0);
        EXPECT_EQ(c.OperatorNames(),
                  (std::vector<std::string>{"C_CONSTANT", "KNOB", "N_EXTCONTROL", "SCALE"}));
        c.SelectOperator(2);
        c.SelectGroup(0);  // the same group keeps the operator
        EXPECT_EQ(c.SelectedOperator(), 2);
        c.SelectOperator(1);
        c.SelectGroup(2);  // another group starts at its first operator
        EXPECT_EQ(c.SelectedOperator(), 0);
        c.SelectGroup(0);
        // KNOB has index 1 in group 0, and these are the two indexes the next choice must open
        // with.
        EXPECT_EQ(c.Accept(1), db.FindOperator("KNOB"));
    }
    OpChoice again(db);
    EXPECT_EQ(again.SelectedGroup(), 0);
    EXPECT_EQ(again.SelectedOperator(), 1);
    // The setting is written before "system" is constructed; with it on, a SYSTEM group that the
    // earlier list did not have comes last.
    WriteIntSetting(kQuentaraSection, kEmodeKey, 1);
    OpChoice system(db);
    EXPECT_EQ(system.Groups().back(), "SYSTEM");
    // The new module is named after its type.
    std::unique_ptr<Module> m = CreateOperatorModule(db.FindOperator("KNOB"), db);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(InstanceName(*m), "knob");
    // An operator that was not found gives no module, so a failed look-up can be passed straight
    // in.
    EXPECT_EQ(CreateOperatorModule(nullptr, db), nullptr);
}

TEST_F(EditTest, InputChoiceForAControlInputWithLimits) {
    Load(kEditProgram);
    ModuleField& in = *F("k1", "value");  // MINIMUM 0, MAXIMUM 10
    InputChoice c(d->program, in);
    EXPECT_EQ(c.Caption(), "Editing Control input");
    ASSERT_FALSE(c.Sources().empty());
    EXPECT_EQ(c.Sources()[0].name, kNumericEntry);
    EXPECT_EQ(c.SelectedSource(), 0);
    EXPECT_EQ(c.ValueText(), "0.25");
    EXPECT_TRUE(c.ShowValue() && c.ShowMinimum() && c.ShowMaximum());
    // Both limits are themselves allowed, so 0 and 10 pass while -0.5 and 11 do not. The value
    // counts, not the spelling: 1e1 is 10 and passes, 1e2 is 100 and fails. Blanks may stand
    // around the number but not inside it, and hexadecimal, inf, nan and a bare exponent are
    // refused.
    struct Row {
        const char* text;
        bool ok;
    } rows[] = {{"11", false},  {"10", true},   {"abc", false}, {"-0.5", false},
                {"0", true},    {"", false},    {"0x5", false}, {"inf", false},
                {"nan", false}, {"1e", false},  {"5.", true},   {".5", true},
                {"1e1", true},  {"1e2", false}, {" 5 ", true},  {"5 5", false}};
    for (const Row& r : rows) {
        c.SetValueText(r.text);
        EXPECT_EQ(c.OkEnabled(), r.ok) << r.text;
    }
    c.SetValueText(" 7 ");
    ASSERT_TRUE(c.Accept());
    EXPECT_EQ(in.value(), "7");  // no blanks inside the module's line
    // A module source: its control outputs by tag.
    InputChoice d2(d->program, in);
    // Stays -1 when k1 is not offered, which the check after the loop catches before the index is
    // used.
    int knob = -1;
    for (size_t i = 0; i < d2.Sources().size(); ++i)
        if (d2.Sources()[i].name == "k1") knob = int(i);
    ASSERT_GE(knob, 0);
    d2.SelectSource(knob);
    EXPECT_TRUE(d2.ShowOutputs());
    ASSERT_EQ(d2.Outputs().size(), 1u);
    EXPECT_EQ(d2.Outputs()[0].tag, "out");
    EXPECT_TRUE(d2.OkEnabled());
    // Connected to a source the list does not offer: "<numeric>", and OK
    // only once a number is typed.
    ModuleField& freq = *F("f2", "freq");
    // The flag is set directly on the knob's output, so f2's freq stays connected to an output
    // that can no longer be chosen.
    F("k1", "out")->m_Flags |= kFieldAlwaysHidden;
    InputChoice hidden(d->program, freq);
    EXPECT_EQ(hidden.SelectedSource(), 0);
    EXPECT_FALSE(hidden.OkEnabled());
    // A refused OK must leave the connection as it was; the next line checks that the source is
    // still the knob's output.
    EXPECT_FALSE(hidden.Accept());
    EXPECT_EQ(freq.source(), F("k1", "out"));
    hidden.SetValueText("300");
    EXPECT_TRUE(hidden.OkEnabled());
}

TEST_F(EditTest, InputChoiceForASignalInput) {
    Load(kEditProgram);
    InputChoice c(d->program, *F("f2", "in"));
    EXPECT_EQ(c.Caption(), "Editing Signal input");
    // A signal input can only be fed by a module, so the entry for typing a number must not
    // appear.
    for (const auto& s : c.Sources()) EXPECT_NE(s.name, kNumericEntry);
    // The current source and its output are selected.
    ASSERT_GE(c.SelectedSource(), 0);
    EXPECT_EQ(c.Sources()[size_t(c.SelectedSource())].name, "f1");
    ASSERT_GE(c.SelectedOutput(), 0);
    // Compared by field, because the tag "out" alone would not tell which filter it belongs to.
    EXPECT_EQ(c.Outputs()[size_t(c.SelectedOutput())].field, F("f1", "out"));
    // A user-object input in a program that offers no user object but the
    // head's: hidden fields are not offered.
    Load("HEADM adc t t adc-null adc-null\r\nOBJUSE u adc-nullobj\r\nTAIL tail\r\n");
    // The input is connected to this very field. Once it is hidden nothing is left to choose, so
    // the list is empty, OK stays off and Accept refuses.
    FindFieldByAttribute("nullobj", AttributeCode::NAME, *d->program.m_Head)->m_Flags |=
        kFieldAlwaysHidden;
    InputChoice u(d->program, *F("u", "objin"));
    EXPECT_EQ(u.Caption(), "Editing User Object input");
    EXPECT_TRUE(u.Sources().empty());
    EXPECT_FALSE(u.OkEnabled());
    EXPECT_FALSE(u.Accept());
}

TEST_F(EditTest, TextWriteBackWithAChangedValue) {
    Load(kEditProgram);
    EditContext x = ctx();
    d->selection.SelectModule(M("f2"), 0);
    // Puts a step into the history and removes a module, so the write-back starts from a program
    // that differs from the loaded one and has something to undo.
    DeleteSelectedModules(x);
    // Cleared so that the modified flag checked below can only come from the write-back.
    d->doc.SetModified(false);
    std::string text;
    ASSERT_TRUE(ProgramToText(d->program, text));
    const size_t at = text.find("0.25");
    ASSERT_NE(at, std::string::npos);
    // Old and new value are both four characters long, so the rest of the text stays in place.
    text.replace(at, 4, "0.75");
    ASSERT_TRUE(WriteBackText(text, db, d->doc));
    EXPECT_EQ(F("k1", "value")->value(), "0.75");
    // The fields are looked up anew after the write-back, and the connections must have been
    // resolved from the text again.
    EXPECT_EQ(F("mix", "in1")->source(), F("f1", "out"));
    EXPECT_TRUE(d->doc.IsModified());
    // The deletion above had left a step, so this shows that a successful write-back empties the
    // history.
    EXPECT_FALSE(CanUndo());
    EXPECT_TRUE(ui.boxes.empty());

    // Text that reads as no module leaves the program alone.
    const std::string before = Text();
    EXPECT_FALSE(WriteBackText("", db, d->doc));
    EXPECT_FALSE(WriteBackText("NOSUCH x 1\r\n", db, d->doc));
    ExpectLastBox(ui, kTextNotReadText, kEditingAsTextCaption);
    EXPECT_EQ(Text(), before);
    // Too long for the editor: refused, nothing cut off.
    EXPECT_FALSE(WriteBackText(std::string(kMaxProgramText + 1, ' '), db, d->doc));
    EXPECT_EQ(ui.last().text, kTextTooLongText);
    EXPECT_EQ(Text(), before);
}

TEST_F(EditTest, ModuleHelpListsTheFields) {
    ModuleHelp h;
    ASSERT_TRUE(OperatorHelp(db.FindOperator("MIX"), h));
    EXPECT_EQ(h.title, "MIX");
    EXPECT_EQ(h.className, "MIXER");
    // The repeating channel is listed once as a pattern, so in~1 stands for in1, in2 and so on,
    // and the count does not depend on the default of two channels.
    ASSERT_EQ(h.fields.size(), 5u);
    EXPECT_EQ(h.fields[1].name, "n");
    EXPECT_EQ(h.fields[1].limits, "1 .. 3");
    EXPECT_EQ(h.fields[1].defaultValue, "2");
    EXPECT_EQ(h.fields[3].name, "in~1");
    EXPECT_EQ(h.fields[3].group, "chans (count n)");
    // The same h is filled again, so what it held for MIX must be replaced.
    ASSERT_TRUE(OperatorHelp(db.FindOperator("FILT"), h));
    EXPECT_EQ(h.description, "A resonant filter");
    EXPECT_EQ(h.fields[3].description, "cut-off frequency");
    EXPECT_FALSE(OperatorHelp(nullptr, h));
}

// Limits written as expressions or field references show the numbers the
// editor checks against now beside them; plain numbers show once.
TEST_F(EditTest, ModuleHelpShowsEvaluatedLimits) {
    NdrDbase exprDb;
    LoadTestDatabase(exprDb);
    Module m;
    // The nulls and limits below depend on this module being built, so a failed build ends the
    // test.
    ASSERT_EQ(BuildModule(exprDb, nullptr, "EXPR", m), kBuildDone);  // taps = 8
    ModuleHelp h;
    ASSERT_TRUE(ModuleHelpFor(m, h));
    ASSERT_GE(h.fields.size(), 3u);
    EXPECT_EQ(h.fields[2].name, "half");
    // The written form comes first and the present numbers follow. With taps at 8 the lower limit
    // comes to -8 and the upper to 8.
    EXPECT_EQ(h.fields[2].limits, "=@taps/#neg .. @taps (now -8 .. 8)");
    // The module's own value counts.
    FindFieldByAttribute("taps", AttributeCode::NAME, m)->SetValue("4");
    ASSERT_TRUE(ModuleHelpFor(m, h));
    EXPECT_EQ(h.fields[2].limits, "=@taps/#neg .. @taps (now -4 .. 4)");
    // Without a module a reference to a field cannot be known: as written.
    ASSERT_TRUE(OperatorHelp(exprDb.FindOperator("EXPR"), h));
    EXPECT_EQ(h.fields[2].limits, "=@taps/#neg .. @taps");
    ASSERT_TRUE(OperatorHelp(db.FindOperator("MIX"), h));
    // Limits that are plain numbers carry no "now" part, as it would only repeat them.
    EXPECT_EQ(h.fields[1].limits, "1 .. 3");
}

}  // namespace
}  // namespace morvelin::testing

namespace morvelin::testing {
namespace {

TEST_F(EditTest, InputChoiceNamesAModuleInsideASuperModuleByItsFullName) {
    Load(kEditProgram);
    // Move the knob into a SuperModule "outer".
    std::vector<std::unique_ptr<Module>> inner = d->program.TakeModules({M("k1")});
    ASSERT_EQ(inner.size(), 1u);
    auto sm = std::make_unique<SModule>();
    sm->AddModules("OUTER", std::move(inner), "outer", false);
    // AddModule is given a variable of the base pointer type, so the SuperModule is first moved
    // into one.
    std::unique_ptr<Module> m = std::move(sm);
    ASSERT_TRUE(d->program.AddModule(m, d->program.m_Head, false));
    InputChoice c(d->program, *F("f1", "freq"));
    std::vector<std::string> names;
    for (const auto& s : c.Sources()) names.push_back(s.name);
    // The path is the SuperModule's name, a slash and the module's own name. The bare "k1" must
    // not be offered beside it.
    EXPECT_NE(std::find(names.begin(), names.end(), "outer/k1"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "k1"), names.end());
}

TEST_F(EditTest, InputChoiceOffersOnlyTheVisibleOutputsOfASuperModule) {
    Load(kEditProgram);
    // f1, f2 and mix in a SuperModule "pair": after Hide Internals only
    // f2's "out" (which the head uses) shows; f1's "out" (used inside) and
    // mix's (used nowhere) are hidden, f1's under the same tag "out".
    std::vector<std::unique_ptr<Module>> inner =
        d->program.TakeModules({M("f1"), M("f2"), M("mix")});
    ASSERT_EQ(inner.size(), 3u);
    auto sm = std::make_unique<SModule>();
    sm->AddModules("PAIR", std::move(inner), "pair", false);
    // Hidden once all three modules are inside, since what counts as used inside or outside
    // depends on which modules are in the group.
    sm->HideInternals(false, false);
    std::unique_ptr<Module> m = std::move(sm);
    ASSERT_TRUE(d->program.AddModule(m, d->program.m_Head, false));
    // The rest of the test means something only if exactly these outputs are hidden, so this is
    // checked before any choice is built.
    ASSERT_TRUE(F("f1", "out")->IsHidden() && F("mix", "out")->IsHidden());
    ASSERT_FALSE(F("f2", "out")->IsHidden());
    ModuleField& left = *F("adc", "out_left");
    ModuleField& right = *F("adc", "out_right");
    // Gives the row of "pair" in a choice's source list, or -1 when it is not offered.
    auto pairRow = [](const InputChoice& c) {
        for (size_t i = 0; i < c.Sources().size(); ++i)
            if (c.Sources()[i].name == "pair") return int(i);
        return -1;
    };
    InputChoice c(d->program, right);
    const int row = pairRow(c);
    ASSERT_GE(row, 0);
    c.SelectSource(row);
    ASSERT_EQ(c.Outputs().size(), 1u);
    EXPECT_EQ(c.Outputs()[0].tag, "out");
    // f1's hidden output has the same tag, so only comparing the field shows that the right one is
    // offered.
    EXPECT_EQ(c.Outputs()[0].field, F("f2", "out"));
    ASSERT_TRUE(c.Accept());
    EXPECT_EQ(right.source(), F("f2", "out"));
    EXPECT_FALSE(right.IsHidden());
    // An input already connected to a hidden output keeps it on OK.
    SetSource(left, F("f1", "out"), true, d->program);
    InputChoice kept(d->program, left);
    EXPECT_EQ(kept.SelectedSource(), pairRow(kept));
    // Two outputs now: f2's visible one and the hidden one this input already uses, which is added
    // for this input only.
    ASSERT_EQ(kept.Outputs().size(), 2u);
    ASSERT_GE(kept.SelectedOutput(), 0);
    EXPECT_EQ(kept.Outputs()[size_t(kept.SelectedOutput())].field, F("f1", "out"));
    // Accepting without a change must keep f1's output and not switch to the visible one with the
    // same tag.
    ASSERT_TRUE(kept.Accept());
    EXPECT_EQ(left.source(), F("f1", "out"));
}

}  // namespace
}  // namespace morvelin::testing
