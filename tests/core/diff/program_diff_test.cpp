// Comparing two programs: how modules are matched, what is reported, in
// which order, and taking a difference into the first program.
#include "core/diff/program_diff.h"

#include "core/edit/edit_commands.h"
#include "core/edit/supermod_commands.h"
#include "core/nodrel/field_text.h"
#include "core/nodrel/head_upgrade.h"
#include "core/supermod/smodule.h"
#include "tests/core/edit/edit_fixture.h"

namespace morvelin::testing {
namespace {

// The edits below search for exact pieces of this text, so changing a name, number or space here
// can break them. The signal runs from adc-left through f1 and f2 into mix, with k1 setting the
// frequency of f2.
const char* kBase =
    "HEADM adc \"Diff prog\" tag mix-out adc-null\r\n"
    "; two filters into a mixer\r\n"
    "KNOB k1 0.25\r\n"
    "FILT f1 adc-left 440 1.0 \"\" ;=200,100,100,0\r\n"
    "FILT f2 f1-out k1-out 1.0 \"\" ;=350,300,100,0\r\n"
    "MIX mix 2 f1-out 0.5 f2-out 0.7\r\n"
    "TAIL tail\r\n";

// The base program with each text replaced, in turn, by its new one.
std::string Edited(std::initializer_list<std::pair<const char*, const char*>> edits) {
    // Each edit works on the result of the one before and changes only the first match. "f1-out"
    // stands in both the FILT f2 and the MIX line, so edits include enough neighbouring text to
    // pick one.
    std::string text = kBase;
    for (const auto& [from, to] : edits) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, std::string(from).size(), to);
    }
    return text;
}
std::string Replaced(const char* from, const char* to) { return Edited({{from, to}}); }

struct DiffCase {
    const char* name;
    std::string second;  // the second program's text
    DiffOptions options;
    const char* expected;  // the lines, each ended by "\n"
};

void PrintTo(const DiffCase& c, std::ostream* os) { *os << c.name; }

// Serves both the table of cases and the single tests; GetParam() may be called only in the
// TEST_P, as a TEST_F has no parameter. The leading :: is needed because this code sits in
// morvelin::testing, which would hide the GoogleTest namespace.
class ProgramDiff : public EditTest, public ::testing::WithParamInterface<DiffCase> {
public:
    std::string Lines(NdrFile& a, NdrFile& b, const DiffOptions& options) {
        std::string out;
        for (const DiffEntry& e : DiffPrograms(a, b, options)) out += FormatDiffLine(e) + "\n";
        return out;
    }
    // The program is an out parameter because ASSERT macros need a function returning void. A
    // failed ASSERT leaves only this helper, and the calling test goes on. Connections are
    // resolved after the whole text is read, and a message box from either step counts as a
    // failure.
    void Read(NdrFile& program, const std::string& text) {
        ASSERT_GT(ReadProgramText(text, &db, false, program), 0);
        ResolveConnections(program, true);
        ASSERT_TRUE(ui.boxes.empty()) << ui.last().caption << ": " << ui.last().text;
    }
};

TEST_P(ProgramDiff, ReportsWhatDiffersInTheFirstProgramsOrder) {
    const DiffCase& c = GetParam();
    NdrFile a(db), b(db);
    Read(a, kBase);
    Read(b, c.second);
    EXPECT_EQ(Lines(a, b, c.options), c.expected);
}

// A consistent rename gives one line: when f2 becomes lowpass, the changed input of mix is not
// reported. Removing k1 gives two, since the frequency of f2 must then take something else.
// Growing the mixer from 2 to 3 inputs reports the count and each new field, with (none) for the
// missing side. Letter case in names is no difference, and the first option flag turns position
// lines on.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramDiff,
    ::testing::Values(
        DiffCase{"Same", kBase, {}, ""},
        DiffCase{"Added",
                 Replaced("MIX mix", "FILT f3 f2-out 880 1.0 \"\"\r\nMIX mix"),
                 {},
                 "added \"f3\" (FILT)\n"},
        DiffCase{"Removed",
                 Edited({{"KNOB k1 0.25\r\n", ""}, {"f1-out k1-out", "f1-out 440"}}),
                 {},
                 "removed \"k1\" (KNOB)\n"
                 "connection \"f2\" freq: \"k1-out\" -> \"440\"\n"},
        DiffCase{
            "RenamedByItsConnections",
            Edited({{"FILT f2 f1-out", "FILT lowpass f1-out"}, {"f2-out 0.7", "lowpass-out 0.7"}}),
            {},
            "renamed \"f2\" -> \"lowpass\" (FILT)\n"},
        DiffCase{"ValueAndLetterCaseOfNames",
                 Replaced("FILT f1 adc-left 440", "FILT F1 adc-left 500"),
                 {},
                 "value \"f1\" freq: \"440\" -> \"500\"\n"},
        DiffCase{"Connection",
                 Replaced("FILT f2 f1-out", "FILT f2 adc-right"),
                 {},
                 "connection \"f2\" in: \"f1-out\" -> \"adc-right\"\n"},
        DiffCase{"RepeatedGroupGrown",
                 Replaced("MIX mix 2 f1-out 0.5 f2-out 0.7",
                          "MIX mix 3 f1-out 0.5 f2-out 0.7 adc-left 0.1"),
                 {},
                 "value \"mix\" n: \"2\" -> \"3\"\n"
                 "value \"mix\" in3: (none) -> \"adc-left\"\n"
                 "value \"mix\" lev3: (none) -> \"0.1\"\n"},
        DiffCase{"RepeatedGroupShrunk",
                 Replaced("MIX mix 2 f1-out 0.5 f2-out 0.7", "MIX mix 1 f1-out 0.5"),
                 {},
                 "value \"mix\" n: \"2\" -> \"1\"\n"
                 "value \"mix\" in2: \"f2-out\" -> (none)\n"
                 "value \"mix\" lev2: \"0.7\" -> (none)\n"},
        DiffCase{"CommentChanged",
                 Replaced("; two filters", "; three filters"),
                 {},
                 "comment removed \" two filters into a mixer\"\n"
                 "comment added \" three filters into a mixer\"\n"},
        DiffCase{"PositionsOnlyWhenAsked", Replaced(";=200,100,100,0", ";=240,100,100,0"), {}, ""},
        DiffCase{"PositionsAsked",
                 Replaced(";=200,100,100,0", ";=240,100,100,0"),
                 {true, false},
                 "position \"f1\": \"200,100\" -> \"240,100\"\n"}));

TEST_F(ProgramDiff, ACombinedSuperModuleIsStructureNotLostModules) {
    NdrFile a(db);
    Read(a, kBase);
    Load(kBase);
    // The control key adds f2 to the selection, so that both filters go into the SuperModule.
    d->selection.SelectModule(M("f1"), 0);
    d->selection.SelectModule(M("f2"), kKeyControl);
    auto c = ctx();
    // The callback supplies the name and returns true to go ahead; the name Pair then appears as
    // module "pair" with operator PAIR.
    ASSERT_NE(CombineModules(c,
                             [](SModule& s) {
                                 s.m_Name = "Pair";
                                 return true;
                             }),
              nullptr);
    const std::string lines = Lines(a, d->program, {});
    // The SuperModule is new; the filters inside it, renamed by combining,
    // are found by their connections, with nothing else changed.
    EXPECT_EQ(lines,
              "added \"pair\" (PAIR)\n"
              "renamed \"f1\" -> \"f1~\" (FILT)\n"
              "renamed \"f2\" -> \"f2~\" (FILT)\n");
    // Back the other way: the SuperModule went, its members did not.
    EXPECT_EQ(Lines(d->program, a, {}),
              "removed \"pair\" (PAIR)\n"
              "renamed \"f1~\" -> \"f1\" (FILT)\n"
              "renamed \"f2~\" -> \"f2\" (FILT)\n");
}

// The JSON names the fields of a difference separately, and an empty list still gives a valid
// array.
TEST_F(ProgramDiff, JsonCarriesTheSameDifferences) {
    NdrFile a(db), b(db);
    Read(a, kBase);
    Read(b, Replaced("FILT f2 f1-out", "FILT f2 adc-right"));
    EXPECT_EQ(FormatDiffJson(DiffPrograms(a, b)),
              "[\n  {\"kind\": \"connection\", \"module\": \"f2\", \"operator\": \"FILT\", "
              "\"field\": \"in\", \"old\": \"f1-out\", \"new\": \"adc-right\"}\n]\n");
    EXPECT_EQ(FormatDiffJson({}), "[]\n");
}

// The two edits make three differences: the input of f2 from f1-out to adc-right, its frequency
// from k1-out to 900, and the first mixer level from 0.5 to 0.9.
TEST_F(ProgramDiff, TakingEveryDifferenceMakesTheProgramsTheSameAndUndoes) {
    Load(kBase);
    NdrFile b(db);
    Read(b, Edited({{"FILT f2 f1-out k1-out", "FILT f2 adc-right 900"}, {"0.5 f2", "0.9 f2"}}));
    const std::string before = Text();
    // The list is built once and its entries are taken one after another, so taking one must leave
    // the later ones usable. Both programs have to outlive it, since entries point to fields.
    std::vector<DiffEntry> entries = DiffPrograms(d->program, b);
    ASSERT_EQ(entries.size(), 3u) << Lines(d->program, b, {});
    for (const DiffEntry& e : entries) {
        ASSERT_TRUE(CanTakeDifference(e)) << FormatDiffLine(e);
        // Each difference gets an undo group of its own, which is why three UndoLast calls are
        // needed to return to the starting text.
        ScopedUndoGroup group("Take");
        EXPECT_TRUE(TakeDifference(d->program, e)) << FormatDiffLine(e);
        group.commit();
    }
    EXPECT_EQ(Lines(d->program, b, {}), "");
    auto c = ctx();
    for (int i = 0; i < 3; ++i) UndoLast(c);
    EXPECT_EQ(Text(), before);
}

// In the second program f2 is called lowpass, and the head listens to it instead of mix. The head
// comes first in the program, so its connection is listed before the rename.
TEST_F(ProgramDiff, AConnectionFromARenamedModuleIsTakenFromItsFirstName) {
    Load(kBase);
    NdrFile b(db);
    Read(b, Edited({{"FILT f2 f1-out", "FILT lowpass f1-out"},
                    {"f2-out 0.7", "lowpass-out 0.7"},
                    {"tag mix-out", "tag lowpass-out"}}));
    const std::vector<DiffEntry> entries = DiffPrograms(d->program, b);
    ASSERT_EQ(entries.size(), 2u) << Lines(d->program, b, {});
    EXPECT_EQ(entries[0].kind, DiffKind::kConnection);  // the head's output
    EXPECT_EQ(FormatDiffLine(entries[0]),
              "connection \"adc\" out_left: \"mix-out\" -> \"lowpass-out\"");
    ScopedUndoGroup group("Take");
    // Only the connection is taken, not the rename, so the first program still has no lowpass. The
    // reference must be translated to f2-out, or the head would name a module that does not exist
    // there.
    ASSERT_TRUE(TakeDifference(d->program, entries[0]));
    group.commit();
    EXPECT_EQ(SourceReference(*entries[0].firstField, false, false), "f2-out");
}

}  // namespace
}  // namespace morvelin::testing
