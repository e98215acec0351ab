#include "core/archive/object_archive.h"

#include <cstring>
#include <istream>
#include <limits>
#include <ostream>

namespace morvelin {

namespace {
// Objects inside objects deeper than this are refused: no legitimate
// archive nests so deep, and a hostile one must not exhaust the stack.
constexpr int kMaxObjectDepth = 256;
// Bytes kept before they are handed to an output stream.
constexpr std::size_t kOutputChunk = 4096;

// First word of every object record. Zero means a null pointer, other values below 0x8000 refer to
// an earlier object, 0x8000 plus a number names a class seen before, and 0xFFFF introduces a new
// class.
constexpr uint16_t kNullTag = 0x0000;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTagBit = 0x8000;
}  // namespace

// Returns string literals, so the caller never frees the text. A value outside the enumeration
// falls through the switch to the last return.
const char* ArchiveErrorText(ArchiveError e) {
    switch (e) {
    case ArchiveError::None: return "no error";
    case ArchiveError::EndOfFile: return "end of file";
    case ArchiveError::BadClass: return "bad class";
    case ArchiveError::BadSchema: return "bad schema";
    case ArchiveError::BadIndex: return "bad index";
    case ArchiveError::BadCount: return "bad count";
    case ArchiveError::BadReference: return "bad reference";
    case ArchiveError::BadData: return "bad data";
    case ArchiveError::CannotStore: return "class cannot be stored";
    case ArchiveError::CannotLoad: return "class cannot be loaded";
    case ArchiveError::TooLong: return "item too long";
    case ArchiveError::WriteFailed: return "write error";
    case ArchiveError::ReadFailed: return "read error";
    }
    return "unknown error";
}

// ---- Persistent ----

Persistent::~Persistent() = default;

// A class that overrides only one direction still links; using the other one fails the archive and
// moves no data.
void Persistent::Store(ObjectArchive& ar) const { ar.SetError(ArchiveError::CannotStore); }
void Persistent::Load(ObjectArchive& ar) { ar.SetError(ArchiveError::CannotLoad); }

// ---- ClassRegistry ----

ClassRegistry& ClassRegistry::Global() {
    // Built on first call, so registrations made by static initialisers in other source files work
    // whatever their order.
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::Register(std::string name, uint16_t schema, Factory create) {
    // The name is copied as the key here before it is moved into the entry below. Registering a
    // name again overwrites its schema and factory.
    ClassInfo& info = m_Classes[name];
    info.name = std::move(name);
    info.schema = schema;
    info.create = std::move(create);
}

void ClassRegistry::SetForm(const std::string& name, StoreFunction store, LoadFunction load) {
    ClassInfo& info = m_Classes[name];
    info.name = name;
    info.store = store;
    info.load = load;
}

const ClassRegistry::ClassInfo* ClassRegistry::Find(std::string_view name) const {
    auto it = m_Classes.find(std::string(name));
    return it == m_Classes.end() ? nullptr : &it->second;
}

// ---- input sources ----

struct ObjectArchive::Source {
    // Memory
    std::string_view data;
    // Never exceeds data.size(), so the subtractions that use it cannot wrap.
    std::size_t pos = 0;
    // Stream
    std::istream* in = nullptr;
    std::size_t remaining = std::numeric_limits<std::size_t>::max();  // unknown

    // Reads n bytes; the error on failure.
    ArchiveError Get(void* out, std::size_t n) {
        if (!in) {
            // Compares with what is left rather than testing pos + n, which could overflow for a
            // huge n. A short read consumes the rest, so the source then reports its end.
            if (n > data.size() - pos) {
                pos = data.size();
                return ArchiveError::EndOfFile;
            }
            std::memcpy(out, data.data() + pos, n);
            pos += n;
            return ArchiveError::None;
        }
        // With a known size, an oversized request is refused before the stream is touched.
        if (remaining != std::numeric_limits<std::size_t>::max() && n > remaining)
            return ArchiveError::EndOfFile;
        in->read(static_cast<char*>(out), static_cast<std::streamsize>(n));
        const auto got = static_cast<std::size_t>(in->gcount());
        // Counts the bytes that really arrived, so the figure stays right after a partial read.
        if (remaining != std::numeric_limits<std::size_t>::max()) remaining -= got;
        if (got < n) return in->eof() ? ArchiveError::EndOfFile : ArchiveError::ReadFailed;
        return ArchiveError::None;
    }
    std::size_t Remaining() const { return in ? remaining : data.size() - pos; }
};

// ---- construction ----

ObjectArchive::ObjectArchive(std::string_view data, const ClassRegistry* registry)
    : m_Loading(true),
      m_Registry(registry ? registry : &ClassRegistry::Global()),
      m_In(std::make_unique<Source>()) {
    // Only a view is kept; the caller's bytes must outlive the archive.
    m_In->data = data;
    // Slot 0 is a placeholder, since tag 0 means null. The first class or object read therefore
    // lands in slot 1.
    m_Map.push_back(MapEntry{});
}

ObjectArchive::ObjectArchive(std::istream& in, const ClassRegistry* registry)
    : m_Loading(true),
      m_Registry(registry ? registry : &ClassRegistry::Global()),
      m_In(std::make_unique<Source>()) {
    m_In->in = &in;
    // Find out how many bytes are left, when the stream can seek.
    const std::istream::pos_type here = in.tellg();
    // A stream that cannot tell its position keeps the size "unknown", and reads then find the end
    // only by reaching it.
    if (here != std::istream::pos_type(-1)) {
        in.seekg(0, std::ios::end);
        const std::istream::pos_type end = in.tellg();
        in.seekg(here);
        // The size counts from the current position, so an archive may start in the middle of a
        // file.
        if (end != std::istream::pos_type(-1) && end >= here && in)
            m_In->remaining = static_cast<std::size_t>(end - here);
        // A failed seek sets failbit, which would make every later read fail on a stream that can
        // still be read forwards. A badbit is kept.
        in.clear(in.rdstate() & ~std::ios::failbit);
    }
    m_Map.push_back(MapEntry{});
}

ObjectArchive::ObjectArchive() : m_Loading(false) {}

ObjectArchive::ObjectArchive(MeasureOnly) : m_Loading(false), m_Measuring(true) {}

ObjectArchive::ObjectArchive(std::ostream& out) : m_Loading(false), m_OutStream(&out) {}

ObjectArchive::~ObjectArchive() {
    // Writes out the last partial chunk, so the stream must outlive the archive. An error here can
    // no longer be seen; call Flush first to learn the result.
    if (m_OutStream) Flush();
}

void ObjectArchive::SetError(ArchiveError e) {
    // The first error wins, as later ones are usually its consequences.
    if (m_Error == ArchiveError::None) m_Error = e;
}

bool ObjectArchive::HandOutNumber() {
    if (m_NextNumber > kMaxArchiveIndex && !m_Measuring) {
        SetError(ArchiveError::BadIndex);
        return false;
    }
    ++m_NextNumber;
    return true;
}

// ---- writing ----

void ObjectArchive::Put(const void* data, std::size_t n) {
    if (!Ok()) return;
    if (m_Loading) {
        SetError(ArchiveError::WriteFailed);
        return;
    }
    if (m_Measuring) {
        m_Measured += n;
        return;
    }
    m_Out.append(static_cast<const char*>(data), n);
    if (m_OutStream && m_Out.size() >= kOutputChunk) Flush();
}

bool ObjectArchive::Flush() {
    // Without a stream the bytes stay in the buffer for TakeData.
    if (!m_OutStream) return Ok();
    if (!m_Out.empty()) {
        m_OutStream->write(m_Out.data(), static_cast<std::streamsize>(m_Out.size()));
        m_Out.clear();
    }
    if (!*m_OutStream) SetError(ArchiveError::WriteFailed);
    return Ok();
}

std::string ObjectArchive::TakeData() {
    std::string out = std::move(m_Out);
    // A moved-from string has unspecified contents, so it is emptied explicitly.
    m_Out.clear();
    return out;
}

void ObjectArchive::WriteByte(uint8_t v) { Put(&v, 1); }

void ObjectArchive::WriteWord(uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
    Put(b, 2);
}

void ObjectArchive::WriteDword(uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
                          static_cast<uint8_t>((v >> 16) & 0xFF), static_cast<uint8_t>(v >> 24)};
    Put(b, 4);
}

void ObjectArchive::WriteFloat(float v) {
    static_assert(sizeof(float) == 4, "32-bit float expected");
    uint32_t bits;
    // Copies the bit pattern, so NaNs and negative zero are not altered by a conversion.
    std::memcpy(&bits, &v, 4);
    WriteDword(bits);
}

void ObjectArchive::WriteBytes(const void* data, std::size_t n) { Put(data, n); }

void ObjectArchive::WriteString(std::string_view s) {
    if (s.size() > 0xFFFF) {
        SetError(ArchiveError::TooLong);
        return;
    }
    // Lengths up to 254 take one byte; 0xFF announces a 16-bit length. A length of 254 is written
    // as FE, 255 as FF FF 00 and 300 as FF 2C 01.
    if (s.size() < 0xFF) {
        WriteByte(static_cast<uint8_t>(s.size()));
    } else {
        WriteByte(0xFF);
        WriteWord(static_cast<uint16_t>(s.size()));
    }
    Put(s.data(), s.size());
}

void ObjectArchive::WriteCount(std::size_t n) {
    if (n > 0xFFFF) {
        SetError(ArchiveError::TooLong);
        return;
    }
    WriteWord(static_cast<uint16_t>(n));
}

void ObjectArchive::WriteObject(const Persistent* obj) {
    if (!Ok()) return;
    if (!obj) {
        WriteWord(kNullTag);
        return;
    }
    if (auto it = m_ObjectNumbers.find(obj); it != m_ObjectNumbers.end()) {
        WriteWord(it->second);
        return;
    }
    const char* className = obj->ClassName();
    const std::string_view name = className ? className : "";
    if (name.empty() || name.size() >= kMaxClassNameLength) {
        // A reader could not create it again.
        SetError(ArchiveError::BadClass);
        return;
    }
    if (auto it = m_ClassNumbers.find(std::string(name)); it != m_ClassNumbers.end()) {
        WriteWord(static_cast<uint16_t>(kClassTagBit | it->second));
    } else {
        const auto number = static_cast<uint16_t>(m_NextNumber);
        if (!HandOutNumber()) return;
        m_ClassNumbers.emplace(std::string(name), number);
        WriteWord(kNewClassTag);
        WriteWord(obj->Schema());
        WriteWord(static_cast<uint16_t>(name.size()));
        Put(name.data(), name.size());
    }
    const auto number = static_cast<uint16_t>(m_NextNumber);
    if (!HandOutNumber()) return;
    m_ObjectNumbers.emplace(obj, number);
    const ClassRegistry::ClassInfo* cls = ClassRegistry::Global().Find(name);
    if (cls && cls->store)
        cls->store(*obj, *this);
    else
        obj->Store(*this);
}

uint16_t ObjectArchive::NumberOf(const Persistent* obj) const {
    // Zero stands for both a null pointer and an object this archive has not met.
    if (!obj) return 0;
    auto it = m_ObjectNumbers.find(obj);
    return it == m_ObjectNumbers.end() ? 0 : it->second;
}

// ---- reading ----

bool ObjectArchive::Get(void* data, std::size_t n) {
    if (!Ok()) {
        // Failed reads yield zeros, so the typed readers below never return uninitialised bytes.
        std::memset(data, 0, n);
        return false;
    }
    if (!m_Loading || !m_In) {
        SetError(ArchiveError::ReadFailed);
        std::memset(data, 0, n);
        return false;
    }
    const ArchiveError e = m_In->Get(data, n);
    if (e != ArchiveError::None) {
        SetError(e);
        std::memset(data, 0, n);
        return false;
    }
    return true;
}

uint8_t ObjectArchive::ReadByte() {
    uint8_t b = 0;
    Get(&b, 1);
    return b;
}

uint16_t ObjectArchive::ReadWord() {
    uint8_t b[2];
    Get(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t ObjectArchive::ReadDword() {
    uint8_t b[4];
    Get(b, 4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

float ObjectArchive::ReadFloat() {
    const uint32_t bits = ReadDword();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

bool ObjectArchive::ReadBytes(void* data, std::size_t n) { return Get(data, n); }

std::size_t ObjectArchive::Remaining() const {
    // Only loading archives have a source; a storing one reports nothing left.
    if (!m_In) return 0;
    return m_In->Remaining();
}

bool ObjectArchive::AtEnd() {
    if (!m_In) return true;
    if (!m_In->in) return m_In->pos >= m_In->data.size();
    if (m_In->remaining != std::numeric_limits<std::size_t>::max()) return m_In->remaining == 0;
    // With an unknown size the only test is to look at the next byte, which may wait for input on
    // an interactive stream.
    return m_In->in->peek() == std::char_traits<char>::eof();
}

std::string ObjectArchive::ReadString() {
    std::size_t len = ReadByte();
    if (len == 0xFF) len = ReadWord();
    if (!Ok()) return std::string();
    if (len > Remaining()) {
        // Do not allocate what the data cannot hold.
        SetError(ArchiveError::EndOfFile);
        return std::string();
    }
    std::string s(len, '\0');
    if (len && !Get(s.data(), len)) return std::string();
    return s;
}

std::size_t ObjectArchive::ReadCount(std::size_t minItemBytes) {
    const std::size_t n = ReadWord();
    if (!Ok()) return 0;
    // Rejects a count the data cannot hold before the caller allocates for it. With 3999 bytes
    // left and items of at least 4 bytes, 999 passes and 1000 fails. Dividing avoids an
    // overflowing product; a minimum of 0 skips the test.
    if (minItemBytes && n > Remaining() / minItemBytes) {
        SetError(ArchiveError::BadCount);
        return 0;
    }
    return n;
}

Persistent* ObjectArchive::ObjectOf(uint16_t number) const {
    // After an error the objects read may have been destroyed already.
    if (!Ok() || number >= m_Map.size()) return nullptr;
    return m_Map[number].object;
}

std::unique_ptr<Persistent> ObjectArchive::ReadObject(TypeCheck accept) {
    std::unique_ptr<Persistent> created;
    // References are refused here because the returned pointer owns its object, and a second owner
    // would delete it twice. A null result is also what a stored null gives, so Ok() tells the two
    // apart.
    ReadTagged(created, accept, false);
    if (!Ok()) return nullptr;
    return created;
}

Persistent* ObjectArchive::ReadPointer(std::unique_ptr<Persistent>& created, TypeCheck accept) {
    created.reset();
    // For a new object, created owns it and the result points to it; for a reference or a null,
    // created stays empty. The map holds bare pointers, so the caller must keep owned objects
    // alive while later references may name them.
    Persistent* p = ReadTagged(created, accept, true);
    if (!Ok()) {
        created.reset();
        return nullptr;
    }
    return p;
}

Persistent* ObjectArchive::ReadTagged(std::unique_ptr<Persistent>& created, TypeCheck accept,
                                      bool allowRef) {
    if (!Ok()) return nullptr;
    const uint16_t tag = ReadWord();
    if (!Ok() || tag == kNullTag) return nullptr;

    if (!(tag & kClassTagBit)) {
        // A reference to an object read earlier.
        if (tag >= m_Map.size() || !m_Map[tag].object) {
            SetError(ArchiveError::BadIndex);
            return nullptr;
        }
        Persistent* obj = m_Map[tag].object;
        if (!allowRef) {
            SetError(ArchiveError::BadReference);
            return nullptr;
        }
        if (accept && !accept(obj)) {
            SetError(ArchiveError::BadClass);
            return nullptr;
        }
        return obj;
    }

    const ClassRegistry::ClassInfo* cls = nullptr;
    if (tag == kNewClassTag) {
        const uint16_t schema = ReadWord();
        const uint16_t len = ReadWord();
        if (!Ok()) return nullptr;
        if (len == 0 || len >= kMaxClassNameLength) {
            SetError(ArchiveError::BadClass);
            return nullptr;
        }
        char name[kMaxClassNameLength];
        if (!Get(name, len)) return nullptr;
        cls = m_Registry->Find(std::string_view(name, len));
        if (!cls || !cls->create) {
            SetError(ArchiveError::BadClass);
            return nullptr;
        }
        if (cls->schema != schema) {
            SetError(ArchiveError::BadSchema);
            return nullptr;
        }
        if (!HandOutNumber()) return nullptr;
        m_Map.push_back(MapEntry{nullptr, cls});
    } else {
        const uint16_t n = tag & ~kClassTagBit;
        if (n == 0 || n >= m_Map.size() || !m_Map[n].cls) {
            SetError(ArchiveError::BadIndex);
            return nullptr;
        }
        cls = m_Map[n].cls;
    }

    if (m_Depth >= kMaxObjectDepth) {
        SetError(ArchiveError::BadData);
        return nullptr;
    }
    const int depth = m_Depth;
    try {
        std::unique_ptr<Persistent> obj = cls->create();
        if (!obj) {
            SetError(ArchiveError::BadClass);
            return nullptr;
        }
        if (accept && !accept(obj.get())) {
            SetError(ArchiveError::BadClass);
            return nullptr;
        }
        const std::size_t number = m_Map.size();
        if (!HandOutNumber()) return nullptr;
        m_Map.push_back(MapEntry{obj.get(), nullptr});
        m_ObjectNumbers.emplace(obj.get(), static_cast<uint16_t>(number));
        ++m_Depth;
        if (cls->load)
            cls->load(*obj, *this);
        else
            obj->Load(*this);
        --m_Depth;
        if (!Ok()) return nullptr;
        created = std::move(obj);
        return created.get();
    } catch (...) {
        // A class's Load or constructor failed (for instance out of memory):
        // the read ends as an archive error, nothing escapes.
        m_Depth = depth;
        SetError(ArchiveError::BadData);
        return nullptr;
    }
}

}  // namespace morvelin
