// The extended Nodrel form: round trips, hand-made files of versions 1
// and 2, refused versions and archives that lie.
#include <limits>

#include "core/archive/object_archive.h"
#include "core/nodrel/field_text.h"
#include "core/supermod/smodule.h"
#include "tests/core/nodrel/nodrel_fixture.h"
#include "tests/support/box_checks.h"
#include "tests/support/files.h"
#include "tests/support/param_names.h"

namespace morvelin::testing {
namespace {

using ExtendedForm = NodrelTest;

// A failed write is recorded but does not stop the test, so after one the result may be no full
// archive.
std::string Archive(NdrFile& p) {
    std::string out, error;
    EXPECT_TRUE(ProgramArchive(p, out, error)) << error;
    return out;
}

// Every field of every module (nested ones included), in order.
std::vector<const ModuleField*> AllFields(const NdrFile& p) {
    // Walking the top-level modules is enough, because a SuperModule lists its name field and the
    // fields of its inner modules as its own.
    std::vector<const ModuleField*> out;
    for (const auto& m : p.modules())
        for (const ModuleField* f : m->fields()) out.push_back(f);
    return out;
}

// Unlike modules(), the result also holds the modules nested in a group. CollectModules fills a
// vector of plain pointers, so the return copies them into const ones.
std::vector<const Module*> AllModules(const NdrFile& p) {
    std::vector<Module*> all;
    for (const auto& m : p.modules()) m->CollectModules(all);
    return {all.begin(), all.end()};
}

// Much of what the form stores has no place in the source text read first, so further values are
// set by hand before archiving. They are compared one by one after reading, and at the end a
// second archive must equal the first, which also covers stored values that have no check of their
// own.
TEST_F(ExtendedForm, RoundTripKeepsTheWholeDesign) {
    ASSERT_EQ(Read(std::string("HEADM adc \"My prog\" tag filt-out adc-null\r\n"
                               ";Ss=GROUP 2 GRP grp ;=300,40,100,0\r\n"
                               "KNOB k1 0.25 ;=0,0,100,0\r\n"
                               "FILT filt adc-left k1-out 1.5 \"low pass\" ;=150,200,100,0\r\n"
                               "; a comment\r\n"
                               "MIX mix 3 filt-out 0.5 adc-right 0.7 adc-left 0.1\r\n"
                               "TAPS del  10 20\r\n"
                               "TAIL tail\r\n")),
              6);
    // The six modules read are the top-level ones, the group counting once for itself and its two
    // inner modules. The cast is unchecked and relies on the group standing second in the text.
    auto* grp = static_cast<SModule*>(M(1));
    grp->m_Subs.bits = 0x5;
    grp->m_Subs.replacements[0] = "250";
    grp->m_Subs.keys[2] = "%x";
    grp->m_Description = "two inside";
    F("mix", "lev2")->m_Level = 2;
    F("filt", "gain")->m_Level = 1;
    F("filt", "label")->m_Flags |= kFieldExternal | kFieldOutsideConnected | kFieldUnresolved;
    F("mix", "n")->m_Flags |= kFieldCountLocked;
    F("mix", "in3")->m_Reserved = 7;
    M(0)->m_Marker = 3;
    program->m_ZoomRatio = 1.5f;
    program->m_ShowFlags = 0x000B;
    program->m_IoPositions[0] = 10;
    program->m_IoPositions[1] = -20;
    program->m_IoPositions[3] = 99;  // after the first unset one: not kept
    // Both are taken after the edits above, so they describe the same state of the program.
    const std::string text = Text();
    const std::string bytes = Archive(*program);

    NdrFile back(db);
    ASSERT_TRUE(ReadProgramArchive(bytes, "x.ndx", back));
    EXPECT_TRUE(ui.boxes.empty()) << ui.last().caption << ": " << ui.last().text;
    EXPECT_EQ(ProgramText(back), text);
    EXPECT_EQ(back.m_ZoomRatio, 1.5f);
    EXPECT_EQ(back.m_ShowFlags, 0x000B);
    EXPECT_EQ(back.m_IoPositions[0], 10);
    EXPECT_EQ(back.m_IoPositions[1], -20);
    EXPECT_EQ(back.m_IoPositions[2], -1);
    EXPECT_EQ(back.m_IoPositions[3], -1);
    // The writer puts out version 3, the highest one the reader accepts.
    EXPECT_EQ(back.m_FileVersion, 3);
    // Head, tail and null field are stored as positions, so the pointers made from them have to
    // lead into back and not into program.
    EXPECT_EQ(back.m_Head, back.At(0));
    EXPECT_EQ(back.m_Tail, back.Last());
    ASSERT_NE(back.m_NullField, nullptr);
    EXPECT_EQ(back.m_NullField->owner(), back.At(0));

    const auto a = AllFields(*program), b = AllFields(back);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i]->value(), b[i]->value());
        EXPECT_EQ(a[i]->m_RepeatIndex, b[i]->m_RepeatIndex);
        EXPECT_EQ(a[i]->m_Level, b[i]->m_Level);
        // Some view flags do not go into the archive. They are masked on the original side only,
        // so the copy must come back with them clear.
        EXPECT_EQ(a[i]->m_Flags & ~kViewFlagsNotCopied, b[i]->m_Flags);
        EXPECT_EQ(a[i]->m_FanOut, b[i]->m_FanOut);
        EXPECT_EQ(a[i]->m_Entry ? a[i]->m_Entry->Name() : "-",
                  b[i]->m_Entry ? b[i]->m_Entry->Name() : "-");
        EXPECT_EQ(a[i]->m_RepeatField != nullptr, b[i]->m_RepeatField != nullptr);
        if (a[i]->source()) {
            ASSERT_NE(b[i]->source(), nullptr);
            // The two programs own different fields, so pointers cannot be compared; the reference
            // text of each source can.
            EXPECT_EQ(SourceReference(*a[i], true, false), SourceReference(*b[i], true, false));
        }
    }
    const auto ma = AllModules(*program), mb = AllModules(back);
    ASSERT_EQ(ma.size(), mb.size());
    for (size_t i = 0; i < ma.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ma[i]->TypeName(), mb[i]->TypeName());
        EXPECT_EQ(ma[i]->m_Box.left, mb[i]->m_Box.left);
        EXPECT_EQ(ma[i]->m_Box.top, mb[i]->m_Box.top);
        EXPECT_EQ(ma[i]->m_Box.right, mb[i]->m_Box.right);
        EXPECT_EQ(ma[i]->m_Marker, mb[i]->m_Marker);
        EXPECT_EQ(ma[i]->UseCount(), mb[i]->UseCount());
        // Parents differ as pointers too. What has to agree is whether a module is its own parent.
        EXPECT_EQ(ma[i]->m_Parent == ma[i], mb[i]->m_Parent == mb[i]);
    }
    auto* grp2 = static_cast<SModule*>(back.At(1));
    EXPECT_EQ(grp2->m_Subs.bits, 0x5);
    EXPECT_EQ(grp2->m_Subs.replacements[0], "250");
    EXPECT_EQ(grp2->m_Subs.keys[2], "%x");
    // Key 1 was not touched above, so it shows that an unset key comes back with its usual text
    // beside the changed key 2.
    EXPECT_EQ(grp2->m_Subs.keys[1], "^2");
    EXPECT_EQ(grp2->m_Description, "two inside");
    EXPECT_EQ(grp2->FieldAt(0), grp2->NameField());
    EXPECT_EQ(grp2->FieldCount(),
              1 + grp2->InnerAt(0)->FieldCount() + grp2->InnerAt(1)->FieldCount());
    EXPECT_EQ(grp2->InnerAt(0)->m_Parent, grp2);

    // Writing what was read gives the same bytes.
    EXPECT_EQ(Archive(back), bytes);
}

TEST_F(ExtendedForm, PositionsSurviveAPlainSaveAfterAnExtendedRead) {
    ASSERT_EQ(Read(kSmallProgram), 6);
    NdrFile back(db);
    ASSERT_TRUE(ReadProgramArchive(Archive(*program), "x.ndx", back));
    // The box bottom is not stored; the plain trailer still gets the place.
    EXPECT_EQ(ProgramText(back), Text());
    EXPECT_NE(ProgramText(back).find(";=125,50,100,0"), std::string::npos);
}

TEST_F(ExtendedForm, FileRoundTripAndFormDetection) {
    ASSERT_EQ(Read(kSmallProgram), 6);
    const std::string p = Path("prog.ndx");
    ASSERT_TRUE(WriteProgramFile(p, *program));
    const std::string bytes = ReadFile(p);
    bool zero = false;
    // The archive starts with the module count as a word, low byte first: 6 is 06 00, so a zero
    // byte stands at offset 1 already. Plain program text has none there, which lets the two forms
    // be told apart.
    for (size_t i = 0; i < 10; ++i) zero |= bytes[i] == 0;
    EXPECT_TRUE(zero);
    NdrFile back(db);
    ASSERT_TRUE(ReadProgramFile(p, db, false, back));
    EXPECT_EQ(back.m_Path, ToUpperAscii(p));
    EXPECT_EQ(ProgramText(back), Text());
    ASSERT_TRUE(WriteProgramFile(p, back));
    EXPECT_EQ(ReadFile(p), bytes);
}

TEST_F(ExtendedForm, AZoomThatIsNoRatioReadsAsAPendingFit) {
    ASSERT_EQ(Read(kSmallProgram), 6);
    // NaN and infinity need their own cases: NaN makes every ordered comparison false and infinity
    // is above zero, so a test for zoom <= 0 would let both through.
    for (float zoom : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(zoom);
        program->m_ZoomRatio = zoom;
        NdrFile back(db);
        ASSERT_TRUE(ReadProgramArchive(Archive(*program), "x.ndx", back));
        EXPECT_EQ(back.m_ZoomRatio, -1.0f);
    }
}

// One module item spelled out byte by byte: the field list with the short
// and the full forms of the repeat index and of the flags, then the
// marker word and the box without its bottom.
TEST_F(ExtendedForm, AModuleItemReadsAndWritesByteForByte) {
    // This test uses ObjectArchive directly, without ProgramArchive or ReadProgramArchive, so the
    // class names in the bytes have to be registered here first.
    RegisterProgramClasses();
    // The explicit length of 55 is needed because the bytes contain zeros, where a plain C string
    // would end. "abc" is a literal of its own since a, b and c are hex digits and would be taken
    // into the escape \x03. Words are stored low byte first, so 02 01 is 0x0102 and C4 FF is -60.
    // Classes and objects share one numbering, which is why the second field names class 3 as 03
    // 80 and becomes object 5.
    const std::string item = std::string(
        "\xFF\xFF\x01\x00\x06\x00Module"       // new class 1, object 2
        "\x02\x00"                             // two fields
        "\xFF\xFF\x01\x00\x0B\x00ModuleField"  // new class 3, object 4
        "\x03"                                 // value: length 3,
        "abc"                                  // then "abc"
        "\xFF"                                 // repeat index 1
        "\xFF"                                 // no level, no flags
        "\x03\x80"                             // class 3 again, object 5
        "\x00"                                 // value ""
        "\x02\x01"                             // repeat index 0x0102
        "\x00\x02\x04\x00"                     // level 2, flags 0x0004
        "\x07\x00"                             // marker word
        "\x28\x00\xC4\xFF\x8C\x00"             // box 40, -60, 140
        "\x00",                                // the closing byte
        55);
    ObjectArchive in(item);
    std::unique_ptr<Module> m = in.ReadObjectAs<Module>();
    ASSERT_TRUE(in.Ok()) << in.ErrorText();
    ASSERT_NE(m, nullptr);
    // Reaching the end proves that the closing byte was read as part of the item.
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(m->fields().size(), 2u);
    const ModuleField* a = m->fields()[0];
    const ModuleField* b = m->fields()[1];
    EXPECT_EQ(a->value(), "abc");
    EXPECT_EQ(a->m_RepeatIndex, 1);
    EXPECT_EQ(a->m_Level, 0);
    EXPECT_EQ(a->m_Flags, 0);
    EXPECT_EQ(b->value(), "");
    EXPECT_EQ(b->m_RepeatIndex, 0x0102);
    EXPECT_EQ(b->m_Level, 2);
    EXPECT_EQ(b->m_Flags, kFieldAlwaysHidden);
    EXPECT_EQ(m->m_Marker, 7);
    EXPECT_EQ(m->m_Box.left, 40);
    EXPECT_EQ(m->m_Box.top, -60);
    EXPECT_EQ(m->m_Box.right, 140);
    // A fresh archive starts numbering at 1 again, so the same module must give the same class and
    // object numbers.
    ObjectArchive out;
    out.WriteObject(m.get());
    EXPECT_EQ(out.TakeData(), item);
}

// ---- hand-made files ----

enum class Lie { None, SourceModule, SourceField, Entry, RepeatField, Version4, UnknownOperator };

// HEADM adc, FILT f (in <- adc-left, freq 440), TAIL tail; adc's out_left
// is fed by f-out and out_right by adc-null. The objects are written by
// the model; the references are spelled out here byte by byte.
std::string HandMade(const NdrDbase& db, int version, Lie lie = Lie::None) {
    // Builds the file in the order the reader takes it: the modules with their fields, the version
    // and program settings, then for each module its operator and one reference record per field.
    // Modules and fields are named by position, with adc as 0, f as 1 and tail as 2.
    std::vector<std::unique_ptr<Module>> mods;
    mods.push_back(NewModule("HEADM", "adc", db));
    mods.push_back(NewModule("FILT", "f", db));
    mods.push_back(NewModule("TAIL", "tail", db));
    SetFieldByName("obj_desription", "Old one", AttributeCode::NAME, *mods[0]);
    // The archive keeps the right edge, the plain trailer the width: 140 - 40 gives the 100 in
    // ";=40,60,100,0".
    mods[1]->m_Box = Rect16{40, 60, 140, 0};
    RegisterProgramClasses();
    ObjectArchive ar;
    ar.WriteCount(mods.size());
    for (auto& m : mods) ar.WriteObject(m.get());
    // Version4 replaces whatever version the caller asked for in this word, but the layout below
    // still follows the parameter.
    ar.WriteWord(lie == Lie::Version4 ? 4 : uint16_t(version));
    ar.WriteFloat(2.0f);
    ar.WriteWord(0x7);
    ar.WriteString("C:\\OLD.NDX");
    ar.WriteShort(0);  // head
    ar.WriteShort(2);  // tail
    // Field 3 of HEADM is adc-null, the same number that out_right gives as its source below.
    ar.WriteShort(3);  // null field
    ar.WriteShort(5);  // null-object field
    // Version 1 names an operator by its index in the database, later versions by name. A version
    // 1 file therefore fits only a database with the same operator order.
    auto op = [&](const char* name, int index) {
        if (version >= 2)
            ar.WriteString(name);
        else
            ar.WriteShort(int16_t(index));
    };
    // Record of a field without a source. The -1 stands for the source module, and no source field
    // follows it, so the record takes 5 bytes where a connected one takes 7. The last -1 says
    // there is no repeat field.
    auto plainField = [&](int entry) {
        ar.WriteShort(-1);
        ar.WriteByte(uint8_t(entry));
        ar.WriteShort(-1);
    };
    // HEADM: ten fields, field i described by entry i + 1.
    op("HEADM", db.OperatorIndex(db.FindOperator("HEADM")));
    for (int i = 0; i < 8; ++i) plainField(i + 1);
    ar.WriteShort(1);  // out_left <- f-out
    // FILT has six fields, so 1 is its out and 40 lies far beyond the last.
    ar.WriteShort(lie == Lie::SourceField ? 40 : 1);
    ar.WriteByte(9);
    ar.WriteShort(-1);
    ar.WriteShort(0);  // out_right <- adc-null
    ar.WriteShort(3);
    ar.WriteByte(10);
    ar.WriteShort(-1);
    // FILT: opstart_name, out, in <- adc-left, freq, gain, label.
    op(lie == Lie::UnknownOperator ? "NOPE" : "FILT", db.OperatorIndex(db.FindOperator("FILT")));
    plainField(1);
    plainField(2);
    // Only modules 0 to 2 exist, so 7 points past the list. The 6 after it is adc-left in HEADM.
    ar.WriteShort(lie == Lie::SourceModule ? 7 : 0);
    ar.WriteShort(6);
    ar.WriteByte(3);
    ar.WriteShort(-1);
    plainField(lie == Lie::Entry ? 77 : 4);
    ar.WriteShort(-1);
    ar.WriteByte(5);
    ar.WriteShort(lie == Lie::RepeatField ? 12 : -1);
    plainField(6);
    // TAIL
    op("TAIL", db.OperatorIndex(db.FindOperator("TAIL")));
    plainField(1);
    // Only version 3 has this last list, so older files end with the references. Its count comes
    // first, and positions not listed stay at -1 in the reader.
    if (version >= 3) {
        ar.WriteCount(2);
        ar.WriteShort(5);
        ar.WriteShort(6);
    }
    EXPECT_TRUE(ar.Ok());
    return ar.TakeData();
}

class HandMadeVersions : public NodrelTest, public ::testing::WithParamInterface<int> {};

// One test for all versions, because the same program must come out whichever way its operators
// were named. Only the version number and the list of positions may differ.
TEST_P(HandMadeVersions, ReadWithConnectionsCountsAndEntries) {
    const int version = GetParam();
    ASSERT_TRUE(ReadProgramArchive(HandMade(db, version), "hand.ndx", *program));
    EXPECT_TRUE(ui.boxes.empty()) << ui.last().caption << ": " << ui.last().text;
    ASSERT_EQ(program->Count(), 3u);
    EXPECT_EQ(program->m_FileVersion, version);
    EXPECT_EQ(F("f", "in")->source(), F("adc", "left"));
    EXPECT_EQ(F("adc", "out_left")->source(), F("f", "out"));
    EXPECT_EQ(F("adc", "out_right")->source(), F("adc", "null"));
    EXPECT_EQ(F("f", "out")->m_FanOut, 1);
    EXPECT_EQ(F("adc", "left")->m_FanOut, 1);
    // A use is a reference into the module, its own included: f is used by out_left alone, adc by
    // the input of f and by its own out_right.
    EXPECT_EQ(M(1)->UseCount(), 1);
    EXPECT_EQ(M(0)->UseCount(), 2);
    EXPECT_TRUE(F("f", "out")->m_Flags & kFieldOutput);
    EXPECT_EQ(F("f", "freq")->value(), "440");
    EXPECT_EQ(program->Title(), "Old one");
    EXPECT_EQ(program->m_ZoomRatio, 2.0f);
    EXPECT_EQ(program->m_ShowFlags, 0x7);
    EXPECT_EQ(M(1)->m_Box.left, 40);
    EXPECT_EQ(M(1)->m_Box.right, 140);
    EXPECT_EQ(program->m_IoPositions[0], version >= 3 ? 5 : -1);
    EXPECT_EQ(program->m_IoPositions[1], version >= 3 ? 6 : -1);
    EXPECT_EQ(Text(),
              "HEADM \"adc\" \"Old one\" \"\" f-out adc-null\r\n"
              "FILT \"f\" adc-left 440 1.0 \"\" ;=40,60,100,0\r\n"
              "TAIL \"tail\"\r\n");
}

INSTANTIATE_TEST_SUITE_P(V, HandMadeVersions, ::testing::Values(1, 2, 3));

// With a notes list passed in, the message goes there with its caption and icon, and no box opens.
// The read still returns false.
TEST_F(ExtendedForm, GivenNotesTheReaderShowsNothing) {
    ReadNotes notes;
    EXPECT_FALSE(ReadProgramArchive(HandMade(db, 3, Lie::Version4), "v4.ndx", *program, &notes));
    EXPECT_TRUE(ui.boxes.empty());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, "File Version # (4) is too high");
    EXPECT_EQ(notes[0].caption, "Cannot load file");
    EXPECT_EQ(notes[0].icon, BoxIcon::Error);
}

// The version stands behind the modules, so they are already in the program when it turns out too
// high, while the reference records are still unread.
TEST_F(ExtendedForm, VersionAboveThreeIsRefused) {
    EXPECT_FALSE(ReadProgramArchive(HandMade(db, 3, Lie::Version4), "v4.ndx", *program));
    ASSERT_TRUE(
        ExpectOneBox(ui, "File Version # (4) is too high", "Cannot load file", BoxIcon::Error));
    // The modules read stay, without references.
    ASSERT_EQ(program->Count(), 3u);
    // Field 2 of f is the input that a full read connects to adc-left.
    EXPECT_EQ(program->At(1)->FieldAt(2)->source(), nullptr);
}

// An unknown name is no archive error: the read returns true after one box. The module keeps its
// place without an operator, and connections between other fields are still made.
TEST_F(ExtendedForm, UnknownOperatorNameIsReportedAndReadingGoesOn) {
    ASSERT_TRUE(ReadProgramArchive(HandMade(db, 2, Lie::UnknownOperator), "u.ndx", *program));
    ASSERT_TRUE(ExpectOneBox(ui, "NOPE", "Cannot find module in dbase"));
    EXPECT_EQ(M(1)->m_Operator, nullptr);
    EXPECT_EQ(F("adc", "out_right")->source(), F("adc", "null"));
}

// The names also become parts of test names, where googletest wants letters and digits only and no
// name twice.
const char* LieName(Lie lie) {
    switch (lie) {
    case Lie::None: return "None";
    case Lie::SourceModule: return "SourceModule";
    case Lie::SourceField: return "SourceField";
    case Lie::Entry: return "Entry";
    case Lie::RepeatField: return "RepeatField";
    case Lie::Version4: return "Version4";
    case Lie::UnknownOperator: return "UnknownOperator";
    }
    return "Unknown";
}
// googletest finds this through the namespace of its argument, so it has to stay in the same one
// as Lie.
void PrintTo(Lie lie, std::ostream* os) { *os << LieName(lie); }

class LyingArchive : public NodrelTest, public ::testing::WithParamInterface<Lie> {};

// Each of these files has its full length and one position that leads nowhere, so the reader has
// to check every index before using it. It gives up with one box, possibly after some connections
// were made.
TEST_P(LyingArchive, IsAnArchiveErrorNotACrash) {
    EXPECT_FALSE(ReadProgramArchive(HandMade(db, 3, GetParam()), "lie.ndx", *program));
    ASSERT_TRUE(ExpectOneBox(ui, "lie.ndx", "Problem loading file"));
    // Whatever was linked is counted exactly, so tearing down is safe.
    for (const ModuleField* f : AllFields(*program)) EXPECT_EQ(f->m_FanOut, f->dependents().size());
}

// None, Version4 and UnknownOperator are left out because they end otherwise: a good read, a
// refusal under another caption, and a read that goes on.
INSTANTIATE_TEST_SUITE_P(Lies, LyingArchive,
                         ::testing::Values(Lie::SourceModule, Lie::SourceField, Lie::Entry,
                                           Lie::RepeatField),
                         [](const ::testing::TestParamInfo<Lie>& info) {
                             return std::string(LieName(info.param));
                         });

TEST_F(ExtendedForm, EveryTruncationFailsCleanly) {
    // The added group makes the cuts also fall inside nested modules.
    ASSERT_EQ(Read(std::string(kSmallProgram) + ";Ss=GROUP 1 G g\r\nKNOB kk 1\r\n"), 7);
    const std::string bytes = Archive(*program);
    // The loop stops short of the full size, which would read well, so the last case lacks just
    // one byte.
    for (size_t n = 0; n < bytes.size(); ++n) {
        // Boxes are cleared and the program is new in each round, so the count of one below
        // belongs to this length alone.
        ui.clear();
        NdrFile p(db);
        EXPECT_FALSE(ReadProgramArchive(std::string_view(bytes).substr(0, n), "t.ndx", p)) << n;
        ASSERT_EQ(ui.boxes.size(), 1u) << n;
        EXPECT_EQ(ui.boxes[0].caption, "Problem loading file");
    }
}

TEST_F(ExtendedForm, CountsBeyondTheDataAndDeepNestingAreErrors) {
    // A module list that claims 65535 modules.
    EXPECT_FALSE(ReadProgramArchive(std::string("\xFF\xFF\x03\x00", 4), "c.ndx", *program));
    EXPECT_EQ(ui.last().caption, "Problem loading file");
    // SuperModules nested far deeper than the data: build them in code.
    SuppressUndo quiet;
    std::unique_ptr<Module> inner = NewModule("KNOB", "k", db);
    // Each pass puts the module built so far into a new SuperModule, so the KNOB ends up 300
    // levels down.
    for (int i = 0; i < 300; ++i) {
        auto s = std::make_unique<SModule>();
        std::vector<std::unique_ptr<Module>> v;
        v.push_back(std::move(inner));
        s->AddModules("S", std::move(v), "s", true);
        inner = std::move(s);
    }
    ASSERT_EQ(Read("HEADM adc t g adc-null adc-null TAIL tail"), 2);
    program->AddModule(inner, M(0), false);
    // Writing has no trouble with this depth, and the data is complete. The read below therefore
    // fails on the nesting and not on missing bytes.
    const std::string bytes = Archive(*program);
    // The first half left a box with the same caption; without this the last check could pass on
    // that one.
    ui.clear();
    NdrFile back(db);
    EXPECT_FALSE(ReadProgramArchive(bytes, "deep.ndx", back));
    EXPECT_EQ(ui.last().caption, "Problem loading file");
}

TEST_F(ExtendedForm, RepeatIndexesAreKeptExactly) {
    ASSERT_EQ(Read(kSmallProgram), 6);
    // 1 has a short form of one byte, so 0 must not be mistaken for it. 300 is 0x012C and needs
    // both bytes of the full form, 2C 01.
    F("k1", "value")->m_RepeatIndex = 0;
    F("mix", "in2")->m_RepeatIndex = 300;  // beyond one byte
    NdrFile back(db);
    ASSERT_TRUE(ReadProgramArchive(Archive(*program), "r.ndx", back));
    Module* k1 = back.FindModule("k1");
    Module* mix = back.FindModule("mix");
    // The two changed fields are reached by position; lev1, which kept its index, can be looked up
    // by name.
    EXPECT_EQ(k1->FieldAt(2)->m_RepeatIndex, 0);
    EXPECT_EQ(FindFieldByAttribute("lev1", AttributeCode::NAME, *mix)->m_RepeatIndex, 1);
    EXPECT_EQ(mix->FieldAt(5)->m_RepeatIndex, 300);
}

TEST_F(ExtendedForm, ARepeatCountThatDisagreesWithItsRepetitionsIsMadeToAgree) {
    // A damaged file: the mixer's count says 1 and two channels follow.
    // The plain text written from it must not read with shifted values.
    ASSERT_EQ(Read(kSmallProgram), 6);
    // Only the value changes here; both channels stay, so the archive holds a count of 1 with two
    // repetitions behind it.
    F("mix", "n")->SetValue("1");
    NdrFile back(db);
    ASSERT_TRUE(ReadProgramArchive(Archive(*program), "r.ndx", back));
    EXPECT_EQ(FindFieldByAttribute("n", AttributeCode::NAME, *back.FindModule("mix"))->value(),
              "2");
    // Puts the original count back, so that Text() gives the undamaged program to compare with.
    F("mix", "n")->SetValue("2");
    EXPECT_EQ(ProgramText(back), Text());
}

TEST_F(ExtendedForm, AnIndexTheFormCannotHoldFailsTheSaveAndKeepsTheOldFile) {
    ASSERT_EQ(Read(kSmallProgram), 6);
    const std::string p = Path("keep.ndx");
    ASSERT_TRUE(WriteProgramFile(p, *program));
    const std::string before = ReadFile(p);
    // Every index whose low byte is 0xFF would read back as the short form.
    ModuleField* in2 = F("mix", "in2");
    ASSERT_NE(in2, nullptr);
    // The low byte is written first, and a first byte of FF means index 1. 511 would be stored as
    // FF 01: the reader would take FF as index 1 and the 01 as the start of the level and flags,
    // shifting all that follows.
    for (int16_t index : {int16_t{255}, int16_t{511}, int16_t{0x7FFF}}) {
        SCOPED_TRACE(index);
        ui.boxes.clear();
        in2->m_RepeatIndex = index;
        EXPECT_FALSE(WriteProgramFile(p, *program));
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].caption, "Cannot save file");
        // The old file has to survive each refused save, not just the last one.
        EXPECT_EQ(ReadFile(p), before);
    }
    // No temporary file is left behind.
    size_t files = 0;
    // Files ending in .ini are not counted, so the one expected is keep.ndx.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        files += e.path().extension() != ".ini";
    EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace morvelin::testing
