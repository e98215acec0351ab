// Attribute records of the module database: one record holds one attribute
// (name, type, limit, default ...) of one field of an operator, and the two
// vocabularies that give them meaning (attribute keywords and field-type
// keywords).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/archive/object_archive.h"

namespace morvelin {

// Which kind of record holds an attribute's value.
enum class FieldKind : int16_t {
    Base = 0,     // OperatorField itself (no value)
    Text = 1,     // OperatorTextField
    Numeric = 2,  // OperatorNumericField
    Type = 3,     // OperatorTypeField
    Class = 4,    // OperatorClassField
};

// The attribute a record holds. Stored as a 16-bit signed code; a stored
// database may carry codes outside this list, which are kept as they are.
enum class AttributeCode : int16_t {
    NAME = 0,
    TYPE = 1,
    DESCRIPTION = 2,
    MINIMUM = 3,
    MAXIMUM = 4,
    ACTION_SPECIFIER = 5,
    MULTIPLE_COUNT = 6,
    OPERATOR_NAME = 7,
    OPERATOR_CLASS = 8,
    DISPLAY_SIZE = 9,
    STORAGE_SIZE = 10,
    CONNECT_TAG = 11,
    CONNECT_CLASS = 12,
    DEFAULT = 13,
};

// Field types: the position of the keyword in the list of 55 type keywords.
// BAD_TYPE (-1) is an unrecognised keyword or an entry without a TYPE line.
enum class FieldType : int16_t {
    BAD_TYPE = -1,
    OPERATOR = 0,
    OPERATOREND = 1,
    POINTER = 2,
    DISTANCE = 3,
    DATA = 4,
    INT = 5,
    LONG = 6,
    FIXED = 7,
    FLOAT = 8,
    STRING = 9,
    VARASTRING = 10,
    CONTROL = 11,  // control output
    SIGNAL = 12,   // audio signal output
    USEROBJ = 13,  // user-object output
    NOTE = 14,
    CODE = 15,
    ED_INT = 16,
    ED_LONG = 17,
    ED_FIXED = 18,
    ED_FLOAT = 19,
    ED_STRING = 20,
    ED_VARASTRING = 21,
    ED_CONTROL = 22,  // control input
    ED_SIGNAL = 23,   // signal input
    ED_USEROBJ = 24,  // user-object input
    ED_NOTE = 25,
    ED_CODE = 26,
    ED_USER_OBJECT_TYPE = 27,
    CONST_DATA = 28,
    CONST_INT = 29,
    CONST_LONG = 30,
    CONST_FIXED = 31,
    CONST_FLOAT = 32,
    CONST_STRING = 33,
    CONST_VARASTRING = 34,
    CONST_CONTROL = 35,
    CONST_SIGNAL = 36,
    CONST_USEROBJ = 37,
    CONST_NOTE = 38,
    CONST_CODE = 39,
    CONST_USER_OBJECT_TYPE = 40,
    INFO = 41,
    INFO_STRING = 42,
    MARK = 43,
    SWITCH = 44,
    CASE = 45,
    SWITCHEND = 46,
    MULTIPLE = 47,
    MULTIPLEEND = 48,
    ASSOCIATE = 49,
    ASSOCIATEEND = 50,
    OFFSET = 51,
    TACKON = 52,
    TACKONEND = 53,
    COLLECT = 54,
};

inline constexpr int kFieldTypeCount = 55;

// The keyword of a type code, or nullptr for BAD_TYPE and codes outside
// the list.
const char* FieldTypeKeyword(FieldType type);
// The type of a keyword (exact match; then the aliases "ED_REAL" = ED_FLOAT
// and "ED_INTEGER" = ED_LONG); BAD_TYPE when none matches.
FieldType LookupFieldType(std::string_view keyword);

// Outputs (CONTROL, SIGNAL, USEROBJ) and the inputs they feed
// (ED_CONTROL, ED_SIGNAL, ED_USEROBJ).
inline bool IsOutputType(FieldType t) {
    return t == FieldType::CONTROL || t == FieldType::SIGNAL || t == FieldType::USEROBJ;
}
inline bool IsInputType(FieldType t) {
    return t == FieldType::ED_CONTROL || t == FieldType::ED_SIGNAL || t == FieldType::ED_USEROBJ;
}
// The input type an output type feeds (CONTROL -> ED_CONTROL ...), and back;
// BAD_TYPE for other types.
FieldType InputTypeOf(FieldType output);
FieldType OutputTypeOf(FieldType input);

// One row of the attribute-keyword table.
struct AttributeKeyword {
    const char* keyword;
    AttributeCode code;
    FieldKind kind;
};
// The row of a keyword (exact, case-sensitive), or nullptr.
const AttributeKeyword* LookupAttribute(std::string_view keyword);
// The keyword of an attribute code, or nullptr for codes outside the table.
const char* AttributeKeywordOf(AttributeCode code);

// Parses a decimal integer as the description reader does: leading blanks
// skipped, an optional sign, then digits up to the first other character;
// no digits give 0. The result is computed in 32-bit arithmetic (wrapping).
int32_t ParseDecimal32(std::string_view text);
// The same in 16-bit arithmetic: the value wraps modulo 65536, so "70000"
// gives 4464 and "40000" gives -25536.
int16_t ParseDecimal16(std::string_view text);

// Base record: the attribute code only.
class OperatorField : public Persistent {
public:
    OperatorField() = default;
    explicit OperatorField(AttributeCode code) : m_AttributeCode(static_cast<int16_t>(code)) {}

    const char* ClassName() const override { return "OperatorField"; }
    void Store(ObjectArchive& ar) const override;
    void Load(ObjectArchive& ar) override;

    virtual FieldKind Kind() const { return FieldKind::Base; }
    AttributeCode Code() const { return static_cast<AttributeCode>(m_AttributeCode); }
    void SetCode(AttributeCode code) { m_AttributeCode = static_cast<int16_t>(code); }

    // The value as text; the base has none and answers "{no type}".
    virtual std::string GetText() const { return "{no type}"; }
    // Replaces the value from a text; the base ignores it.
    virtual void SetText(std::string_view text);

    // A copy of the record, of the same kind.
    virtual std::unique_ptr<OperatorField> Clone() const;

protected:
    int16_t m_AttributeCode = 0;
};

class OperatorTextField : public OperatorField {
public:
    OperatorTextField() = default;
    OperatorTextField(AttributeCode code, std::string text)
        : OperatorField(code), m_Text(std::move(text)) {}

    const char* ClassName() const override { return "OperatorTextField"; }
    void Store(ObjectArchive& ar) const override;
    void Load(ObjectArchive& ar) override;
    FieldKind Kind() const override { return FieldKind::Text; }
    std::string GetText() const override { return m_Text; }
    void SetText(std::string_view text) override { m_Text = text; }
    std::unique_ptr<OperatorField> Clone() const override;

    const std::string& Text() const { return m_Text; }

private:
    std::string m_Text;
};

class OperatorNumericField : public OperatorField {
public:
    OperatorNumericField() = default;
    OperatorNumericField(AttributeCode code, int32_t value) : OperatorField(code), m_Value(value) {}

    const char* ClassName() const override { return "OperatorNumericField"; }
    void Store(ObjectArchive& ar) const override;
    void Load(ObjectArchive& ar) override;
    FieldKind Kind() const override { return FieldKind::Numeric; }
    std::string GetText() const override { return std::to_string(m_Value); }
    // Parses in 16-bit arithmetic (ParseDecimal16) and widens the result.
    void SetText(std::string_view text) override { m_Value = ParseDecimal16(text); }
    std::unique_ptr<OperatorField> Clone() const override;

    int32_t Value() const { return m_Value; }
    void SetValue(int32_t v) { m_Value = v; }

private:
    int32_t m_Value = 0;
};

class OperatorTypeField : public OperatorField {
public:
    OperatorTypeField() = default;
    OperatorTypeField(AttributeCode code, FieldType type) : OperatorField(code), m_Type(type) {}

    const char* ClassName() const override { return "OperatorTypeField"; }
    void Store(ObjectArchive& ar) const override;
    void Load(ObjectArchive& ar) override;
    FieldKind Kind() const override { return FieldKind::Type; }
    // The type keyword, or "Bad Type" for a code outside the list.
    std::string GetText() const override;
    void SetText(std::string_view) override {}
    std::unique_ptr<OperatorField> Clone() const override;

    FieldType Type() const { return m_Type; }

private:
    FieldType m_Type = FieldType::BAD_TYPE;
};

class OperatorClassField : public OperatorField {
public:
    OperatorClassField() = default;
    OperatorClassField(AttributeCode code, std::string text)
        : OperatorField(code), m_Text(std::move(text)) {}

    const char* ClassName() const override { return "OperatorClassField"; }
    void Store(ObjectArchive& ar) const override;
    void Load(ObjectArchive& ar) override;
    FieldKind Kind() const override { return FieldKind::Class; }
    std::string GetText() const override { return m_Text; }
    void SetText(std::string_view) override {}
    std::unique_ptr<OperatorField> Clone() const override;

    const std::string& Text() const { return m_Text; }

private:
    std::string m_Text;
};

// The record for one description line `key:value`, or nullptr when the key
// is not an attribute keyword.
std::unique_ptr<OperatorField> MakeOperatorField(std::string_view key, std::string_view value);

// Registers the persistent classes of the module database ("OperatorDesc",
// "OperatorEntry" and the five record classes) with the global class
// registry. Idempotent; every reader of the stored database calls it.
void RegisterDbaseClasses();

}  // namespace morvelin
