/*
 * Pins down the bytes that ObjectArchive writes and the errors it reports for damaged data. A test
 * writes with one archive and reads with a second, which is given a ClassRegistry to make objects
 * from the class names in the data. Classes and objects take their numbers from one shared
 * sequence that starts at 1, and later tags refer back to those numbers, so Load must read fields
 * in the order in which Store wrote them.
 */
#include "core/archive/object_archive.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace morvelin;

namespace {

// Takes a list of numbers so that zero bytes are kept; a string built from a plain literal would
// end at the first one.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s.push_back(static_cast<char>(v));
    return s;
}

// A small persistent class: a value, an owned list of children and a
// non-owning link to another node written as a reference.
class Node : public Persistent {
public:
    int16_t value = 0;
    std::vector<std::unique_ptr<Node>> children;
    Node* link = nullptr;
    std::unique_ptr<Persistent> linkOwned;  // when the link was read as a new object

    const char* ClassName() const override { return "Node"; }
    // The fields carry no names or tags of their own, so this order is the format and Load must
    // follow it exactly. An object that already has a number is written as a two-byte reference,
    // and a null link as zero.
    void Store(ObjectArchive& ar) const override {
        ar.WriteShort(value);
        ar.WriteObjectList(children);
        ar.WriteObject(link);
    }
    void Load(ObjectArchive& ar) override {
        value = ar.ReadShort();
        ar.ReadObjectList(children);
        // ReadPointerAs fills made only when the data holds a new object, which this node then
        // owns. For a reference made stays empty, and link points to an object that another owner
        // keeps alive.
        std::unique_ptr<Node> made;
        link = ar.ReadPointerAs<Node>(made);
        linkOwned = std::move(made);
    }
};

// A class without fields.
class Leaf : public Persistent {
public:
    const char* ClassName() const override { return "Leaf"; }
    void Store(ObjectArchive&) const override {}
    void Load(ObjectArchive&) override {}
};

// A class that never overrides the archive exchange.
class Unarchived : public Persistent {
public:
    // Without Store and Load of its own it registers and can be named in an archive, but both
    // directions must end in an error.
    const char* ClassName() const override { return "Unarchived"; }
};

class ArchiveTest : public ::testing::Test {
protected:
    // Reading needs the registry, writing does not. The names must equal what ClassName returns,
    // since that is the text stored in the data.
    void SetUp() override {
        registry.Register<Node>("Node");
        registry.Register<Leaf>("Leaf");
        registry.Register<Unarchived>("Unarchived");
    }
    ClassRegistry registry;
};

TEST_F(ArchiveTest, PlainItemsAreLittleEndian) {
    ObjectArchive ar;
    ar.WriteByte(0xAB);
    ar.WriteWord(0x1234);
    ar.WriteShort(-2);
    ar.WriteDword(0x89ABCDEF);
    ar.WriteLong(-70000);
    ar.WriteFloat(1.5f);
    ASSERT_TRUE(ar.Ok());
    // The negative values are in two's complement: -2 is 0xFFFE, stored as FE FF, and -70000 is
    // 0xFFFEEE90, stored as 90 EE FE FF. 1.5f is 0x3FC00000.
    EXPECT_EQ(ar.Data(), Bytes({0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xEF, 0xCD, 0xAB, 0x89, 0x90, 0xEE,
                                0xFE, 0xFF, 0x00, 0x00, 0xC0, 0x3F}));

    const std::string data = ar.TakeData();
    ObjectArchive in(data, &registry);
    EXPECT_EQ(in.ReadByte(), 0xAB);
    EXPECT_EQ(in.ReadWord(), 0x1234);
    EXPECT_EQ(in.ReadShort(), -2);
    EXPECT_EQ(in.ReadDword(), 0x89ABCDEFu);
    EXPECT_EQ(in.ReadLong(), -70000);
    EXPECT_EQ(in.ReadFloat(), 1.5f);
    EXPECT_TRUE(in.Ok());
    EXPECT_TRUE(in.AtEnd());
    // Reading past the end is an archive error with zero values.
    EXPECT_EQ(in.ReadWord(), 0);
    EXPECT_EQ(in.Error(), ArchiveError::EndOfFile);
    EXPECT_EQ(in.ErrorText(), "end of file");
}

TEST_F(ArchiveTest, StringFormsSwitchAt255) {
    // Lengths up to 254 take one byte. 0xFF marks the long form, followed by a 16-bit length, low
    // byte first. So 255 itself needs the long form, FF FF 00, and 256 becomes FF 00 01.
    struct Case {
        std::size_t length;
        std::string prefix;
    } cases[] = {
        {0, Bytes({0x00})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {256, Bytes({0xFF, 0x00, 0x01})},
        {65535, Bytes({0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string s(c.length, 'x');
        ObjectArchive ar;
        ar.WriteString(s);
        ASSERT_TRUE(ar.Ok());
        EXPECT_EQ(ar.Data().substr(0, c.prefix.size()), c.prefix);
        EXPECT_EQ(ar.Data().size(), c.prefix.size() + c.length);
        ObjectArchive in(ar.Data(), &registry);
        EXPECT_EQ(in.ReadString(), s);
        EXPECT_TRUE(in.Ok());
        EXPECT_TRUE(in.AtEnd());
    }
    ObjectArchive tooLong;
    // One more than the largest 16-bit length, 65535.
    tooLong.WriteString(std::string(65536, 'x'));
    EXPECT_EQ(tooLong.Error(), ArchiveError::TooLong);
}

TEST_F(ArchiveTest, TagsClassRecordsAndReferencesAreExact) {
    Node root;
    root.value = 7;
    root.children.push_back(std::make_unique<Node>());
    root.children.push_back(std::make_unique<Node>());
    root.children[0]->value = 1;
    root.children[1]->value = 2;
    root.children[1]->link = root.children[0].get();  // written again: a reference
    root.link = nullptr;

    ObjectArchive ar;
    ar.WriteObject(&root);
    ASSERT_TRUE(ar.Ok());
    // A new class starts with 0xFFFF, schema 1, the name's length 4 and the name. Later objects of
    // the class need just 0x8000 plus its number, so 0x8001, stored as 01 80. A tag without the
    // high bit refers to an object: the second child's link is 03 00, the number of the first
    // child.
    const std::string expected =
        Bytes({0xFF, 0xFF, 0x01, 0x00, 0x04, 0x00}) + "Node" +  // class 1, root = 2
        Bytes({0x07, 0x00, 0x02, 0x00}) +                       // value, two children
        Bytes(
            {0x01, 0x80, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}) +  // child = 3, no children, no link
        Bytes({0x01, 0x80, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00}) +  // child = 4, link -> 3
        Bytes({0x00, 0x00});                                       // root's link
    EXPECT_EQ(ar.Data(), expected);
    // Class Node took number 1, so the first object is 2.
    EXPECT_EQ(ar.NumberOf(&root), 2);
    EXPECT_EQ(ar.NumberOf(root.children[1].get()), 4);
    EXPECT_EQ(ar.NumberOf(nullptr), 0);

    ObjectArchive in(expected, &registry);
    std::unique_ptr<Node> back = in.ReadObjectAs<Node>();
    ASSERT_TRUE(in.Ok()) << in.ErrorText();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value, 7);
    ASSERT_EQ(back->children.size(), 2u);
    EXPECT_EQ(back->children[1]->value, 2);
    EXPECT_EQ(back->children[1]->link, back->children[0].get());
    // The link was read as a reference, so the first child keeps its single owner, the children
    // list.
    EXPECT_FALSE(back->children[1]->linkOwned);
    EXPECT_EQ(in.ObjectOf(3), back->children[0].get());
    EXPECT_EQ(in.ObjectOf(1), nullptr);  // a class, not an object
    EXPECT_EQ(in.ObjectOf(9), nullptr);
}

TEST_F(ArchiveTest, PointerToAnObjectNotYetWrittenCarriesTheObject) {
    // b is not in any list, so a's link carries the whole of b. b's own link then comes while a is
    // still being written.
    Node a, b;
    a.link = &b;
    b.link = &a;  // a cycle: b's link is written as a reference to a
    ObjectArchive ar;
    ar.WriteObject(&a);
    ASSERT_TRUE(ar.Ok());
    ObjectArchive in(ar.Data(), &registry);
    std::unique_ptr<Node> back = in.ReadObjectAs<Node>();
    ASSERT_TRUE(in.Ok()) << in.ErrorText();
    ASSERT_TRUE(back->linkOwned);
    // The cycle closes only if the reader gives an object its number before loading its fields:
    // the reference to a is met while a's Load is still running.
    EXPECT_EQ(back->link->link, back.get());
}

TEST_F(ArchiveTest, StreamsGiveTheSameBytesAsMemory) {
    Node root;
    root.value = 300;
    root.children.push_back(std::make_unique<Node>());
    ObjectArchive mem;
    mem.WriteObject(&root);
    mem.WriteString("tail");

    std::ostringstream os;
    {
        ObjectArchive file(os);
        file.WriteObject(&root);
        file.WriteString("tail");
        // Flush before os is compared, so that nothing is still held back by the archive.
        EXPECT_TRUE(file.Flush());
    }
    EXPECT_EQ(os.str(), mem.Data());

    std::istringstream is("xx" + os.str());
    is.ignore(2);  // reading starts at the stream's position
    ObjectArchive in(is, &registry);
    // Counts from the stream's position: the two skipped bytes are not included.
    EXPECT_EQ(in.Remaining(), mem.Data().size());
    auto back = in.ReadObjectAs<Node>();
    EXPECT_EQ(in.ReadString(), "tail");
    ASSERT_TRUE(in.Ok()) << in.ErrorText();
    EXPECT_EQ(back->value, 300);
    EXPECT_TRUE(in.AtEnd());
}

// Each damaged archive fails with the named error and without a crash.
TEST_F(ArchiveTest, DamagedArchivesFailWithTheirError) {
    // Reading this registers class 1 and starts object 2, so the bytes that follow are that node's
    // fields.
    const std::string nodeClass = Bytes({0xFF, 0xFF, 0x01, 0x00, 0x04, 0x00}) + "Node";
    // Value 0, no children and a null link, two bytes each.
    const std::string emptyNode = Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    // Some rows need the numbering. With the root as object 2, tag 0x8002 names an object where a
    // class is needed. Count 0xEA60 claims 60000 children with two bytes left. In the row with an
    // owned object the list has two places: the first holds new node 3, the second refers to 3
    // again, which would give one object two owners.
    struct Case {
        const char* what;
        std::string data;
        ArchiveError error;
    } cases[] = {
        {"unknown class", Bytes({0xFF, 0xFF, 0x01, 0x00, 0x04, 0x00}) + "Nope",
         ArchiveError::BadClass},
        {"class name case differs", Bytes({0xFF, 0xFF, 0x01, 0x00, 0x04, 0x00}) + "node",
         ArchiveError::BadClass},
        {"empty class name", Bytes({0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00}), ArchiveError::BadClass},
        {"class name of 64 characters",
         Bytes({0xFF, 0xFF, 0x01, 0x00, 0x40, 0x00}) + std::string(64, 'N'),
         ArchiveError::BadClass},
        {"other schema", Bytes({0xFF, 0xFF, 0x02, 0x00, 0x04, 0x00}) + "Node",
         ArchiveError::BadSchema},
        {"reference before any number", Bytes({0x05, 0x00}), ArchiveError::BadIndex},
        {"reference to a class number", nodeClass + Bytes({0x00, 0x00, 0x01, 0x00, 0x01, 0x00}),
         ArchiveError::BadIndex},
        {"reference beyond the map", nodeClass + Bytes({0x00, 0x00, 0x00, 0x00, 0x7E, 0x7F}),
         ArchiveError::BadIndex},
        {"reserved tag 0x7FFF", Bytes({0xFF, 0x7F}), ArchiveError::BadIndex},
        {"class tag of class 0", Bytes({0x00, 0x80}), ArchiveError::BadIndex},
        {"class tag naming an object",
         nodeClass + Bytes({0x00, 0x00, 0x01, 0x00, 0x02, 0x80}) + emptyNode,
         ArchiveError::BadIndex},
        {"class tag beyond the map", Bytes({0x05, 0x80}), ArchiveError::BadIndex},
        {"count larger than the data", nodeClass + Bytes({0x00, 0x00, 0x60, 0xEA, 0x01, 0x80}),
         ArchiveError::BadCount},
        {"string longer than the data", Bytes({0xFF, 0xFF, 0xFF, 'a'}), ArchiveError::EndOfFile},
        {"object an owner already holds",
         nodeClass + Bytes({0x00, 0x00, 0x02, 0x00, 0x01, 0x80}) + emptyNode + Bytes({0x03, 0x00}),
         ArchiveError::BadReference},
        {"class that cannot be loaded", Bytes({0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00}) + "Unarchived",
         ArchiveError::CannotLoad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectArchive in(c.data, &registry);
        // The one row with this error holds a bare string; the other rows hold an object.
        if (c.error == ArchiveError::EndOfFile) {
            in.ReadString();
        } else {
            std::unique_ptr<Persistent> made;
            // After a failure neither a pointer nor a partly loaded object may reach the caller.
            EXPECT_EQ(in.ReadPointer(made), nullptr);
            EXPECT_FALSE(made);
        }
        EXPECT_EQ(in.Error(), c.error) << in.ErrorText();
    }
}

TEST_F(ArchiveTest, EveryTruncationFails) {
    Node root;
    root.value = 1;
    for (int i = 0; i < 3; ++i) root.children.push_back(std::make_unique<Node>());
    // Adds a reference as the last item, so the cuts fall inside class records, counts, fields and
    // references alike.
    root.link = root.children[2].get();
    ObjectArchive ar;
    ar.WriteObject(&root);
    const std::string full = ar.Data();
    // Cuts at every length from 0 to one byte short of the whole.
    for (std::size_t n = 0; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        const std::string part = full.substr(0, n);
        ObjectArchive in(part, &registry);
        EXPECT_FALSE(in.ReadObjectAs<Node>());
        // A list count the cut data cannot hold is found before its end.
        EXPECT_TRUE(in.Error() == ArchiveError::EndOfFile || in.Error() == ArchiveError::BadCount)
            << in.ErrorText();
    }
}

TEST_F(ArchiveTest, ObjectOfTheWrongTypeIsBadClass) {
    Leaf leaf;
    ObjectArchive ar;
    ar.WriteObject(&leaf);
    ObjectArchive in(ar.Data(), &registry);
    // The data is sound and Leaf is registered; the type asked for is what does not match.
    EXPECT_FALSE(in.ReadObjectAs<Node>());
    EXPECT_EQ(in.Error(), ArchiveError::BadClass);
}

TEST_F(ArchiveTest, IndexMapHoldsAtMost0x7FFENumbers) {
    // One class and n leaves use n + 1 numbers.
    auto write = [](std::size_t leaves) {
        // A list of leaves gives the most objects for the fewest bytes, as a Leaf after the first
        // is just its two-byte tag.
        std::vector<std::unique_ptr<Leaf>> list(leaves);
        for (auto& l : list) l = std::make_unique<Leaf>();
        ObjectArchive ar;
        ar.WriteObjectList(list);
        return std::make_pair(ar.Error(), ar.TakeData());
    };
    // 0x7FFD leaves and one class use up 0x7FFE numbers, the largest allowed. One more leaf would
    // need 0x7FFF, which the test of damaged archives refuses as a reserved tag.
    auto [okError, okData] = write(0x7FFD);
    ASSERT_EQ(okError, ArchiveError::None);
    auto [badError, badData] = write(0x7FFE);
    EXPECT_EQ(badError, ArchiveError::BadIndex);

    std::vector<std::unique_ptr<Leaf>> back;
    ObjectArchive in(okData, &registry);
    in.ReadObjectList(back);
    EXPECT_TRUE(in.Ok());
    EXPECT_EQ(back.size(), 0x7FFDu);

    // A hand-made archive with one leaf more.
    std::string more = okData;
    // The first two bytes are the list's count, low byte first. This raises it from 0x7FFD to
    // 0x7FFE to match the leaf added below.
    more[0] = static_cast<char>(0xFE);
    more[1] = static_cast<char>(0x7F);
    // Tag 0x8001, a further object of class 1. Leaf has no fields, so the tag is the complete
    // object.
    more += Bytes({0x01, 0x80});
    back.clear();
    ObjectArchive in2(more, &registry);
    in2.ReadObjectList(back);
    EXPECT_EQ(in2.Error(), ArchiveError::BadIndex);
    EXPECT_EQ(back.size(), 0x7FFDu);  // the objects read before the error stay
}

TEST_F(ArchiveTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    // Node inside node 20000 deep, each as the only child of the previous.
    std::string data =
        Bytes({0xFF, 0xFF, 0x01, 0x00, 0x04, 0x00}) + "Node" + Bytes({0x00, 0x00, 0x01, 0x00});
    // Six bytes a level: class tag 0x8001, value 0 and a count of one child. About 20000 numbers
    // stay below the limit of 0x7FFE, so it is the depth that must stop the reader, and with
    // BadData, not an index error.
    for (int i = 0; i < 20000; ++i) data += Bytes({0x01, 0x80, 0x00, 0x00, 0x01, 0x00});
    ObjectArchive in(data, &registry);
    EXPECT_FALSE(in.ReadObjectAs<Node>());
    EXPECT_EQ(in.Error(), ArchiveError::BadData);
}

TEST_F(ArchiveTest, FailingOutputStreamIsAWriteError) {
    std::ostringstream os;
    // The stream is broken before the archive gets it, so no byte can arrive and Flush has to
    // report that.
    os.setstate(std::ios::badbit);
    ObjectArchive ar(os);
    ar.WriteString("some text");
    EXPECT_FALSE(ar.Flush());
    EXPECT_EQ(ar.Error(), ArchiveError::WriteFailed);
}

TEST_F(ArchiveTest, UnarchivedClassCannotBeStored) {
    Unarchived u;
    ObjectArchive ar;
    ar.WriteObject(&u);
    EXPECT_EQ(ar.Error(), ArchiveError::CannotStore);
    // After an error nothing more is written.
    const std::size_t size = ar.Data().size();
    ar.WriteDword(1);
    EXPECT_EQ(ar.Data().size(), size);
}

TEST_F(ArchiveTest, RegistrationIsRepeatableAndGlobalRegistryIsShared) {
    ClassRegistry& g = ClassRegistry::Global();
    // The global registry outlives this test, so the name is one that no other test here uses.
    g.Register<Leaf>("ArchiveTestLeaf");
    // Registering the same class again under its name must be harmless.
    g.Register<Leaf>("ArchiveTestLeaf");
    ASSERT_NE(g.Find("ArchiveTestLeaf"), nullptr);
    EXPECT_EQ(g.Find("ArchiveTestLeaf")->schema, kDefaultSchema);
    // Lookup respects case, in line with the archive row where "node" is an unknown class.
    EXPECT_EQ(g.Find("archivetestleaf"), nullptr);
}

}  // namespace
