// The object archive: the little-endian stream of plain items, strings and
// tagged objects that carries the stored module database, the extended
// Nodrel form, the clipboard's private format and the library index.
//
// Encoding (all integers little-endian):
//   BYTE 8 bits, WORD 16 bits, DWORD 32 bits, FLOAT 32-bit IEEE.
//   string: a BYTE length when below 255, otherwise the BYTE 0xFF and a
//           WORD length; then the 8-bit characters, no terminator.
//   object: a WORD tag, possibly a class record, then the object's fields.
//           0x0000          no object
//           0x0001..0x7FFE  the object that got this number earlier
//           0xFFFF          a new object of a class not seen before; a class
//                           record follows (WORD schema, WORD name length,
//                           the name). The class gets the next number,
//                           then the object.
//           0x8000 + n      a new object of the class numbered n
//   list of objects: a WORD count, then that many objects.
// Both sides keep an index map: entry 0 is "no object", and the numbers
// 1, 2, 3 ... are handed out to classes and objects in the order they
// first appear; at most 0x7FFE numbers exist ("bad index" beyond).
//
// Errors never throw out of the archive: the first error is kept in the
// archive (Error()), every later read gives zeros / empty values and every
// later write does nothing. Readers check Ok() at convenient points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace morvelin {

class ObjectArchive;

// Archive errors. The texts of ArchiveErrorText are short phrases that
// callers put into their own messages.
enum class ArchiveError : int {
    None = 0,
    EndOfFile,     // "end of file": the data ended inside an item
    BadClass,      // "bad class": unknown class name, or not the expected type
    BadSchema,     // "bad schema": a known class with another schema number
    BadIndex,      // "bad index": a tag naming no object, or more than 0x7FFE numbers
    BadCount,      // "bad count": a count larger than the remaining data could hold
    BadReference,  // "bad reference": an object read earlier where a new owned one must be
    BadData,       // "bad data": a value that a class cannot accept, or nesting too deep
    CannotStore,   // "class cannot be stored"
    CannotLoad,    // "class cannot be loaded"
    TooLong,       // "item too long": a string or list longer than 65535 on writing
    WriteFailed,   // "write error"
    ReadFailed,    // "read error": the stream failed other than at its end
};

const char* ArchiveErrorText(ArchiveError e);

// Schema number of every persistent class of this system.
inline constexpr uint16_t kDefaultSchema = 1;
// Highest number the index map hands out.
inline constexpr uint16_t kMaxArchiveIndex = 0x7FFE;
// Class names read from an archive must be shorter than this.
inline constexpr std::size_t kMaxClassNameLength = 64;

// Base of every object that can be written into an archive and created by
// its run-time class name when an archive is read.
class Persistent {
public:
    virtual ~Persistent();

    // The run-time class name written into archives.
    virtual const char* ClassName() const = 0;
    virtual uint16_t Schema() const { return kDefaultSchema; }

    // Writes / reads the object's own fields (after its tag and class
    // record). The defaults record CannotStore / CannotLoad in the archive,
    // so a class that is never archived needs nothing. A class whose form
    // lives apart from it (the model's classes, written by core/nodrel)
    // registers its store and load functions instead (ClassRegistry).
    virtual void Store(ObjectArchive& ar) const;
    virtual void Load(ObjectArchive& ar);
};

// The persistent classes that can be created by name.
class ClassRegistry {
public:
    using Factory = std::function<std::unique_ptr<Persistent>()>;
    // A class's own fields written / read by a function beside it; when
    // none is registered, the object's Store / Load.
    using StoreFunction = void (*)(const Persistent&, ObjectArchive&);
    using LoadFunction = void (*)(Persistent&, ObjectArchive&);
    struct ClassInfo {
        std::string name;
        uint16_t schema = kDefaultSchema;
        Factory create;
        StoreFunction store = nullptr;
        LoadFunction load = nullptr;
    };

    // The process-wide registry every archive uses unless told otherwise.
    static ClassRegistry& Global();

    // Adds a class. Registering a name again replaces its schema and
    // factory (so repeated registration is harmless).
    void Register(std::string name, uint16_t schema, Factory create);
    template <class T>
    void Register(std::string name, uint16_t schema = kDefaultSchema) {
        Register(std::move(name), schema, [] { return std::unique_ptr<Persistent>(new T()); });
    }

    // Gives a class its store and load functions (registering the name
    // first when it is new). Registering the class again keeps them.
    void SetForm(const std::string& name, StoreFunction store, LoadFunction load);

    // The class of that exact name, or nullptr.
    const ClassInfo* Find(std::string_view name) const;
    std::size_t Size() const { return m_Classes.size(); }

private:
    std::unordered_map<std::string, ClassInfo> m_Classes;
};

class ObjectArchive {
public:
    // Reading from a memory buffer; the buffer is not copied and must
    // outlive the archive.
    explicit ObjectArchive(std::string_view data, const ClassRegistry* registry = nullptr);
    // Reading from a stream, from its current position.
    explicit ObjectArchive(std::istream& in, const ClassRegistry* registry = nullptr);
    // Writing into memory (Data() / TakeData()).
    ObjectArchive();
    // Measuring: a writing archive that keeps no bytes and hands out
    // numbers beyond kMaxArchiveIndex, so that NumbersUsed() and
    // BytesMeasured() tell what a real archive of the same items needs.
    struct MeasureOnly {};
    explicit ObjectArchive(MeasureOnly);
    // Writing into a stream, from its current position. Flush() or the
    // destructor hands the last bytes to the stream.
    explicit ObjectArchive(std::ostream& out);
    ~ObjectArchive();
    ObjectArchive(const ObjectArchive&) = delete;
    ObjectArchive& operator=(const ObjectArchive&) = delete;

    bool IsLoading() const { return m_Loading; }
    bool IsStoring() const { return !m_Loading; }

    // Error state: the first error is kept.
    bool Ok() const { return m_Error == ArchiveError::None; }
    ArchiveError Error() const { return m_Error; }
    std::string ErrorText() const { return ArchiveErrorText(m_Error); }
    void SetError(ArchiveError e);

    // ---- writing plain items ----
    void WriteByte(uint8_t v);
    void WriteWord(uint16_t v);
    void WriteShort(int16_t v) { WriteWord(static_cast<uint16_t>(v)); }
    void WriteDword(uint32_t v);
    void WriteLong(int32_t v) { WriteDword(static_cast<uint32_t>(v)); }
    void WriteFloat(float v);
    void WriteString(std::string_view s);  // TooLong above 65535 characters
    void WriteCount(std::size_t n);        // a WORD; TooLong above 65535
    void WriteBytes(const void* data, std::size_t n);

    // ---- writing objects ----
    // Writes the null tag for nullptr, a reference tag for an object this
    // archive wrote before, otherwise the tag, class record and fields.
    void WriteObject(const Persistent* obj);
    // A WORD count, then each object.
    template <class Range>
    void WriteObjectList(const Range& items) {
        WriteCount(std::size(items));
        for (const auto& item : items) {
            if (!Ok()) return;
            WriteObject(&*item);
        }
    }
    // The number the index map gave an object written (or read) so far;
    // 0 when it has none.
    uint16_t NumberOf(const Persistent* obj) const;

    // Numbers handed out so far (classes and objects).
    std::size_t NumbersUsed() const { return m_NextNumber - 1; }
    // Bytes a measuring archive was given.
    std::size_t BytesMeasured() const { return m_Measured; }

    // Bytes written so far into a memory archive.
    const std::string& Data() const { return m_Out; }
    std::string TakeData();
    // Hands buffered bytes to the output stream; false (and WriteFailed)
    // when the stream failed.
    bool Flush();

    // ---- reading plain items ----
    uint8_t ReadByte();
    uint16_t ReadWord();
    int16_t ReadShort() { return static_cast<int16_t>(ReadWord()); }
    uint32_t ReadDword();
    int32_t ReadLong() { return static_cast<int32_t>(ReadDword()); }
    float ReadFloat();
    std::string ReadString();
    bool ReadBytes(void* data, std::size_t n);
    // A WORD count of items that need at least `minItemBytes` bytes each;
    // a count the remaining data cannot hold is BadCount (and gives 0).
    std::size_t ReadCount(std::size_t minItemBytes = 2);
    // Bytes left in the data, or SIZE_MAX when the stream cannot tell.
    std::size_t Remaining() const;
    bool AtEnd();

    // ---- reading objects ----
    // Accepts or refuses the type of an object about to be loaded.
    using TypeCheck = bool (*)(const Persistent*);

    // Reads one object that the caller will own. The null tag gives nullptr
    // without error. A reference to an object read earlier cannot be owned
    // twice: BadReference. A new object is created through the registry
    // (BadClass / BadSchema), checked by `accept` (BadClass when refused)
    // and loaded. On any error the result is nullptr.
    std::unique_ptr<Persistent> ReadObject(TypeCheck accept = nullptr);
    template <class T>
    std::unique_ptr<T> ReadObjectAs() {
        std::unique_ptr<Persistent> p = ReadObject(&IsA<T>);
        return std::unique_ptr<T>(static_cast<T*>(p.release()));
    }

    // Reads a pointer: nullptr for the null tag, the object for a reference
    // to one read earlier (not owned by the caller), or a new object, which
    // is handed to the caller in `created` and also returned.
    Persistent* ReadPointer(std::unique_ptr<Persistent>& created, TypeCheck accept = nullptr);
    template <class T>
    T* ReadPointerAs(std::unique_ptr<T>& created) {
        std::unique_ptr<Persistent> made;
        Persistent* p = ReadPointer(made, &IsA<T>);
        created.reset(static_cast<T*>(made.release()));
        return static_cast<T*>(p);
    }

    // Reads a WORD count and that many objects, appending the new objects
    // to `out`. Null tags are skipped. Stops at the first error; the
    // objects read before it stay in `out`.
    template <class T>
    void ReadObjectList(std::vector<std::unique_ptr<T>>& out) {
        const std::size_t n = ReadCount(2);
        for (std::size_t i = 0; i < n && Ok(); ++i) {
            std::unique_ptr<T> p = ReadObjectAs<T>();
            if (p) out.push_back(std::move(p));
        }
    }

    // The object the index map gave `number` while reading; nullptr when
    // the number is not (yet) an object's.
    Persistent* ObjectOf(uint16_t number) const;

    template <class T>
    static bool IsA(const Persistent* p) {
        return dynamic_cast<const T*>(p) != nullptr;
    }

private:
    struct Source;
    struct MapEntry {
        Persistent* object = nullptr;  // nullptr for a class entry
        const ClassRegistry::ClassInfo* cls = nullptr;
    };

    bool HandOutNumber();
    void Put(const void* data, std::size_t n);
    bool Get(void* data, std::size_t n);
    Persistent* ReadTagged(std::unique_ptr<Persistent>& created, TypeCheck accept, bool allowRef);

    bool m_Loading;
    ArchiveError m_Error = ArchiveError::None;
    const ClassRegistry* m_Registry = nullptr;

    // writing
    std::string m_Out;
    std::ostream* m_OutStream = nullptr;
    std::unordered_map<const Persistent*, uint16_t> m_ObjectNumbers;
    std::unordered_map<std::string, uint16_t> m_ClassNumbers;

    // reading
    std::unique_ptr<Source> m_In;
    std::vector<MapEntry> m_Map;  // index map while reading; [0] = no object
    int m_Depth = 0;

    uint32_t m_NextNumber = 1;
    bool m_Measuring = false;
    std::size_t m_Measured = 0;
};

}  // namespace morvelin
