/*
 * Turns description text or the stored object form into a list of operator descriptions, answers
 * lookups on it and writes it back. A file load runs from LoadDatabase to ReadDatabaseBytes, which
 * chooses between ParseText and ReadStored; both hand finished descriptions to AppendOperator, so
 * the name index follows the list. Text parsing nests: a description's ParseBody calls ParseBlock
 * for its entries, and each level returns the characters it consumed, 0 for damage or -1 for a
 * cancel. The index holds plain pointers into m_Operators, so the two have to change together.
 */
#include "core/dbase/ndr_dbase.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <new>
#include <system_error>

#include "core/io/regular_file.h"
#include "core/io/safe_write.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "core/ui/ui.h"

namespace morvelin {

namespace {

// Blanks of the description text: codes 0-32 and 128-255.
bool IsBlank(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 32 || u >= 128;
}

// Gives text.size() when only blanks remain, so callers test the position before they index. Line
// ends count as blanks, which is how they are passed over between lines and blocks.
std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    return pos;
}

// Independent of the locale: bytes outside a-z pass unchanged, so an index key comes out the same
// on every system.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether the last read was abandoned by the user (Cancel on an unknown
// key). Reading is single-threaded; ParseText resets it.
bool g_ParseCancelled = false;

// The head operator choice, sticky for the run.
bool g_OldHeadChosen = false;

// The number counts descriptions from 1 within the text being parsed, not positions in the whole
// database.
constexpr const char* kTextDamaged =
    "The module database text is damaged: description %d is not complete.";
constexpr const char* kReadCancelled = "Reading the module database was cancelled.";
constexpr const char* kTooShort = "The module database file is empty or too short.";
constexpr const char* kTooLarge = "The module database file is too large.";
// A database of every operator the device knows is some hundred kilobytes;
// anything beyond this is not a module database (or an endless device).
constexpr std::size_t kMaxDatabaseBytes = 64u * 1024u * 1024u;
constexpr const char* kNoMemory = "There is not enough memory to read the module database.";

std::string Format(const char* pattern, int n) {
    // Room for the pattern plus the longest int; snprintf would cut a longer result instead of
    // writing past the buffer.
    char buf[160];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

// The stored form begins with the WORD count of descriptions and, when
// there is one, the new-class tag and class record of "OperatorDesc". A
// count of 123 + 256 k also begins with `{` and a non-zero byte; the class
// record that follows tells such a stored database apart from description
// text, which can never hold these bytes there.
bool StartsWithDescriptionClass(std::string_view bytes) {
    static constexpr char kRecord[] = "\xFF\xFF\x01\x00\x0C\x00OperatorDesc";
    // The length is given explicitly because the record holds zero bytes: a view built from the
    // pointer alone would end after three characters.
    const std::string_view record(kRecord, sizeof kRecord - 1);
    // The size test comes first because substr(2) throws on a shorter buffer. The record is 18
    // bytes, so at least 20 are needed.
    return bytes.size() >= 2 + record.size() && bytes.substr(2, record.size()) == record;
}

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Equal lengths are what make indexing `b` with the positions of `a` valid below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

std::string ToUpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = UpperAscii(c);
    return out;
}

// The stored form names its classes, so these names have to equal what ClassName() returns.
// ReadStored calls this before each read, so registering a name again has to be acceptable.
void RegisterDbaseClasses() {
    ClassRegistry& r = ClassRegistry::Global();
    r.Register<OperatorDesc>("OperatorDesc");
    r.Register<OperatorEntry>("OperatorEntry");
    r.Register<OperatorField>("OperatorField");
    r.Register<OperatorTextField>("OperatorTextField");
    r.Register<OperatorNumericField>("OperatorNumericField");
    r.Register<OperatorTypeField>("OperatorTypeField");
    r.Register<OperatorClassField>("OperatorClassField");
}

// ---- DescriptionList ----

std::ptrdiff_t DescriptionList::ParseBlock(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] != '{' && text[pos] != '}') ++pos;
    // The stopping character is taken as the opening brace. A block that
    // opens at the very end of the text cannot be closed.
    if (pos >= text.size()) return 0;
    ++pos;
    if (pos >= text.size()) return 0;
    // The body's count starts after the brace. With two blanks before the brace, pos is 3, and a
    // body of 10 characters gives 3 + 10 + 1 = 14.
    const std::ptrdiff_t body = ParseBody(text.substr(pos));
    if (body <= 0) return body;
    // The body stopped at the closing brace, which is consumed too.
    return static_cast<std::ptrdiff_t>(pos) + body + 1;
}

// ---- OperatorEntry ----

OperatorEntry::OperatorEntry() = default;
OperatorEntry::~OperatorEntry() = default;

// Load reads in this same order. The type is written on its own, so a stored entry gets its type
// from that number and not from its TYPE record.
void OperatorEntry::Store(ObjectArchive& ar) const {
    ar.WriteObjectList(m_Fields);
    ar.WriteShort(static_cast<int16_t>(m_Type));
}

// The flag is set last: if copying a text throws, the entry is not marked as kept and the next
// call tries again.
void OperatorEntry::KeepTexts() const {
    m_NameText = FieldText(AttributeCode::NAME);
    m_TagText = FieldText(AttributeCode::CONNECT_TAG);
    m_TextsKept = true;
}

void OperatorEntry::Load(ObjectArchive& ar) {
    // Forgotten before the read, so that even a failed load cannot answer with the texts of the
    // earlier content.
    m_TextsKept = false;
    ar.ReadObjectList(m_Fields);
    m_Type = static_cast<FieldType>(ar.ReadShort());
}

void OperatorEntry::AddField(std::unique_ptr<OperatorField> field) {
    if (!field) return;
    m_TextsKept = false;
    if (field->Code() == AttributeCode::TYPE) {
        if (auto* type = dynamic_cast<OperatorTypeField*>(field.get())) {
            m_Type = type->Type();
            // A second TYPE record lands ahead of the first, so FindField(TYPE) and m_Type both
            // give the later one.
            m_Fields.insert(m_Fields.begin(), std::move(field));
            return;
        }
    }
    m_Fields.push_back(std::move(field));
}

// Each round skips blanks, cuts the key, cuts the value and makes one record. The closing brace is
// recognised only where a key could start; within a key or a value it is ordinary text.
std::ptrdiff_t OperatorEntry::ParseBody(std::string_view text) {
    const std::size_t len = text.size();
    std::size_t pos = 0;
    bool anyLine = false;
    while (pos < len && text[pos] != '}') {
        pos = SkipBlanks(text, pos);
        if (pos >= len || text[pos] == '}') break;
        // Key: up to the colon, at most 80 characters; after 80 the next
        // character is taken as the colon.
        const std::size_t keyStart = pos;
        while (pos < len && text[pos] != ':' && pos - keyStart < kMaxKeyLength) ++pos;
        const std::string_view key = text.substr(keyStart, pos - keyStart);
        // The colon and at least one character after it must remain. Moving pos to the end makes
        // the final test report the block as incomplete.
        if (len - pos < 2) {
            pos = len;
            break;
        }
        ++pos;
        // Value: printable characters (32-127) to the end of the line, at
        // most 80; the rest of a longer line starts the next key.
        const std::size_t valueStart = pos;
        while (pos < len && pos - valueStart < kMaxValueLength) {
            const auto u = static_cast<unsigned char>(text[pos]);
            // A tab or carriage return ends the value as a line feed does. `}` is code 125 and so
            // belongs to the value: in `{TYPE:SIGNAL}` on one line the brace is swallowed and the
            // block stays open.
            if (u < 32 || u > 127) break;
            ++pos;
        }
        const std::string_view value = text.substr(valueStart, pos - valueStart);
        // A value that reaches the end leaves no room for the closing brace. Leaving before the
        // record is made also avoids asking the user about an unknown key in a cut-off block.
        if (pos >= len) break;
        // Set before the key is checked, so a block whose only line is dropped with Ok still
        // counts as having content.
        anyLine = true;
        std::unique_ptr<OperatorField> field = MakeOperatorField(key, value);
        if (!field) {
            const BoxAnswer a = messageBox(std::string(key), kUnknownKeyCaption, BoxIcon::Warning,
                                           BoxButtons::OkCancel);
            if (a != BoxAnswer::Ok) {
                // The -1 climbs unchanged through ParseBlock and OperatorDesc::ParseBody to
                // ParseText, which reports a cancel instead of damage.
                g_ParseCancelled = true;
                return -1;
            }
        } else {
            AddField(std::move(field));
        }
        pos = SkipBlanks(text, pos);
    }
    // With at least one line read, pos is above 0, so a success cannot be mistaken for the failure
    // value 0.
    if (pos >= len || !anyLine) return 0;
    return static_cast<std::ptrdiff_t>(pos);
}

// The record stays owned by the entry. Callers may change it through the pointer although the
// method is const, as ApplyChannelLimit does with MAXIMUM.
OperatorField* OperatorEntry::FindField(AttributeCode code) const {
    for (const auto& f : m_Fields)
        if (f->Code() == code) return f.get();
    return nullptr;
}

// A missing record and one with an empty text look the same here; FindField tells them apart.
std::string OperatorEntry::FieldText(AttributeCode code) const {
    const OperatorField* f = FindField(code);
    return f ? f->GetText() : std::string();
}

// A deep copy that bypasses AddField: that would reverse the order of repeated TYPE records and
// could change the type. The kept texts are not copied and are filled again on first use.
std::unique_ptr<OperatorEntry> OperatorEntry::Clone() const {
    auto copy = std::make_unique<OperatorEntry>();
    copy->m_Type = m_Type;
    copy->m_Fields.reserve(m_Fields.size());
    for (const auto& f : m_Fields) copy->m_Fields.push_back(f->Clone());
    return copy;
}

// ---- OperatorDesc ----

OperatorDesc::OperatorDesc() = default;
OperatorDesc::~OperatorDesc() = default;

void OperatorDesc::Store(ObjectArchive& ar) const {
    ar.WriteObjectList(m_Entries);
    ar.WriteString(m_Name);
}

void OperatorDesc::Load(ObjectArchive& ar) {
    m_ClassKept = false;
    ar.ReadObjectList(m_Entries);
    // Taken as stored, without upper-casing; IndexOperator upper-cases its key itself.
    m_Name = ar.ReadString();
}

// The database index is not told of a name set here, so the name has to be settled before the
// description goes to AppendOperator.
void OperatorDesc::AddEntry(std::unique_ptr<OperatorEntry> entry) {
    m_ClassKept = false;
    if (!entry) return;
    if (entry->Type() == FieldType::OPERATOR) {
        if (const OperatorField* name = entry->FindField(AttributeCode::OPERATOR_NAME))
            m_Name = ToUpperAscii(name->GetText());
    }
    m_Entries.push_back(std::move(entry));
}

std::ptrdiff_t OperatorDesc::ParseBody(std::string_view text) {
    const std::size_t len = text.size();
    std::size_t pos = 0;
    bool anyEntry = false;
    for (;;) {
        pos = SkipBlanks(text, pos);
        if (pos >= len) return 0;  // not closed before the end of the text
        // Tested before ParseBlock, which would take this `}` for the opening brace of another
        // entry.
        if (text[pos] == '}') break;
        auto entry = std::make_unique<OperatorEntry>();
        const std::ptrdiff_t used = entry->ParseBlock(text.substr(pos));
        // Failure and cancel stay distinct on the way up. The unfinished entry is discarded here,
        // as only complete ones reach AddEntry.
        if (used <= 0) return used < 0 ? -1 : 0;
        pos += static_cast<std::size_t>(used);
        AddEntry(std::move(entry));
        anyEntry = true;
    }
    // A description block without any entry is damaged.
    return anyEntry ? static_cast<std::ptrdiff_t>(pos) : 0;
}

// Compares addresses, not content, so an entry of a clone gives -1 here.
int OperatorDesc::EntryIndex(const OperatorEntry* entry) const {
    for (std::size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].get() == entry) return static_cast<int>(i);
    return -1;
}

// Takes the -1 of EntryIndex and answers it with nullptr.
OperatorEntry* OperatorDesc::EntryAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_Entries.size()) return nullptr;
    return m_Entries[static_cast<std::size_t>(index)].get();
}

OperatorEntry* OperatorDesc::FindEntryOfType(FieldType type, AttributeCode code) const {
    for (const auto& e : m_Entries)
        if (e->Type() == type && e->FindField(code)) return e.get();
    return nullptr;
}

std::string OperatorDesc::AttributeText(FieldType type, AttributeCode code) const {
    const OperatorEntry* e = FindEntryOfType(type, code);
    return e ? e->FieldText(code) : std::string();
}

// An entry without the record never matches, not even an empty `text`. Only the first record with
// the code is compared in each entry.
OperatorEntry* OperatorDesc::FindEntryByText(std::string_view text, AttributeCode code) const {
    for (const auto& e : m_Entries) {
        const OperatorField* f = e->FindField(code);
        if (f && EqualsIgnoreCase(f->GetText(), text)) return e.get();
    }
    return nullptr;
}

// The clone owns copies of all entries and belongs to no database; its class text is looked up
// afresh on first use.
std::unique_ptr<OperatorDesc> OperatorDesc::Clone() const {
    auto copy = std::make_unique<OperatorDesc>();
    copy->m_Name = m_Name;
    copy->m_Entries.reserve(m_Entries.size());
    for (const auto& e : m_Entries) copy->m_Entries.push_back(e->Clone());
    return copy;
}

// ---- NdrDbase ----

NdrDbase::NdrDbase() = default;
NdrDbase::~NdrDbase() = default;

// A later duplicate stays in m_Operators but cannot be found by name. Descriptions without a name
// share the empty key.
void NdrDbase::IndexOperator(OperatorDesc* desc) {
    // emplace keeps the first description of a name.
    m_Index.emplace(ToUpperAscii(desc->Name()), desc);
}

// Goes in list order, so among duplicates the first one wins again.
void NdrDbase::RebuildIndex() {
    m_Index.clear();
    for (const auto& d : m_Operators) IndexOperator(d.get());
}

OperatorDesc* NdrDbase::FindOperator(std::string_view name) const {
    auto it = m_Index.find(ToUpperAscii(name));
    return it == m_Index.end() ? nullptr : it->second;
}

int NdrDbase::OperatorIndex(const OperatorDesc* desc) const {
    for (std::size_t i = 0; i < m_Operators.size(); ++i)
        if (m_Operators[i].get() == desc) return static_cast<int>(i);
    return -1;
}

OperatorDesc* NdrDbase::OperatorAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_Operators.size()) return nullptr;
    return m_Operators[static_cast<std::size_t>(index)].get();
}

// Only the end is trimmed: `HEAD ` is tested as `HEAD`, while a leading blank stays part of the
// name.
bool NdrDbase::NameIsFree(std::string_view name) const {
    while (!name.empty() && static_cast<unsigned char>(name.back()) <= 32) name.remove_suffix(1);
    return FindOperator(name) == nullptr;
}

void NdrDbase::AppendOperator(std::unique_ptr<OperatorDesc> desc) {
    if (!desc) return;
    // Taken before the move, which leaves `desc` null. Indexing comes after push_back, so a failed
    // insertion leaves no pointer to a destroyed description in the index.
    OperatorDesc* d = desc.get();
    m_Operators.push_back(std::move(desc));
    IndexOperator(d);
}

NdrDbase::OperatorList NdrDbase::ReplaceOperators(OperatorList operators) {
    OperatorList old = std::move(m_Operators);
    m_Operators.clear();
    for (auto& d : operators)
        if (d) m_Operators.push_back(std::move(d));
    // Has to happen before the caller destroys the returned list, because until then the index
    // points into it.
    RebuildIndex();
    return old;
}

bool NdrDbase::ParseText(std::string_view text) {
    m_LastError.clear();
    g_ParseCancelled = false;
    // Whatever follows the last closing brace is ignored.
    const std::size_t last = text.rfind('}');
    // Text without a closing brace counts as read with nothing added, so a true result does not
    // mean that an operator was found.
    if (last == std::string_view::npos) return true;
    text = text.substr(0, last + 1);

    int number = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        ++number;
        auto desc = std::make_unique<OperatorDesc>();
        // An extra `}` after a single description starts one more round: it is taken as an opening
        // brace at the end of the text, gives 0 and is reported as description 2.
        const std::ptrdiff_t used = desc->ParseBlock(text.substr(pos));
        if (used <= 0) {
            m_LastError =
                (used < 0 || g_ParseCancelled) ? kReadCancelled : Format(kTextDamaged, number);
            return false;
        }
        pos += static_cast<std::size_t>(used);
        AppendOperator(std::move(desc));
        pos = SkipBlanks(text, pos);
    }
    return true;
}

bool NdrDbase::ReadStored(std::string_view bytes) {
    RegisterDbaseClasses();
    ObjectArchive ar(bytes);
    // Read into a local list first, so that each description passes through AppendOperator and
    // gets its index entry.
    OperatorList read;
    ar.ReadObjectList(read);
    // The descriptions read completely before an error stay.
    for (auto& d : read) AppendOperator(std::move(d));
    if (!ar.Ok()) {
        m_LastError = "The module database file is damaged (" + ar.ErrorText() + ").";
        return false;
    }
    return true;
}

bool NdrDbase::ReadDatabaseBytes(std::string_view bytes) {
    m_LastError.clear();
    try {
        // Both the format test below and the stored count need two bytes.
        if (bytes.size() < 2) {
            m_LastError = kTooShort;
            return false;
        }
        // 379 descriptions (123 + 256) begin with the bytes 7B 01, which look like `{` and a
        // character, so the class record decides. A count of 123 has 0 as its second byte and goes
        // straight to the stored form.
        if (bytes[0] == '{' && bytes[1] != '\0' && !StartsWithDescriptionClass(bytes))
            return ParseText(bytes);
        return ReadStored(bytes);
    } catch (const std::bad_alloc&) {
        m_LastError = kNoMemory;
    } catch (...) {
        m_LastError = "The module database could not be read.";
    }
    return false;
}

// A stream that has already reached its end or failed skips the loop and is reported as too short;
// one with its bad bit set is reported as unreadable.
bool NdrDbase::ReadDatabaseStream(std::istream& in) {
    m_LastError.clear();
    std::string bytes;
    try {
        char chunk[16384];
        while (in) {
            in.read(chunk, sizeof chunk);
            // The last, short read sets the fail bit but still delivers bytes; gcount() says how
            // many, so they are appended before the loop tests the stream again.
            bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
            // Checked after each chunk, so an endless source is given up at most one chunk past
            // the limit.
            if (bytes.size() > kMaxDatabaseBytes) {
                m_LastError = kTooLarge;
                return false;
            }
        }
    } catch (const std::bad_alloc&) {
        m_LastError = kNoMemory;
        return false;
    } catch (...) {
        m_LastError = "The module database file cannot be read.";
        return false;
    }
    if (in.bad()) {
        m_LastError = "The module database file cannot be read.";
        return false;
    }
    return ReadDatabaseBytes(bytes);
}

// Adds to the operators already held, so a caller that wants the file's content alone starts with
// an empty database. A failed load leaves the recorded path as it was.
bool NdrDbase::LoadDatabase(const std::string& path, int channelLimit) {
    m_LastError.clear();
    // Only a regular file is read, without blocking on a FIFO and without
    // an exception escaping; a failure says why.
    const FileRead file = ReadRegularFile(path, kMaxDatabaseBytes);
    if (!file.ok) {
        if (file.size > kMaxDatabaseBytes)
            m_LastError = kTooLarge;
        else
            m_LastError =
                "Cannot open the module database file \"" + path + "\" (" + file.reason + ").";
        return false;
    }
    if (!ReadDatabaseBytes(file.data)) return false;
    m_Path = path;
    // Covers the whole list, including descriptions held before this load.
    ApplyChannelLimit(channelLimit);
    return true;
}

std::string NdrDbase::StoredForm() const {
    ObjectArchive ar;
    ar.WriteObjectList(m_Operators);
    // An empty string means failure: even a database without operators has its count in the stored
    // form.
    return ar.Ok() ? ar.TakeData() : std::string();
}

bool NdrDbase::SaveDatabase(const std::string& path) {
    m_LastError.clear();
    // Recorded before anything is written, so the new path stays in force even when the save
    // fails.
    if (!path.empty()) m_Path = path;

    auto fail = [this](const std::string& reason) {
        m_LastError = reason.empty() ? std::string(kCannotSaveText)
                                     : std::string(kCannotSaveText) + " (" + reason + ")";
        detailBox(kCannotSaveText, kCannotSaveCaption, reason, BoxIcon::Warning, BoxButtons::Ok);
        return false;
    };

    // The whole form is built in memory first, so an archive error shows up before the file is
    // touched.
    ObjectArchive ar;
    ar.WriteObjectList(m_Operators);
    if (ar.Error() == ArchiveError::BadIndex)
        return fail("the stored form holds at most 32766 objects; this database has more");
    if (!ar.Ok()) return fail(ar.ErrorText());
    if (m_Path.empty()) return fail("no file name was given");
    // The same rule as for programs: a file without any write permission
    // is left alone, also by a user whom the system would let write it
    // (root). The file is replaced through a temporary file that is
    // flushed to disk before it takes the database's place, so neither a
    // failed save nor a power cut leaves a damaged or empty database.
    std::string reason;
    if (!ReplaceFileSafely(m_Path, ar.Data(), &reason)) return fail(reason);
    return true;
}

// With count 32, a MULTIPLE entry whose specifier is `@chans`, followed by a SIGNAL, sets MAXIMUM
// of the entry named `chans` to `32`. The old value is not compared, so a smaller maximum is
// raised too.
void NdrDbase::ApplyChannelLimit(int count) {
    // 0 leaves the limits as they are; a negative count limits nothing.
    if (count <= 0) return;
    const std::string limit = std::to_string(count);
    for (const auto& desc : m_Operators) {
        if (desc->Name().size() < 4 ||
            !EqualsIgnoreCase(std::string_view(desc->Name()).substr(0, 4), "HEAD"))
            continue;
        OperatorEntry* target = nullptr;
        for (const auto& entry : desc->Entries()) {
            switch (entry->Type()) {
            // A block that ends without a signal forgets its count field, so a signal after the
            // block cannot change it.
            case FieldType::MULTIPLEEND: target = nullptr; break;
            case FieldType::MULTIPLE: {
                const std::string specifier = entry->FieldText(AttributeCode::ACTION_SPECIFIER);
                if (!specifier.empty() && specifier[0] == '@')
                    target = desc->FindEntryByText(std::string_view(specifier).substr(1),
                                                   AttributeCode::NAME);
                break;
            }
            case FieldType::SIGNAL:
            case FieldType::ED_SIGNAL:
                if (target) {
                    // A count field without a MAXIMUM record is left without one; none is added.
                    if (OperatorField* max = target->FindField(AttributeCode::MAXIMUM))
                        max->SetText(limit);
                    // Only the first signal after the MULTIPLE entry acts; later ones find no
                    // target.
                    target = nullptr;
                }
                break;
            default: break;
            }
        }
    }
}

// Builds description text and sends it through the normal parser, so the result has the same
// structure as a description that was read. An existing operator of that name is not checked for
// here.
bool NdrDbase::AddNodeOperator(std::string_view name, FieldType outputType) {
    // The name becomes a value line of the text: it must be one line of
    // printable characters.
    if (name.empty() || name.size() > kMaxValueLength) return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // A line feed in the name would start a further attribute line, and a name over 80
        // characters would be cut with its rest read as the next key.
        if (u < 32 || u > 126) return false;
    }
    std::string text = "   {\n";
    text += "   {\n   TYPE:OPERATOR\n   NAME:opstart \n   OPERATOR_NAME:";
    text += name;
    text += "\n   OPERATOR_CLASS:NODE\n   }\n";
    text += "   {\n   TYPE:ED_STRING\n   NAME:opstart_name\n   DESCRIPTION:operator name\n   }\n";
    if (outputType == FieldType::SIGNAL) {
        text +=
            "   {\n   TYPE:SIGNAL\n   NAME:out\n   CONNECT_TAG:out\n   DESCRIPTION:out\n"
            "   CONNECT_CLASS:MONO\n   }\n";
        text += "   {\n   TYPE:ED_SIGNAL\n   NAME:in\n   DESCRIPTION:in\n   }\n";
    } else if (outputType == FieldType::CONTROL) {
        text +=
            "   {\n   TYPE:CONTROL\n   NAME:out\n   CONNECT_TAG:out\n   DESCRIPTION:out\n   }\n";
        text += "   {\n   TYPE:ED_CONTROL\n   NAME:in\n   DESCRIPTION:in\n   }\n";
    }
    // The line feed before each brace is needed, since a brace on the value's own line would
    // become part of the value.
    text += "   {\n   TYPE:OPERATOREND\n   NAME:opend\n   }\n   }\n";
    auto desc = std::make_unique<OperatorDesc>();
    // The parser is called on the description itself, so LastError() keeps its earlier text when
    // this fails.
    if (desc->ParseBlock(text) <= 0) return false;
    AppendOperator(std::move(desc));
    return true;
}

void NdrDbase::AddNodeOperators() {
    if (!FindOperator(kAudioNodeOperator)) AddNodeOperator(kAudioNodeOperator, FieldType::SIGNAL);
    if (!FindOperator(kControlNodeOperator))
        AddNodeOperator(kControlNodeOperator, FieldType::CONTROL);
}

std::string NdrDbase::HeadOperatorName() const {
    // The choice is shared by all NdrDbase objects. While it is open, each call checks again;
    // asked on an empty database it settles on HEAD for the run, so the database has to be loaded
    // first.
    if (!g_OldHeadChosen) {
        if (!FindOperator(kNewHeadOperator))
            g_OldHeadChosen = true;
        else if (ReadIntSetting(kQuentaraSection, kOldHeadKey, 0) != 0)
            g_OldHeadChosen = true;
    }
    return g_OldHeadChosen ? kHeadOperator : kNewHeadOperator;
}

void NdrDbase::ResetHeadOperatorChoice() { g_OldHeadChosen = false; }

}  // namespace morvelin
