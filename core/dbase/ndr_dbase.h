// The module database: the operator descriptions the editor knows, read
// from the description text the device produces or from the stored object
// form, and the lookups the rest of the system makes on them.
//
// Description text: a sequence of description blocks `{ entry blocks }`;
// an entry block is `{ attribute lines }`; an attribute line is
// `KEY:value`, the value running to the end of the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/archive/object_archive.h"
#include "core/dbase/operator_field.h"

namespace morvelin {

// Text and caption of the box shown for a line whose key is unknown (the
// key itself is the text).
inline constexpr const char* kUnknownKeyCaption = "Unknown Field Type - Database is corrupted";
inline constexpr const char* kCannotSaveText = "Cannot save database";
inline constexpr const char* kCannotSaveCaption = "NdrDbase Error";

// Names of the two pass-through operators and of the head operators.
inline constexpr const char* kAudioNodeOperator = "A_TO_A";
inline constexpr const char* kControlNodeOperator = "C_TO_C";
inline constexpr const char* kHeadOperator = "HEAD";
inline constexpr const char* kNewHeadOperator = "HEADM";

// Longest key and longest value of a description line; longer ones are cut.
inline constexpr std::size_t kMaxKeyLength = 80;
inline constexpr std::size_t kMaxValueLength = 80;

// ASCII-only case-insensitive comparison, as every name comparison uses.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
std::string ToUpperAscii(std::string_view s);

// Base of the two containers filled from description blocks.
class DescriptionList : public Persistent {
public:
    // Reads the body of a block: `text` starts just after the opening `{`
    // and runs to the end of the whole text. Returns the number of
    // characters consumed (up to, not including, the closing `}`), 0 for
    // failure, -1 for abandoning the whole load.
    virtual std::ptrdiff_t ParseBody(std::string_view text) = 0;

    // Reads one block `{ body }` from the start of `text`: skips to the
    // first `{` (a `}` also ends the skip and is taken as the `{`), then
    // reads the body. Returns the characters consumed including the
    // skipped ones and the closing `}`; a body result of 0 or -1 is passed
    // on. A block that would open at the end of the text cannot be closed
    // and gives 0.
    std::ptrdiff_t ParseBlock(std::string_view text);
};

// One entry: the attribute records of one field (or of the operator header
// or closing entry). The TYPE record, when present, is first.
class OperatorEntry : public DescriptionList {
public:
    OperatorEntry();
    ~OperatorEntry() override;

    const char* ClassName() const override { return "OperatorEntry"; }
    void Store(ObjectArchive& ar) const override;
    void Load(ObjectArchive& ar) override;
    std::ptrdiff_t ParseBody(std::string_view text) override;

    // The entry type; BAD_TYPE when the entry has no TYPE line.
    FieldType Type() const { return m_Type; }

    const std::vector<std::unique_ptr<OperatorField>>& Fields() const { return m_Fields; }
    std::size_t FieldCount() const { return m_Fields.size(); }
    OperatorField* FieldAt(std::size_t i) const {
        return i < m_Fields.size() ? m_Fields[i].get() : nullptr;
    }

    // Adds a record as the reader does: a TYPE record (an OperatorTypeField
    // with code TYPE) goes to the head of the list and sets the entry type;
    // any other record is appended.
    void AddField(std::unique_ptr<OperatorField> field);

    // The first record with that attribute code, or nullptr.
    OperatorField* FindField(AttributeCode code) const;
    // Its GetText, or the empty text when there is none.
    std::string FieldText(AttributeCode code) const;

    // Shorthands for the records the model reads for every field.
    std::string Name() const { return FieldText(AttributeCode::NAME); }
    // FieldText of NAME and of CONNECT_TAG, kept from their first use: the
    // model compares them for every field it looks up by name or tag.
    // Those two records are never changed in place once the entry is read
    // (AddField and Load forget the kept texts).
    const std::string& NameText() const {
        if (!m_TextsKept) KeepTexts();
        return m_NameText;
    }
    const std::string& TagText() const {
        if (!m_TextsKept) KeepTexts();
        return m_TagText;
    }

    std::unique_ptr<OperatorEntry> Clone() const;

private:
    void KeepTexts() const;

    std::vector<std::unique_ptr<OperatorField>> m_Fields;
    FieldType m_Type = FieldType::BAD_TYPE;
    mutable bool m_TextsKept = false;
    mutable std::string m_NameText;
    mutable std::string m_TagText;
};

// One operator: its entries in field order, from the OPERATOR header to the
// OPERATOREND entry, and its name in upper case.
class OperatorDesc : public DescriptionList {
public:
    OperatorDesc();
    ~OperatorDesc() override;

    const char* ClassName() const override { return "OperatorDesc"; }
    void Store(ObjectArchive& ar) const override;
    void Load(ObjectArchive& ar) override;
    std::ptrdiff_t ParseBody(std::string_view text) override;

    // The OPERATOR_NAME of the OPERATOR entry in upper case; empty when the
    // description has none.
    const std::string& Name() const { return m_Name; }

    const std::vector<std::unique_ptr<OperatorEntry>>& Entries() const { return m_Entries; }
    std::size_t EntryCount() const { return m_Entries.size(); }

    // Appends an entry; an OPERATOR entry with an OPERATOR_NAME sets the
    // name (a later one overrides an earlier one).
    void AddEntry(std::unique_ptr<OperatorEntry> entry);

    // Position of an entry (from 0), or -1.
    int EntryIndex(const OperatorEntry* entry) const;
    // The entry at a position, or nullptr.
    OperatorEntry* EntryAt(int index) const;
    // The first entry of type `type` that has a record with code `code`.
    OperatorEntry* FindEntryOfType(FieldType type, AttributeCode code) const;
    // FieldText of that entry, or the empty text.
    std::string AttributeText(FieldType type, AttributeCode code) const;
    // The first entry whose record with code `code` has the text `text`
    // (letter case ignored).
    OperatorEntry* FindEntryByText(std::string_view text, AttributeCode code) const;

    // The OPERATOR_CLASS of the header ("NODE" for pass-through operators),
    // kept from its first use (the writer asks for every module); AddEntry
    // and Load forget it.
    const std::string& OperatorClass() const {
        if (!m_ClassKept) {
            m_Class = AttributeText(FieldType::OPERATOR, AttributeCode::OPERATOR_CLASS);
            m_ClassKept = true;
        }
        return m_Class;
    }

    std::unique_ptr<OperatorDesc> Clone() const;

private:
    std::vector<std::unique_ptr<OperatorEntry>> m_Entries;
    std::string m_Name;
    mutable bool m_ClassKept = false;
    mutable std::string m_Class;
};

class NdrDbase {
public:
    using OperatorList = std::vector<std::unique_ptr<OperatorDesc>>;

    NdrDbase();
    ~NdrDbase();
    NdrDbase(const NdrDbase&) = delete;
    NdrDbase& operator=(const NdrDbase&) = delete;

    const OperatorList& Operators() const { return m_Operators; }
    std::size_t OperatorCount() const { return m_Operators.size(); }

    // The first description whose name equals `name` ignoring ASCII case.
    OperatorDesc* FindOperator(std::string_view name) const;
    // Position of a description (from 0), or -1.
    int OperatorIndex(const OperatorDesc* desc) const;
    // The description at a position, or nullptr.
    OperatorDesc* OperatorAt(int index) const;
    // True when no description has `name` once trailing characters of
    // code 32 or below are removed (letter case ignored).
    bool NameIsFree(std::string_view name) const;

    // Appends a description.
    void AppendOperator(std::unique_ptr<OperatorDesc> desc);
    // Replaces every description by `operators` and hands back the old ones
    // (the caller decides when they may die: programs refer to them).
    OperatorList ReplaceOperators(OperatorList operators);

    // Appends the descriptions of a description text. Unknown keys ask the
    // user (Ok drops the line, Cancel abandons the read). On failure the
    // descriptions read before it stay and LastError() tells why.
    bool ParseText(std::string_view text);

    // Reads a database from the stream's current position: description
    // text when the first byte is `{` and the second is not 0, otherwise
    // the stored form. A stored database of 123 + 256 k descriptions also
    // begins so; the "OperatorDesc" class record right after its count
    // keeps it stored form. Appends what it reads; on failure the descriptions
    // read completely before the failure stay, LastError() tells why, and
    // no box is shown for stored-form damage (the caller reports it).
    bool ReadDatabaseStream(std::istream& in);
    // The same from a memory buffer.
    bool ReadDatabaseBytes(std::string_view bytes);

    // Opens and reads a database file, then records its path and applies
    // the channel limit. Fails without a message when the file cannot be
    // opened (LastError() tells).
    bool LoadDatabase(const std::string& path, int channelLimit);

    // Writes the stored form to `path` (which becomes the recorded path),
    // or to the recorded path when `path` is empty. The data goes to a
    // temporary file in the same folder that replaces the target only when
    // complete, so a failed save never leaves a damaged database behind.
    // When the file cannot be written (also when it exists and the user
    // may not write it) the box "Cannot save database" ("NdrDbase Error")
    // is shown and false returned.
    bool SaveDatabase(const std::string& path = std::string());
    // The stored form in memory.
    std::string StoredForm() const;

    const std::string& Path() const { return m_Path; }
    void SetPath(const std::string& path) { m_Path = path; }

    // Why the last ParseText / ReadDatabaseStream / LoadDatabase /
    // SaveDatabase failed; empty after success.
    const std::string& LastError() const { return m_LastError; }

    // Limits the repetition count of the head operators' channel blocks:
    // in every description whose name begins with "HEAD", the MAXIMUM of the
    // count field named by a MULTIPLE entry's "@name" action specifier is
    // set to `count` at the first SIGNAL or ED_SIGNAL entry of its block.
    // Nothing happens for 0.
    void ApplyChannelLimit(int count);

    // Adds a pass-through operator of class "NODE" named `name` whose output
    // has the type `outputType` (SIGNAL or CONTROL; any other type gives a
    // description without output and input). True when it was added.
    bool AddNodeOperator(std::string_view name, FieldType outputType);
    // Adds "A_TO_A" (SIGNAL) and "C_TO_C" (CONTROL) when they are missing.
    void AddNodeOperators();

    // The operator of the head module of new programs: "HEADM", until the
    // database has no "HEADM" or the setting [Quentara] OldHead is not 0;
    // from then on "HEAD" for the rest of the run.
    std::string HeadOperatorName() const;
    // Starts the head choice afresh (tests).
    static void ResetHeadOperatorChoice();

private:
    void IndexOperator(OperatorDesc* desc);
    void RebuildIndex();
    bool ReadStored(std::string_view bytes);

    OperatorList m_Operators;
    std::string m_Path;
    std::string m_LastError;
    // Upper-cased name -> first description of that name.
    std::unordered_map<std::string, OperatorDesc*> m_Index;
};

}  // namespace morvelin
