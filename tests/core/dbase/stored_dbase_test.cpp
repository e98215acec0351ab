// The stored form of the module database, form detection, loading and saving.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/dbase/ndr_dbase.h"
#include "core/ui/scripted_ui.h"
#include "tests/support/box_checks.h"
#include "tests/support/files.h"

using namespace morvelin;
using namespace morvelin::testing;
namespace fs = std::filesystem;

namespace {

// Takes ints so that values such as 0xFF can be written without a cast, and appends byte by byte
// so that zero bytes are kept. A string made from a literal would end at the first zero.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s.push_back(static_cast<char>(v));
    return s;
}

// Built from the source folder set at compile time, so the test does not depend on the folder it
// is started in.
std::string DemoPath() { return std::string(MORVELIN_SOURCE_DIR) + "/data/demo_dbase.txt"; }

// Makes n descriptions named op0, op1 and so on. Each has two entries: one with TYPE and
// OPERATOR_NAME records, one with TYPE alone. The stored form tests below count on exactly this
// shape when they look for tags and offsets.
std::string Texts(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text +=
            "{{TYPE:OPERATOR\nOPERATOR_NAME:op" + std::to_string(i) + "\n}{TYPE:OPERATOREND\n}}\n";
    return text;
}

// Every record of two databases is the same: class, code and text.
void ExpectSameDatabase(const NdrDbase& a, const NdrDbase& b) {
    // The counts are asserted before each loop because the loops index both sides by the count of
    // the first. A failed ASSERT leaves just this helper, so the calling test goes on with its
    // next line.
    ASSERT_EQ(a.OperatorCount(), b.OperatorCount());
    for (std::size_t i = 0; i < a.OperatorCount(); ++i) {
        const OperatorDesc* da = a.OperatorAt(static_cast<int>(i));
        const OperatorDesc* db = b.OperatorAt(static_cast<int>(i));
        ASSERT_EQ(da->Name(), db->Name());
        ASSERT_EQ(da->EntryCount(), db->EntryCount()) << da->Name();
        for (std::size_t j = 0; j < da->EntryCount(); ++j) {
            const OperatorEntry* ea = da->EntryAt(static_cast<int>(j));
            const OperatorEntry* eb = db->EntryAt(static_cast<int>(j));
            ASSERT_EQ(ea->Type(), eb->Type());
            ASSERT_EQ(ea->FieldCount(), eb->FieldCount());
            for (std::size_t k = 0; k < ea->FieldCount(); ++k) {
                // The class name is compared as well as the code, because the stored form names
                // the class of each record and two classes can give the same text.
                EXPECT_STREQ(ea->FieldAt(k)->ClassName(), eb->FieldAt(k)->ClassName());
                EXPECT_EQ(ea->FieldAt(k)->Code(), eb->FieldAt(k)->Code());
                EXPECT_EQ(ea->FieldAt(k)->GetText(), eb->FieldAt(k)->GetText());
            }
        }
    }
}

// Gives each test its own folder, named after the test, so that tests do not meet in the same
// files. The folder is emptied in SetUp as well as in TearDown, since a run that was broken off
// may have left files behind, and some tests count what is in it.
class StoredDbaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(MORVELIN_BINARY_DIR) / "test_dbase_files" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Collects the boxes that the database raises. The tests use it to show that a failed load
    // stays silent while a failed save puts up one box.
    ScriptedUi ui;
    fs::path dir;
};

// The two bytes are the count of descriptions as a 16-bit number. They are also the shortest input
// that reading accepts, so an empty database can be loaded again.
TEST_F(StoredDbaseTest, EmptyDatabaseIsTwoZeroBytes) {
    NdrDbase db;
    EXPECT_EQ(db.StoredForm(), Bytes({0, 0}));
    ASSERT_TRUE(db.SaveDatabase((dir / "empty.SBS").string()));
    EXPECT_EQ(ReadFile(dir / "empty.SBS"), Bytes({0, 0}));
    NdrDbase back;
    EXPECT_TRUE(back.LoadDatabase((dir / "empty.SBS").string(), 0));
    EXPECT_EQ(back.OperatorCount(), 0u);
}

// Numbers are little-endian. The first object of a class is written as FF FF, schema, name length
// and class name. Classes and objects share one numbering: OperatorDesc is 1, its first object 2,
// OperatorEntry 3, the first entry 4. A later object names its class by that number with the high
// bit set, so the second entry begins with 0x8003, stored as 03 80.
TEST_F(StoredDbaseTest, StartOfAFiveDescriptionFileIsExact) {
    NdrDbase db;
    ASSERT_TRUE(db.ParseText(Texts(5)));
    const std::string s = db.StoredForm();
    const std::string expected = Bytes({0x05, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x0C, 0x00}) +
                                 "OperatorDesc" +
                                 Bytes({0x02, 0x00}) +  // entries of the first description
                                 Bytes({0xFF, 0xFF, 0x01, 0x00, 0x0D, 0x00}) + "OperatorEntry" +
                                 Bytes({0x02, 0x00}) +  // records of the first entry
                                 Bytes({0xFF, 0xFF, 0x01, 0x00, 0x11, 0x00}) + "OperatorTypeField" +
                                 Bytes({0x01, 0x00, 0x00, 0x00}) +  // TYPE, OPERATOR
                                 Bytes({0xFF, 0xFF, 0x01, 0x00, 0x11, 0x00}) + "OperatorTextField" +
                                 Bytes({0x07, 0x00, 0x03}) + "op0" +  // OPERATOR_NAME
                                 Bytes({0x00, 0x00}) +                // entry type OPERATOR
                                 Bytes({0x03, 0x80});                 // second entry: class 3
    ASSERT_GE(s.size(), expected.size());
    EXPECT_EQ(s.substr(0, expected.size()), expected);
}

// Puts the unusual values into one description: a type that is no keyword, a number beyond 16
// bits, a class record, a record of the plain base class and a long text.
TEST_F(StoredDbaseTest, RecordsKeepTheirValues) {
    NdrDbase db;
    ASSERT_TRUE(
        db.ParseText("{{TYPE:OPERATOR\nOPERATOR_NAME:odd\nOPERATOR_CLASS:MONO\n}"
                     "{TYPE:NOSUCHTYPE\nSTORAGE_SIZE:-70000\nDEFAULT:0.5\n}}"));
    // This entry is built by hand because description text cannot give it: a MULTIPLE_COUNT line
    // makes a text record, not a base one, and the text reader cuts values at 80 characters. 255
    // is the largest length that a single byte can hold.
    auto base = std::make_unique<OperatorEntry>();
    base->AddField(std::make_unique<OperatorField>(AttributeCode::MULTIPLE_COUNT));
    base->AddField(
        std::make_unique<OperatorTextField>(AttributeCode::DESCRIPTION, std::string(255, 'd')));
    // The description is changed on a clone, which then moves into a new list. ReplaceOperators
    // takes that list over, so afterwards the database holds the extended description alone.
    std::unique_ptr<OperatorDesc> copy = db.OperatorAt(0)->Clone();
    copy->AddEntry(std::move(base));
    NdrDbase::OperatorList list;
    list.push_back(std::move(copy));
    db.ReplaceOperators(std::move(list));

    NdrDbase back;
    ASSERT_TRUE(back.ReadDatabaseBytes(db.StoredForm())) << back.LastError();
    ExpectSameDatabase(db, back);
    const OperatorEntry* e = back.OperatorAt(0)->EntryAt(1);
    EXPECT_EQ(e->Type(), FieldType::BAD_TYPE);
    EXPECT_EQ(e->FieldText(AttributeCode::TYPE), "Bad Type");
    // The cast reaches the integer itself. In 16 bits -70000 would come back as -4464, so this
    // shows that the full value is stored.
    auto* n = dynamic_cast<const OperatorNumericField*>(e->FindField(AttributeCode::STORAGE_SIZE));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->Value(), -70000);
    EXPECT_EQ(back.OperatorAt(0)->OperatorClass(), "MONO");
    EXPECT_STREQ(
        back.OperatorAt(0)->EntryAt(0)->FindField(AttributeCode::OPERATOR_CLASS)->ClassName(),
        "OperatorClassField");
    // Entry 2 is the one added by hand, after the two from the text.
    const OperatorEntry* plain = back.OperatorAt(0)->EntryAt(2);
    EXPECT_EQ(plain->FieldAt(0)->Kind(), FieldKind::Base);
    EXPECT_EQ(plain->FieldText(AttributeCode::DESCRIPTION), std::string(255, 'd'));
}

// Reads the demo text, saves it in the stored form and loads that again. The two databases must
// agree record by record, and writing the loaded one must give the same bytes as the file.
TEST_F(StoredDbaseTest, DemoDatabaseRoundTripsThroughTheStoredForm) {
    NdrDbase text;
    ASSERT_TRUE(text.LoadDatabase(DemoPath(), 0)) << text.LastError();
    EXPECT_GE(text.OperatorCount(), 40u);
    EXPECT_TRUE(ui.boxes.empty());
    const fs::path stored = dir / "ndrdbase.SBS";
    ASSERT_TRUE(text.SaveDatabase(stored.string()));
    // Saving under a new name also makes that file the recorded path.
    EXPECT_EQ(text.Path(), stored.string());

    NdrDbase back;
    ASSERT_TRUE(back.LoadDatabase(stored.string(), 0)) << back.LastError();
    ExpectSameDatabase(text, back);
    EXPECT_EQ(back.StoredForm(), ReadFile(stored));
    EXPECT_EQ(back.Path(), stored.string());
    // Nothing but the database is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A stored file has no signature; it begins with its count, and the low byte of that count can
// equal the opening brace of a description text. The brace is 0x7B, which is 123, so counts of 123
// and 123 + 256 = 379 (0x017B) are the ones that could be mistaken.
TEST_F(StoredDbaseTest, FormIsDetectedByTheFirstBytes) {
    // 123 descriptions: the count begins with '{' and a zero byte.
    NdrDbase many;
    ASSERT_TRUE(many.ParseText(Texts(123)));
    std::string s = many.StoredForm();
    ASSERT_EQ(s.substr(0, 2), Bytes({'{', 0}));
    NdrDbase back;
    ASSERT_TRUE(back.ReadDatabaseBytes(s)) << back.LastError();
    EXPECT_EQ(back.OperatorCount(), 123u);

    // 123 + 256 descriptions begin with '{' and a non-zero byte; the class
    // record after the count still marks them as stored form.
    NdrDbase more;
    // Here the bytes are 7B 01, so testing the second byte for zero is not enough. The FF FF of
    // the first class record, right after the count, settles it.
    ASSERT_TRUE(more.ParseText(Texts(123 + 256)));
    s = more.StoredForm();
    ASSERT_EQ(s.substr(0, 2), Bytes({'{', 1}));
    NdrDbase back2;
    ASSERT_TRUE(back2.ReadDatabaseBytes(s)) << back2.LastError();
    ExpectSameDatabase(more, back2);

    // Description text is text whatever follows its first brace.
    for (const std::string& text : {std::string("{{TYPE:OPERATOR\nOPERATOR_NAME:t\n}}"),
                                    std::string("{\xFF{TYPE:OPERATOR\nOPERATOR_NAME:t\n}}")}) {
        NdrDbase t;
        ASSERT_TRUE(t.ReadDatabaseBytes(text)) << t.LastError();
        ASSERT_EQ(t.OperatorCount(), 1u);
        EXPECT_EQ(t.OperatorAt(0)->Name(), "T");
    }

    // A stored file beginning with '{' and a zero byte, and too short input.
    NdrDbase z;
    // A brace and a zero byte are taken as a count of 123, not as text, and the count fails
    // because no data follows it.
    EXPECT_FALSE(z.ReadDatabaseBytes(Bytes({'{', 0})));
    EXPECT_EQ(z.LastError(), "The module database file is damaged (bad count).");
    // Fewer than two bytes cannot hold a count, so these get a message of their own, even the lone
    // brace that could begin a text.
    for (const std::string& tiny : {std::string(), std::string("{")}) {
        NdrDbase t;
        EXPECT_FALSE(t.ReadDatabaseBytes(tiny));
        EXPECT_EQ(t.LastError(), "The module database file is empty or too short.");
    }
}

// Reading starts where the stream stands and does not go back to its beginning. The form is
// detected from that point as well, so a prefix works for both stored data and text.
TEST_F(StoredDbaseTest, ReadsFromTheStreamPosition) {
    NdrDbase db;
    ASSERT_TRUE(db.ParseText(Texts(3)));
    // A received database carries a prefix that the caller skips.
    std::istringstream in("12345" + db.StoredForm());
    in.ignore(5);
    NdrDbase back;
    ASSERT_TRUE(back.ReadDatabaseStream(in)) << back.LastError();
    EXPECT_EQ(back.OperatorCount(), 3u);
    std::istringstream text("xx" + Texts(2));
    text.ignore(2);
    NdrDbase back2;
    ASSERT_TRUE(back2.ReadDatabaseStream(text));
    EXPECT_EQ(back2.OperatorCount(), 2u);
}

// A stream that never ends, as a device file would.
class EndlessBuf : public std::streambuf {
    // Refilled in place on each underflow, so the endless stream needs no more memory than this.
    char m_Buf[4096];

protected:
    // The stream calls this when the buffer is used up. It fills the buffer again and never
    // reports the end, so a reader without a size limit would go on forever. The first bytes are a
    // brace and a blank, which is how a description text may begin.
    int_type underflow() override {
        std::fill(std::begin(m_Buf), std::end(m_Buf), ' ');
        m_Buf[0] = '{';
        setg(m_Buf, m_Buf, m_Buf + sizeof m_Buf);
        return traits_type::to_int_type(m_Buf[0]);
    }
};

// The failure is about size and not about the contents, which shows that the read stops at a limit
// instead of waiting for an end.
TEST_F(StoredDbaseTest, EndlessInputIsRefused) {
    EndlessBuf buf;
    std::istream in(&buf);
    NdrDbase db;
    EXPECT_FALSE(db.ReadDatabaseStream(in));
    EXPECT_EQ(db.LastError(), "The module database file is too large.");
}

TEST_F(StoredDbaseTest, DamagedStoredFormsFailCleanly) {
    NdrDbase db;
    ASSERT_TRUE(db.ParseText(Texts(3)));
    const std::string good = db.StoredForm();
    // OperatorDesc has class number 1, so each description after the first begins with 0x8001,
    // stored as 01 80. Everything before this point is the count and one complete description.
    const std::size_t second = good.find(Bytes({0x01, 0x80}));  // tag of the second description
    ASSERT_NE(second, std::string::npos);

    // Changes the first match in a copy and leaves good as it is. The cases replace bytes by the
    // same number of bytes, so nothing behind the change moves.
    auto replaced = [&](const std::string& what, const std::string& with) {
        std::string s = good;
        const std::size_t at = s.find(what);
        EXPECT_NE(at, std::string::npos) << what;
        return s.replace(at, what.size(), with);
    };
    // The error column is the part in brackets of the message, and kept is the number of
    // descriptions complete before the damage. Cutting 20 bytes into the second description ends
    // inside its name, after the "o" of "op1". The first description uses the numbers 1 to 10, so
    // 0x40 points past them, while 2 is the first description itself, which may not appear twice.
    struct Case {
        const char* what;
        std::string data;
        const char* error;
        std::size_t kept;
    } cases[] = {
        {"truncated in the second description", good.substr(0, second + 20), "end of file", 1},
        {"unknown class", replaced("OperatorTypeField", "OperatorTypeFiele"), "bad class", 0},
        {"other schema", replaced(Bytes({0x01, 0x00, 0x0D, 0x00}), Bytes({0x02, 0x00, 0x0D, 0x00})),
         "bad schema", 0},
        {"description where a record belongs", replaced(Bytes({0x05, 0x80}), Bytes({0x01, 0x80})),
         "bad class", 0},
        {"index beyond the map", good.substr(0, second) + Bytes({0x40, 0x00}), "bad index", 1},
        {"count larger than the data", Bytes({0xFF, 0xFF}) + good.substr(2, 40), "bad count", 0},
        {"object stored twice", good.substr(0, second) + Bytes({0x02, 0x00}), "bad reference", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NdrDbase back;
        EXPECT_FALSE(back.ReadDatabaseBytes(c.data));
        EXPECT_EQ(back.LastError(),
                  std::string("The module database file is damaged (") + c.error + ").");
        EXPECT_EQ(back.OperatorCount(), c.kept);
    }
    // Every cut of the file fails and keeps only complete descriptions.
    for (std::size_t n = 2; n < good.size(); ++n) {
        NdrDbase back;
        EXPECT_FALSE(back.ReadDatabaseBytes(good.substr(0, n))) << n;
        EXPECT_LT(back.OperatorCount(), 3u);
    }
    // Damage is told through the return value and LastError; no box comes up for any of it.
    EXPECT_TRUE(ui.boxes.empty());
}

// Tries a missing file, a folder and a text that lacks its last brace. Each has to fail without a
// box and leave the path empty, since a later save without a name would write to the recorded
// path.
TEST_F(StoredDbaseTest, LoadDatabaseRecordsThePathOnlyOnSuccess) {
    NdrDbase db;
    EXPECT_FALSE(db.LoadDatabase((dir / "missing.SBS").string(), 0));
    EXPECT_EQ(db.LastError(), "Cannot open the module database file \"" +
                                  (dir / "missing.SBS").string() +
                                  "\" (No such file or directory).");
    EXPECT_FALSE(db.LoadDatabase(dir.string(), 0));  // a folder
    EXPECT_EQ(db.LastError(),
              "Cannot open the module database file \"" + dir.string() + "\" (it is a folder).");
    // The file has the usual ending but holds description text, which is fine for loading: the
    // form is told by the contents, not by the name.
    WriteFile(dir / "bad.SBS", "{{TYPE:OPERATOR\nOPERATOR_NAME:h\n}");
    EXPECT_FALSE(db.LoadDatabase((dir / "bad.SBS").string(), 0));
    EXPECT_EQ(db.Path(), "");
    EXPECT_TRUE(ui.boxes.empty());
}

// Covers a save over an existing file, a save to the recorded path and two that must fail. The
// failures come last, so that the good file can be compared afterwards.
TEST_F(StoredDbaseTest, SaveReplacesTheFileWholeAndReportsFailure) {
    NdrDbase db;
    ASSERT_TRUE(db.ParseText(Texts(2)));
    const fs::path target = dir / "ndrdbase.SBS";
    WriteFile(target, "old contents");
    // Sets a mode that a newly created file would not normally have, so the check after the save
    // shows that the old file's permissions carry over to the new contents.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(db.SaveDatabase(target.string()));
    EXPECT_EQ(ReadFile(target), db.StoredForm());
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(ui.boxes.empty());

    // Saving to the recorded path.
    ASSERT_TRUE(db.ParseText(Texts(1)));
    // Without a name the save goes to the path recorded by the save above. The parse before it
    // added one description to the two, so three come back.
    ASSERT_TRUE(db.SaveDatabase());
    NdrDbase back;
    ASSERT_TRUE(back.LoadDatabase(target.string(), 0));
    EXPECT_EQ(back.OperatorCount(), 3u);

    // A folder that does not exist, and a folder in place of the file.
    for (const fs::path& bad : {dir / "no" / "such" / "folder.SBS", dir}) {
        // The box from the previous round has to go, because the check below expects exactly one.
        ui.clear();
        EXPECT_FALSE(db.SaveDatabase(bad.string()));
        ASSERT_TRUE(ExpectOneBox(ui, "Cannot save database", "NdrDbase Error", BoxIcon::Warning));
        EXPECT_EQ(ui.boxes[0].buttons, BoxButtons::Ok);
        // The reason is in the box's detail line and in LastError.
        const std::string reason =
            bad == dir ? "it is a folder" : "the folder: No such file or directory";
        EXPECT_EQ(ui.boxes[0].detail, reason);
        EXPECT_EQ(db.LastError(), "Cannot save database (" + reason + ")");
    }
    // The failed saves have left the good file as it was, and the count after this shows that they
    // left no other file in the folder.
    EXPECT_EQ(ReadFile(target), back.StoredForm());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// The folder itself may be written, so putting a new file in place of the old one would be
// possible. The save must respect the read-only mode of the file all the same and leave its
// contents and the folder unchanged.
TEST_F(StoredDbaseTest, SaveLeavesAFileTheUserMayNotWrite) {
    const fs::path target = dir / "ndrdbase.SBS";
    WriteFile(target, "kept");
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
    NdrDbase db;
    ASSERT_TRUE(db.ParseText(Texts(1)));
    EXPECT_FALSE(db.SaveDatabase(target.string()));
    ASSERT_TRUE(ExpectOneBox(ui, "Cannot save database", "NdrDbase Error"));
    EXPECT_EQ(ui.boxes[0].detail, "the file is read-only");
    EXPECT_EQ(ReadFile(target), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
}

// A FIFO (or any file that is not a regular file) as the database: refused
// at once with the reason, never waiting for a writer.
TEST_F(StoredDbaseTest, AFifoIsNoDatabaseAndDoesNotBlock) {
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here, so a load that simply opened the path would hang the test.
    const fs::path fifo = dir / "fifo.SBS";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    NdrDbase db;
    EXPECT_FALSE(db.LoadDatabase(fifo.string(), 0));
    EXPECT_EQ(db.LastError(), "Cannot open the module database file \"" + fifo.string() +
                                  "\" (it is not a regular file).");
    EXPECT_EQ(db.OperatorCount(), 0u);
    EXPECT_TRUE(ui.boxes.empty());
}

// More objects than the stored form can number: the save says so.
TEST_F(StoredDbaseTest, ADatabaseTooLargeForTheStoredFormSaysSo) {
    // Each description makes 20 objects: itself, 5 entries and 14 records (3 in the first entry, 3
    // in each of the three ED_FLOAT entries, 2 in the last). 3000 of them make 60000, well over
    // the limit. The high bit of a tag marks a class, which leaves 15 bits for the numbers.
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text +=
            "{\n{\nTYPE:OPERATOR\nNAME:opstart \nOPERATOR_NAME:OP" + std::to_string(i) + "\n}\n";
        for (int k = 0; k < 3; ++k)
            text += "{\nTYPE:ED_FLOAT\nNAME:v" + std::to_string(k) + "\nDEFAULT:1\n}\n";
        text += "{\nTYPE:OPERATOREND\nNAME:opend\n}\n}\n";
    }
    NdrDbase db;
    // The limit belongs to the stored form alone; the same database can be read from text and held
    // in memory.
    ASSERT_TRUE(db.ParseText(text)) << db.LastError();
    const fs::path target = dir / "big.SBS";
    EXPECT_FALSE(db.SaveDatabase(target.string()));
    ASSERT_TRUE(ExpectOneBox(ui, "Cannot save database", "NdrDbase Error"));
    EXPECT_EQ(ui.boxes[0].detail,
              "the stored form holds at most 32766 objects; this database has more");
    // A refused save must not leave a partial file under the target name.
    EXPECT_FALSE(fs::exists(target));
}

}  // namespace
