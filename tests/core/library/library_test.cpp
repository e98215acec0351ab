// The SuperModule library: the index file, the start-up scan, adding and
// loading components, the old single-file library.
#include "core/library/library.h"

#include <sys/stat.h>

#include <fstream>

#include "core/edit/edit_commands.h"
#include "core/edit/op_choice.h"
#include "core/edit/supermod_commands.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/settings/setting_names.h"
#include "core/supermod/smodule.h"
#include "tests/core/edit/edit_fixture.h"

namespace morvelin::testing {
namespace {

namespace fs = std::filesystem;

// f1 and f2 become the SuperModule, while k1 and the tail stay outside. So f1's input (adc-left)
// and f2's k1-out both cross its boundary, and f1-out runs inside it.
const char* kProgram =
    "HEADM adc \"Lib prog\" tag f2-out adc-null\r\n"
    "KNOB k1 0.25\r\n"
    "FILT f1 adc-left 440 1.0 \"\" ;=200,100,100,0\r\n"
    "FILT f2 f1-out k1-out 1.0 \"\" ;=350,300,100,0\r\n"
    "TAIL tail\r\n";

// Each test gets a fresh program with one SuperModule to store. The library's folder and old file
// sit under the fixture's own directory. Tests that call AddToLibrary must scan
// LibraryIndex::Global(), because that function is handed no index; the others use a local one.
class Library : public EditTest {
public:
    void SetUp() override {
        EditTest::SetUp();
        // The two paths have to agree: Scan is given the old file's name and derives the folder
        // from it by cutting at the dot, so LIBRARY.NDX gives LIBRARY.
        oldFile = (dir / "LIBRARY.NDX").string();
        libDir = dir / "LIBRARY";
        Load(kProgram);
        d->selection.SelectModule(M("f1"), 0);
        // The control key adds f2 to the selection. Both modules must be selected here, as the
        // combination is made from the selection and a later test expects two inner modules.
        d->selection.SelectModule(M("f2"), kKeyControl);
        auto c = ctx();
        smod = CombineModules(c, [](SModule& s) {
            s.m_Name = "Pair";
            return true;
        });
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can
        // dereference smod without checking it.
        ASSERT_NE(smod, nullptr);
    }
    // The global index outlives the test within the process, so records left in it would show up
    // in the next test's listings and counts.
    void TearDown() override {
        LibraryIndex::Global().Clear();
        EditTest::TearDown();
    }
    // A component file holding the SuperModule under another name.
    void Component(const fs::path& rel, const std::string& name) {
        // rel may name a group folder that does not exist yet. For a bare file name the parent is
        // the library folder itself, so this also creates that.
        fs::create_directories((libDir / rel).parent_path());
        // A failed ASSERT here returns from this helper and not from the calling test, which runs
        // on with the failure recorded.
        ASSERT_TRUE(SaveAsProgram(*smod, db, (libDir / rel).string(), name));
    }
    // A missing file gives an empty string and no error, so a test that compares two results
    // should first make sure that one of them has content.
    std::string IndexBytes() const {
        std::ifstream in(libDir / "library.arc", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Gives one "group:name@path" string for each record, in index order, so comparing listings
    // checks the sorting as well. The group is the folder in lower case, or "library" for a file
    // at the top, while the path keeps its own case.
    std::vector<std::string> Listing(const LibraryIndex& index) const {
        std::vector<std::string> out;
        for (const auto& r : index.Records())
            out.push_back(RecordGroup(*r) + ":" + r->name + "@" + r->path);
        return out;
    }
    // Answers with a fixed group whatever groups are offered. The lambda holds its own copy of the
    // string, so a temporary argument is fine.
    static GroupChooser Choose(const std::string& group) {
        return
            [group](const std::vector<std::string>&) { return std::optional<std::string>(group); };
    }

    std::string oldFile;
    fs::path libDir;
    // Set by SetUp from the combined selection. The tests rename it before adding it, as the
    // component's file name is made from m_Name.
    SModule* smod = nullptr;
};

TEST_F(Library, IndexHasTheObjectStreamForm) {
    std::vector<std::unique_ptr<LibRecord>> recs;
    // Two records are the least that show both forms: the first carries the class name, the second
    // just a short reference to it.
    for (const char* n : {"A", "B"}) {
        recs.push_back(std::make_unique<LibRecord>());
        recs.back()->path = std::string(n) + "00.ndx";
        recs.back()->name = n;
        // Four different bytes make the byte order visible: the value is stored low byte first, as
        // 04 03 02 01.
        recs.back()->time = 0x01020304;
    }
    const std::string data = LibraryIndexData(recs);
    // The literal holds zero bytes, so its length is given: 8 header bytes plus the 9 of
    // "LibRecord" make 17. The count 2 comes first, as 02 00. Each string follows a length byte,
    // 07 for "A00.ndx". That byte is a literal of its own because a hex escape would swallow the
    // "A00" after it.
    const std::string expected = std::string("\x02\x00\xFF\xFF\x01\x00\x09\x00LibRecord", 17) +
                                 "\x07"
                                 "A00.ndx"
                                 "\x01"
                                 "A"
                                 "\x04\x03\x02\x01" +
                                 std::string("\x01\x80", 2) +
                                 "\x07"
                                 "B00.ndx"
                                 "\x01"
                                 "B" +
                                 "\x04\x03\x02\x01";
    EXPECT_EQ(data, expected);
    std::vector<std::unique_ptr<LibRecord>> back;
    ASSERT_TRUE(ReadLibraryIndex(data, back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1]->path, "B00.ndx");
    EXPECT_EQ(back[1]->time, 0x01020304u);
    // The mark is not among the stored bytes, so a record that was just read starts out unseen.
    EXPECT_FALSE(back[1]->seen);
}

TEST_F(Library, IndexPathsStoreABackslashAndReadEither) {
    std::vector<std::unique_ptr<LibRecord>> recs;
    recs.push_back(std::make_unique<LibRecord>());
    recs.back()->path = "delays/STEREO00.ndx";
    recs.back()->name = "Stereo";
    const std::string data = LibraryIndexData(recs);
    // 0x13 is 19, the length of the path: 6 for "delays", 1 for the backslash and 12 for the file
    // name. It stands apart from the path because "de" would be read as more hex digits.
    EXPECT_NE(data.find(std::string("\x13") + "delays\\STEREO00.ndx"), std::string::npos);
    EXPECT_EQ(data.find('/'), std::string::npos);
    std::vector<std::unique_ptr<LibRecord>> back;
    ASSERT_TRUE(ReadLibraryIndex(data, back));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->path, "delays/STEREO00.ndx");
    EXPECT_EQ(RecordGroup(*back[0]), "delays");
    // An index written with "/" (as this editor wrote them before) loads.
    std::string older = data;
    // One character replaces another, so the length byte before the path still holds.
    older[older.find('\\')] = '/';
    back.clear();
    ASSERT_TRUE(ReadLibraryIndex(older, back));
    EXPECT_EQ(back[0]->path, "delays/STEREO00.ndx");
}

TEST_F(Library, ScanListsGroupsFromSubfolders) {
    Component("Delays/STEREO00.ndx", "Stereo");
    Component("FILTER00.ndx", "Filter");
    // A dot-folder (a version control's, a desktop's trash) holds none.
    Component(".hidden/HIDDEN00.ndx", "Hidden");
    LibraryIndex index;
    index.Scan(db, oldFile);
    EXPECT_TRUE(ui.boxes.empty());
    // "Delays" is listed as group "delays", but the path keeps the folder's real spelling, which
    // is needed to open the file where case matters.
    EXPECT_EQ(Listing(index), (std::vector<std::string>{"delays:Stereo@Delays/STEREO00.ndx",
                                                        "library:Filter@FILTER00.ndx"}));
    EXPECT_EQ(index.Groups(), (std::vector<std::string>{"delays", "library"}));
    // The numbers are positions in Records(), not file numbers: Filter is the second record, so
    // its position is 1.
    EXPECT_EQ(index.ComponentsOf("library"), (std::vector<size_t>{1}));
    // The name is asked for in capitals and the record is stored as "Stereo". The result points to
    // the index's own record, not to a copy.
    EXPECT_EQ(index.FindComponent("STEREO"), index.Records()[0].get());
    EXPECT_EQ(index.FilesOpened(), 2);
}

TEST_F(Library, SecondStartOpensNothingAndKeepsTheIndex) {
    Component("FILTER00.ndx", "Filter");
    Component("Delays/STEREO00.ndx", "Stereo");
    {
        // The scope ends the first index before the second starts, so all that passes between them
        // is the file on disk.
        LibraryIndex first;
        first.Scan(db, oldFile);
        ASSERT_TRUE(first.Save());
    }
    const std::string written = IndexBytes();
    // Guards the later comparisons: two empty strings would also count as equal.
    ASSERT_GT(written.size(), kMinIndexSize);
    // A mark that a rewrite would drop.
    const auto stamp = fs::last_write_time(libDir / "library.arc");
    LibraryIndex second;
    second.Scan(db, oldFile);
    // The names come from the index file. A component is opened again when its file time no longer
    // matches the stored one.
    EXPECT_EQ(second.FilesOpened(), 0);
    EXPECT_EQ(second.ChangeCount(), 0);
    EXPECT_EQ(second.Records().size(), 2u);
    // Save reports success without writing when nothing changed, which the unchanged file time
    // below proves.
    ASSERT_TRUE(second.Save());
    EXPECT_EQ(fs::last_write_time(libDir / "library.arc"), stamp);

    // Touching one component reloads exactly that one.
    fs::last_write_time(libDir / "FILTER00.ndx",
                        fs::last_write_time(libDir / "FILTER00.ndx") + std::chrono::seconds(5));
    LibraryIndex third;
    third.Scan(db, oldFile);
    EXPECT_EQ(third.FilesOpened(), 1);
    EXPECT_GT(third.ChangeCount(), 0);
    ASSERT_TRUE(third.Save());
    // The new file time is part of FILTER00's record, so the index differs although its names and
    // paths are the same.
    EXPECT_NE(IndexBytes(), written);

    // A deleted component leaves the index with the next scan.
    fs::remove(libDir / "Delays" / "STEREO00.ndx");
    LibraryIndex fourth;
    fourth.Scan(db, oldFile);
    ASSERT_EQ(fourth.Records().size(), 1u);
    EXPECT_EQ(fourth.Records()[0]->name, "Filter");
    ASSERT_TRUE(fourth.Save());

    // A forced save writes the index though nothing changed.
    LibraryIndex fifth;
    fifth.Scan(db, oldFile);
    ASSERT_EQ(fifth.ChangeCount(), 0);
    const std::string kept = IndexBytes();
    // Removed after the scan, so the change count is still 0 and a plain Save would have no reason
    // to write.
    fs::remove(libDir / "library.arc");
    ASSERT_TRUE(fifth.Save(true));
    EXPECT_EQ(IndexBytes(), kept);
}

struct Damage {
    const char* name;
    std::string bytes;  // the index file's contents, or "" to delete it
    int count = -1;     // when set: the good index with this record count
};

// Runs one test body for every Damage value, with the Library fixture set up anew each time.
class DamagedIndex : public Library, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedIndex, IsRebuiltFromTheComponents) {
    Component("FILTER00.ndx", "Filter");
    Component("Delays/STEREO00.ndx", "Stereo");
    {
        LibraryIndex first;
        first.Scan(db, oldFile);
        ASSERT_TRUE(first.Save());
    }
    const std::string good = IndexBytes();
    // The count is tested first, since a case that sets it leaves bytes empty and would otherwise
    // be taken for a deletion.
    if (GetParam().count >= 0) {
        ASSERT_EQ(good.substr(0, 2), std::string("\x02\x00", 2));
        std::string recounted = good;
        // Replaces just the low byte of the count: 02 00 becomes 03 00, with two whole records
        // behind it.
        recounted[0] = char(GetParam().count);
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the scan reads them.
        std::ofstream(libDir / "library.arc", std::ios::binary | std::ios::trunc) << recounted;
    } else if (GetParam().bytes.empty()) {
        fs::remove(libDir / "library.arc");
    } else {
        std::ofstream out(libDir / "library.arc", std::ios::binary | std::ios::trunc);
        out << GetParam().bytes;
    }
    LibraryIndex index;
    index.Scan(db, oldFile);
    EXPECT_TRUE(ui.boxes.empty());
    // Both components are opened, so nothing from the damaged index was used, not even a record
    // that could still be read.
    EXPECT_EQ(index.FilesOpened(), 2);
    EXPECT_EQ(index.Records().size(), 2u);
    ASSERT_TRUE(index.Save());
    // The rebuilt index equals the good one byte for byte, so record order and stored times depend
    // on the component files alone.
    EXPECT_EQ(IndexBytes(), good);
}

// The headers are well formed up to one wrong point. CountTooHigh claims 0x7FFF, or 32767, records
// with 40 bytes behind it; WrongClass has another class name of the same length; Truncated claims
// three records and holds one whole one.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedIndex,
    ::testing::Values(
        Damage{"Deleted", ""}, Damage{"Garbage", std::string(64, '\x7f')},
        // Both records whole, the count one more: not an index.
        Damage{"CountAboveItsRecords", "", 3},
        Damage{"CountTooHigh",
               std::string("\xff\x7f\xff\xff\x01\x00\x09\x00LibRecord", 17) + std::string(40, 'x')},
        Damage{"WrongClass", std::string("\x01\x00\xff\xff\x01\x00\x09\x00NdrRecord", 17) +
                                 std::string(40, '\x01')},
        Damage{"Truncated", std::string("\x03\x00\xff\xff\x01\x00\x09\x00LibRecord", 17) +
                                "\x07"
                                "A00.ndx"
                                "\x01"
                                "A"
                                "\x04\x03\x02\x01" +
                                std::string(12, '\x01')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Library, NamesAreCutToSixCharactersAndCounted) {
    fs::create_directories(libDir);
    LibraryIndex& index = LibraryIndex::Global();
    index.Scan(db, oldFile);
    smod->m_Name = "REVERB1";
    ASSERT_TRUE(AddToLibrary(*smod, db, Choose("library")));
    smod->m_Name = "REVERB2";
    ASSERT_TRUE(AddToLibrary(*smod, db, Choose("library")));
    EXPECT_TRUE(fs::exists(libDir / "REVERB00.ndx"));
    EXPECT_TRUE(fs::exists(libDir / "REVERB01.ndx"));
    // The cut applies to the file name alone. REVERB1 and REVERB2 both shorten to REVERB, so the
    // second takes number 01, while the records keep the full names.
    EXPECT_EQ(Listing(index), (std::vector<std::string>{"library:REVERB1@REVERB00.ndx",
                                                        "library:REVERB2@REVERB01.ndx"}));
    // The component reads back as the SuperModule.
    std::unique_ptr<SModule> back = index.LoadComponent(1, db);
    // Position 1 is REVERB01. Its two inner modules are f1 and f2.
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->InnerCount(), 2u);
}

TEST_F(Library, AComponentFileOpenedAsAProgramWritesWithoutACheckFiring) {
    // f1's input was fed from outside the SuperModule: stored empty.
    Component("PAIR00.ndx", "PAIR");
    NdrFile opened(db);
    ASSERT_TRUE(ReadProgramFile((libDir / "PAIR00.ndx").string(), db, false, opened));
    const std::string text = ProgramText(opened);
    EXPECT_TRUE(ui.boxes.empty()) << ui.last().text;
    EXPECT_NE(text.find("adc-null"), std::string::npos) << text;
}

TEST_F(Library, AComponentsValueOutsideItsLimitsIsSaidWhenInserted) {
    // A component stored with f1's frequency below its minimum of 20.
    ModuleField* freq = nullptr;
    // rfind with position 0 tests whether the name begins with "f1", so a name with something
    // appended still matches. Fields without an owner are skipped before the name is asked for.
    for (ModuleField* f : smod->fields())
        if (f->owner() && InstanceName(*f->owner()).rfind("f1", 0) == 0 &&
            FieldAttribute(*f, AttributeCode::NAME) == "freq")
            freq = f;
    ASSERT_NE(freq, nullptr);
    // Set before the component is added, so that the value below the limit is what the file holds.
    freq->SetValue("0");
    fs::create_directories(libDir);
    LibraryIndex& index = LibraryIndex::Global();
    index.Scan(db, oldFile);
    smod->m_Name = "LOWF";
    ASSERT_TRUE(AddToLibrary(*smod, db, Choose("library")));
    // Drops whatever adding to the library may have shown, so the check for one box below counts
    // the insertion alone.
    ui.boxes.clear();
    auto c = ctx();
    ASSERT_EQ(AddModules(
                  c, [&] { return std::unique_ptr<Module>(index.LoadComponent(0, db)); }, 1),
              1);
    Module* added = d->selection.First();
    ASSERT_NE(added, nullptr);
    // Said as the check reports it, and the value is kept as stored.
    const std::string problems = StoredValuesText(*added);
    EXPECT_NE(problems.find("freq = 0: below the minimum 20"), std::string::npos) << problems;
    ExpectOneBox(ui, kStoredValuesText + problems, kDataEntryErrorCaption, BoxIcon::Warning);
    // An operator's own defaults say nothing.
    ui.boxes.clear();
    EXPECT_EQ(StoredValuesText(*M("k1")), "");
}

TEST_F(Library, AGroupChosenGoesIntoItsFolderWhateverItsCase) {
    Component("Delays/STEREO00.ndx", "Stereo");
    LibraryIndex& index = LibraryIndex::Global();
    index.Scan(db, oldFile);
    std::vector<std::string> offered;
    smod->m_Name = "Echo";
    ASSERT_TRUE(AddToLibrary(*smod, db, [&](const std::vector<std::string>& groups) {
        offered = groups;
        return std::optional<std::string>("delays");
    }));
    // With no component at the top level, "library" is not offered; an empty library does offer
    // it, as the cancelled choice below shows.
    EXPECT_EQ(offered, (std::vector<std::string>{"delays"}));
    EXPECT_TRUE(fs::exists(libDir / "Delays" / "Echo00.ndx"));
    // Typed in another case it is still that group: no second folder.
    smod->m_Name = "Flange";
    ASSERT_TRUE(AddToLibrary(*smod, db, Choose("DELAYS")));
    EXPECT_TRUE(fs::exists(libDir / "Delays" / "Flange00.ndx"));
    // This relies on a file system that tells letter case apart. On another, "DELAYS" would find
    // the existing folder.
    EXPECT_FALSE(fs::exists(libDir / "DELAYS"));
}

TEST_F(Library, ASecondComponentOfOneNameAsksBeforeOverwriting) {
    Component("PAIR00.ndx", "PAIR");
    LibraryIndex& index = LibraryIndex::Global();
    index.Scan(db, oldFile);
    const auto before = fs::last_write_time(libDir / "PAIR00.ndx");
    // The index already counts changes from its scan, so the test compares with this value and not
    // with 0.
    const int changes = index.ChangeCount();
    ui.answer(BoxAnswer::Cancel);
    EXPECT_FALSE(AddToLibrary(*smod, db, Choose("library")));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.last().text, "Overwrite ?");
    EXPECT_EQ(ui.last().caption, "Module with this name already in library");
    EXPECT_EQ(fs::last_write_time(libDir / "PAIR00.ndx"), before);
    EXPECT_EQ(index.ChangeCount(), changes);

    ui.answer(BoxAnswer::Ok);
    EXPECT_TRUE(AddToLibrary(*smod, db, Choose("library")));
    // Overwriting keeps the number: PAIR00 is replaced and the single record stays, where a
    // different name with the same first six letters would get 01.
    EXPECT_FALSE(fs::exists(libDir / "PAIR01.ndx"));
    EXPECT_EQ(index.Records().size(), 1u);
}

TEST_F(Library, CancelledGroupChoiceAddsNothing) {
    fs::create_directories(libDir);
    LibraryIndex& index = LibraryIndex::Global();
    index.Scan(db, oldFile);
    std::vector<std::string> offered;
    EXPECT_FALSE(AddToLibrary(*smod, db, [&](const std::vector<std::string>& groups) {
        offered = groups;
        // An empty optional is how a chooser says the user cancelled; an empty string would be a
        // group name, and not a plain one.
        return std::optional<std::string>();
    }));
    EXPECT_EQ(offered, (std::vector<std::string>{"library"}));
    EXPECT_TRUE(index.Records().empty());
    EXPECT_FALSE(fs::exists(libDir / "PAIR00.ndx"));
}

// An index or a component that is a FIFO never blocks the start: the
// index counts as unreadable (the records are made again from the
// components) and is not written over, and a FIFO with a component's name
// is not a component.
TEST_F(Library, AFifoInTheLibraryFolderBlocksNothing) {
    Component("FILTER00.ndx", "Filter");
    // Opening a FIFO to read waits for a writer, and none exists here, so a plain open in Scan
    // would hang the test.
    ASSERT_EQ(::mkfifo((libDir / "library.arc").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((libDir / "FIFO00.ndx").c_str(), 0600), 0);
    LibraryIndex index;
    index.Scan(db, oldFile);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(index.FilesOpened(), 1);
    EXPECT_EQ(Listing(index), std::vector<std::string>{"library:Filter@FILTER00.ndx"});
    // Even a forced save refuses: the path must still be a FIFO afterwards, not a regular file put
    // in its place.
    EXPECT_FALSE(index.Save(true));
    EXPECT_TRUE(fs::is_fifo(libDir / "library.arc"));
}

TEST(LibraryGroupName, OnlyAPlainFolderNameIsAGroup) {
    const struct {
        const char* name;
        bool plain;
    } rows[] = {{"delays", true}, {"My Reverbs", true}, {"a.b", true},      {"", false},
                {".", false},     {"..", false},        {".hidden", false}, {"a/b", false},
                {"/abs", false},  {"a\\b", false},      {"delays/", false}};
    // A dot counts against a name when it comes first: "a.b" passes and ".hidden" fails, in line
    // with the scan, which skips dot-folders. Either slash is refused wherever it stands.
    for (const auto& r : rows) EXPECT_EQ(IsPlainGroupName(r.name), r.plain) << r.name;
}

TEST_F(Library, AGroupThatIsNoPlainFolderNameAddsNothing) {
    fs::create_directories(libDir);
    LibraryIndex& index = LibraryIndex::Global();
    index.Scan(db, oldFile);
    // The three would lead out of the library folder, to the folder itself, and to a nested one.
    // Each is refused before a folder is made.
    for (const char* group : {"../outside", ".", "a/b"})
        EXPECT_FALSE(AddToLibrary(*smod, db, Choose(group))) << group;
    EXPECT_TRUE(index.Records().empty());
    EXPECT_FALSE(fs::exists(libDir.parent_path() / "outside"));
    EXPECT_FALSE(fs::exists(libDir / "a"));
}

TEST_F(Library, UnreadableComponentsAreReportedAndLeftOut) {
    Component("FILTER00.ndx", "Filter");
    {
        std::ofstream bad(libDir / "BROKEN00.ndx", std::ios::binary);
        bad << "this is not a program";
    }
    LibraryIndex index;
    index.Scan(db, oldFile);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.last().caption, "Cannot open library component");
    EXPECT_EQ(ui.last().text, (libDir / "BROKEN00.ndx").string());
    EXPECT_EQ(ui.last().detail, "No module could be read from it");
    // One bad file costs its own record and a box; the scan goes on to the others.
    EXPECT_EQ(index.Records().size(), 1u);
}

TEST_F(Library, AComponentThatTurnsBadIsReportedWhenChosen) {
    Component("FILTER00.ndx", "Filter");
    LibraryIndex index;
    index.Scan(db, oldFile);
    // The record outlives its file until the next scan, so the loss comes to light when the
    // component is loaded.
    fs::remove(libDir / "FILTER00.ndx");
    EXPECT_EQ(index.LoadComponent(0, db), nullptr);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.last().caption, "Bad Library Component");
    EXPECT_EQ(ui.last().text, (libDir / "FILTER00.ndx").string());
}

TEST_F(Library, AMissingParentFolderIsReported) {
    LibraryIndex index;
    // "nowhere" does not exist either, so the library folder has no parent to be created in.
    index.Scan(db, (dir / "nowhere" / "LIBRARY.NDX").string());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.last().caption, "Cannot create Library directory");
    EXPECT_EQ(ui.last().text, (dir / "nowhere" / "LIBRARY").string());
}

TEST_F(Library, AnOldLibraryFileIsConvertedOnFirstUse) {
    // The old library: a program holding two SuperModules.
    ASSERT_TRUE(WriteProgramFile(oldFile, d->program));
    LibraryIndex& index = LibraryIndex::Global();
    int asked = 0;
    // The library folder does not exist yet, so the scan turns to the old file. The chooser is
    // asked for the group that its contents go into.
    index.Scan(db, oldFile, [&](const std::vector<std::string>&) {
        ++asked;
        return std::optional<std::string>("library");
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Listing(index), (std::vector<std::string>{"library:PAIR@PAIR00.ndx"}));
    EXPECT_TRUE(fs::exists(libDir / "PAIR00.ndx"));
}

TEST_F(Library, AFaultyOldLibraryIsReportedAndTriedAgainNextTime) {
    {
        std::ofstream out(oldFile, std::ios::binary);
        // The tail names a signal that no module provides, so the file parses as text but cannot
        // be connected.
        out << "HEADM adc \"Old\" tag nowhere-out adc-null\r\nTAIL tail\r\n";
    }
    LibraryIndex index;
    index.Scan(db, oldFile, Choose("library"));
    // After the reader's own report of the connection it cannot find.
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, "Cannot find signal: nowhere-out");
    EXPECT_EQ(ui.last().caption, "Faulty old Library: " + oldFile);
    EXPECT_EQ(ui.last().text, "Open as nodrel to repair");
    // With no folder left behind, the next start finds the same state and tries the conversion
    // again.
    EXPECT_FALSE(fs::exists(libDir));
}

TEST_F(Library, LibraryFolderIsTheOldFileCutAtItsFirstDot) {
    EXPECT_EQ(LibraryDirectoryOf("/opt/m/LIBRARY.NDX"), "/opt/m/LIBRARY");
    // The cut is at the first dot of the file name, not the last, giving LIB and not LIB.OLD. The
    // dot of ".local" is in a folder name and does not count.
    EXPECT_EQ(LibraryDirectoryOf("/home/u/.local/share/morvelin/LIB.OLD.NDX"),
              "/home/u/.local/share/morvelin/LIB");
    WriteTextSetting(kLibrarySection, kLibraryKey, "/srv/lib/MINE.NDX");
    EXPECT_EQ(LibraryFile(), "/srv/lib/MINE.NDX");
}

// Add Operator lists the library's groups after the operator classes and
// remembers a library group and component as it does an operator class.
TEST_F(Library, AddOperatorsSearchFindsOperatorsAndComponentsSorted) {
    // Scanned in file order: TRIPLE00 before ALPHA00 would be wrong.
    Component("delays/TRIPLE00.ndx", "TRIPLE");
    Component("delays/DUAL00.ndx", "DUAL");
    Component("delays/ALPHA00.ndx", "ALPHA_FILT");
    LibraryIndex index;
    index.Scan(db, oldFile);
    OpChoice c(db, &index);
    // Library groups come after the operator classes, and this library has just one, so it is the
    // last entry.
    const int delays = int(c.Groups().size()) - 1;
    c.SelectGroup(delays);
    EXPECT_EQ(c.OperatorNames(), (std::vector<std::string>{"ALPHA_FILT", "DUAL", "TRIPLE"}));
    // "filt": the operator by its name, the component by its, sorted.
    c.SetFilter("filt");
    // A filter searches beyond the selected group. Operators come before components, which is why
    // FILT precedes ALPHA_FILT.
    EXPECT_EQ(c.OperatorNames(), (std::vector<std::string>{"FILT", "ALPHA_FILT"}));
    // A description is searched too ("A resonant filter"), letter case ignored.
    c.SetFilter("RESONANT");
    EXPECT_EQ(c.OperatorNames(), (std::vector<std::string>{"FILT"}));
    c.SetFilter("filt");
    // The argument is a row of the filtered list. A component row gives null, and
    // ChosenComponent() then holds its position in Records().
    EXPECT_EQ(c.Accept(1), nullptr);
    ASSERT_GE(c.ChosenComponent(), 0);
    EXPECT_EQ(index.Records()[size_t(c.ChosenComponent())]->name, "ALPHA_FILT");
    EXPECT_NE(c.Accept(0), nullptr);
    EXPECT_EQ(c.ChosenComponent(), -1);
    c.SetFilter("nothing like it");
    EXPECT_TRUE(c.OperatorNames().empty());
    // Null alone does not mean that a component was chosen: here there is no row 0 at all, and -1
    // tells the two cases apart.
    EXPECT_EQ(c.Accept(0), nullptr);
    EXPECT_EQ(c.ChosenComponent(), -1);
    // Cleared: the group's list again.
    c.SetFilter("");
    EXPECT_EQ(c.OperatorNames().size(), 3u);
}

TEST_F(Library, AddOperatorOffersAndRemembersLibraryGroups) {
    Component("ECHO00.ndx", "ECHO");
    Component("delays/DUAL00.ndx", "DUAL");
    Component("delays/TRIPLE00.ndx", "TRIPLE");
    LibraryIndex index;
    index.Scan(db, oldFile);
    // Counted without a library, so the expected positions do not depend on how many operator
    // classes there are.
    const size_t classes = OpChoice(db).Groups().size();
    {
        OpChoice c(db, &index);
        ASSERT_EQ(c.Groups().size(), classes + 2);
        EXPECT_EQ(c.Groups()[classes], "delays");
        EXPECT_EQ(c.Groups()[classes + 1], "library");
        EXPECT_FALSE(c.IsLibraryGroup(0));
        EXPECT_TRUE(c.IsLibraryGroup(int(classes)));
        c.SelectGroup(int(classes));
        EXPECT_TRUE(c.Operators().empty());
        EXPECT_EQ(c.OperatorNames(), (std::vector<std::string>{"DUAL", "TRIPLE"}));
        EXPECT_EQ(c.Accept(1), nullptr);
        ASSERT_GE(c.ChosenComponent(), 0);
        EXPECT_EQ(index.Records()[size_t(c.ChosenComponent())]->name, "TRIPLE");
    }
    // Reopened on the same group and component.
    OpChoice again(db, &index);
    EXPECT_EQ(again.SelectedGroup(), int(classes));
    // Row 1 of the sorted group is TRIPLE, the component accepted before the first dialog object
    // went away.
    EXPECT_EQ(again.SelectedOperator(), 1);
    // An operator class again: no component is chosen.
    again.SelectGroup(0);
    EXPECT_NE(again.Accept(0), nullptr);
    EXPECT_EQ(again.ChosenComponent(), -1);
    // Without the library the remembered library group is out of range.
    WriteIntSetting(kOpDialogSection, kLastGroupKey, int16_t(classes));
    // Without a library the valid groups run from 0 to classes - 1, so the stored number is one
    // past the end and gives no selection.
    EXPECT_EQ(OpChoice(db).SelectedGroup(), -1);
}

}  // namespace
}  // namespace morvelin::testing
