/*
 * Turns the description's attribute and field-type keywords into codes and back, and builds,
 * copies and archives the records that hold attribute values. MakeOperatorField looks up a key in
 * the attribute table, and the kind in that row picks both the record class and the way the value
 * is parsed. Each derived record archives the base attribute code first and its own value second,
 * so Store and Load must keep the same order. Type codes are positions in the type-keyword table,
 * which ties that table's order to the FieldType enum and to stored data.
 */
#include "core/dbase/operator_field.h"

#include <array>

namespace morvelin {

namespace {

// The field-type keywords; the position is the FieldType code.
// clang-format off
constexpr std::array<const char*, kFieldTypeCount> kFieldTypeKeywords = {
    "OPERATOR",      "OPERATOREND",  "POINTER",       "DISTANCE",
    "DATA",          "INT",          "LONG",          "FIXED",
    "FLOAT",         "STRING",       "VARASTRING",    "CONTROL",
    "SIGNAL",        "USEROBJ",      "NOTE",          "CODE",
    "ED_INT",        "ED_LONG",      "ED_FIXED",      "ED_FLOAT",
    "ED_STRING",     "ED_VARASTRING", "ED_CONTROL",   "ED_SIGNAL",
    "ED_USEROBJ",    "ED_NOTE",      "ED_CODE",       "ED_USER_OBJECT_TYPE",
    "CONST_DATA",    "CONST_INT",    "CONST_LONG",    "CONST_FIXED",
    "CONST_FLOAT",   "CONST_STRING", "CONST_VARASTRING", "CONST_CONTROL",
    "CONST_SIGNAL",  "CONST_USEROBJ", "CONST_NOTE",   "CONST_CODE",
    "CONST_USER_OBJECT_TYPE", "INFO", "INFO_STRING",  "MARK",
    "SWITCH",        "CASE",         "SWITCHEND",     "MULTIPLE",
    "MULTIPLEEND",   "ASSOCIATE",    "ASSOCIATEEND",  "OFFSET",
    "TACKON",        "TACKONEND",    "COLLECT",
};
// clang-format on

// The attribute keywords, searched in this order.
constexpr AttributeKeyword kAttributeKeywords[] = {
    {"NAME", AttributeCode::NAME, FieldKind::Text},
    {"TYPE", AttributeCode::TYPE, FieldKind::Type},
    {"DESCRIPTION", AttributeCode::DESCRIPTION, FieldKind::Text},
    {"MINIMUM", AttributeCode::MINIMUM, FieldKind::Text},
    {"MAXIMUM", AttributeCode::MAXIMUM, FieldKind::Text},
    {"DEFAULT", AttributeCode::DEFAULT, FieldKind::Text},
    {"ACTION_SPECIFIER", AttributeCode::ACTION_SPECIFIER, FieldKind::Text},
    {"MULTIPLE_COUNT", AttributeCode::MULTIPLE_COUNT, FieldKind::Text},
    {"OPERATOR_NAME", AttributeCode::OPERATOR_NAME, FieldKind::Text},
    {"OPERATOR_CLASS", AttributeCode::OPERATOR_CLASS, FieldKind::Class},
    {"DISPLAY_SIZE", AttributeCode::DISPLAY_SIZE, FieldKind::Numeric},
    {"STORAGE_SIZE", AttributeCode::STORAGE_SIZE, FieldKind::Numeric},
    {"CONNECT_TAG", AttributeCode::CONNECT_TAG, FieldKind::Text},
    {"CONNECT_CLASS", AttributeCode::CONNECT_CLASS, FieldKind::Text},
};

// Compares characters directly, so the result doesn't depend on the locale, and a negative char is
// acceptable here, which it isn't for the standard isspace.
bool IsParseBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Leading blanks, optional sign, digits; accumulated modulo 2^32.
uint32_t ParseDecimalBits(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsParseBlank(text[i])) ++i;
    bool negative = false;
    // At most one sign is taken: in "--5" the second '-' is not a digit, so the result is 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Unsigned, because overflow then wraps by definition; in a signed integer it would be
    // undefined. "4294967297" gives 1.
    uint32_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = v * 10u + static_cast<uint32_t>(text[i] - '0');
    // Negation also stays unsigned: "-5" becomes 0xFFFFFFFB, which the signed cast in
    // ParseDecimal32 turns into -5.
    return negative ? 0u - v : v;
}

}  // namespace

const char* FieldTypeKeyword(FieldType type) {
    const int code = static_cast<int>(type);
    // BAD_TYPE is -1 and a loaded record can hold any 16-bit code, so both ends are checked before
    // the code becomes an index.
    if (code < 0 || code >= kFieldTypeCount) return nullptr;
    return kFieldTypeKeywords[static_cast<std::size_t>(code)];
}

FieldType LookupFieldType(std::string_view keyword) {
    for (std::size_t i = 0; i < kFieldTypeKeywords.size(); ++i)
        if (keyword == kFieldTypeKeywords[i]) return static_cast<FieldType>(i);
    // Aliases work in one direction only: "ED_REAL" is written back as "ED_FLOAT", and
    // "ED_INTEGER" as "ED_LONG", not "ED_INT".
    if (keyword == "ED_REAL") return FieldType::ED_FLOAT;
    if (keyword == "ED_INTEGER") return FieldType::ED_LONG;
    return FieldType::BAD_TYPE;
}

FieldType InputTypeOf(FieldType output) {
    switch (output) {
    case FieldType::CONTROL: return FieldType::ED_CONTROL;
    case FieldType::SIGNAL: return FieldType::ED_SIGNAL;
    case FieldType::USEROBJ: return FieldType::ED_USEROBJ;
    default: return FieldType::BAD_TYPE;
    }
}

// Paste compares an output's type with this result before connecting it, so an ED_SIGNAL input
// accepts a SIGNAL output but not a CONTROL one.
FieldType OutputTypeOf(FieldType input) {
    switch (input) {
    case FieldType::ED_CONTROL: return FieldType::CONTROL;
    case FieldType::ED_SIGNAL: return FieldType::SIGNAL;
    case FieldType::ED_USEROBJ: return FieldType::USEROBJ;
    default: return FieldType::BAD_TYPE;
    }
}

// The returned row belongs to a constant table that lasts as long as the program; callers must not
// free it.
const AttributeKeyword* LookupAttribute(std::string_view keyword) {
    for (const AttributeKeyword& row : kAttributeKeywords)
        if (keyword == row.keyword) return &row;
    return nullptr;
}

// Searches instead of indexing, because row order differs from code order: DEFAULT is the sixth
// row but has code 13.
const char* AttributeKeywordOf(AttributeCode code) {
    for (const AttributeKeyword& row : kAttributeKeywords)
        if (row.code == code) return row.keyword;
    return nullptr;
}

int32_t ParseDecimal32(std::string_view text) {
    return static_cast<int32_t>(ParseDecimalBits(text));
}

// Keeping the low 16 bits of the 32-bit result equals wrapping at every digit, since 65536 divides
// 2^32. "-40000" gives 25536.
int16_t ParseDecimal16(std::string_view text) {
    return static_cast<int16_t>(static_cast<uint16_t>(ParseDecimalBits(text) & 0xFFFFu));
}

// ---- records ----

void OperatorField::Store(ObjectArchive& ar) const { ar.WriteShort(m_AttributeCode); }
void OperatorField::Load(ObjectArchive& ar) { m_AttributeCode = ar.ReadShort(); }
void OperatorField::SetText(std::string_view) {}
// Copies exactly this class, so each derived record overrides it; otherwise a clone would lose its
// value and kind.
std::unique_ptr<OperatorField> OperatorField::Clone() const {
    return std::make_unique<OperatorField>(*this);
}

void OperatorTextField::Store(ObjectArchive& ar) const {
    OperatorField::Store(ar);
    ar.WriteString(m_Text);
}
void OperatorTextField::Load(ObjectArchive& ar) {
    OperatorField::Load(ar);
    m_Text = ar.ReadString();
}
std::unique_ptr<OperatorField> OperatorTextField::Clone() const {
    return std::make_unique<OperatorTextField>(*this);
}

void OperatorNumericField::Store(ObjectArchive& ar) const {
    OperatorField::Store(ar);
    ar.WriteLong(m_Value);
}
void OperatorNumericField::Load(ObjectArchive& ar) {
    OperatorField::Load(ar);
    m_Value = ar.ReadLong();
}
std::unique_ptr<OperatorField> OperatorNumericField::Clone() const {
    return std::make_unique<OperatorNumericField>(*this);
}

void OperatorTypeField::Store(ObjectArchive& ar) const {
    OperatorField::Store(ar);
    ar.WriteShort(static_cast<int16_t>(m_Type));
}
void OperatorTypeField::Load(ObjectArchive& ar) {
    OperatorField::Load(ar);
    // The code isn't checked against the list: an unknown one is kept and stored back unchanged.
    m_Type = static_cast<FieldType>(ar.ReadShort());
}
std::string OperatorTypeField::GetText() const {
    const char* keyword = FieldTypeKeyword(m_Type);
    // Building a std::string from a null pointer is undefined, hence the fallback text. It is no
    // keyword, so LookupFieldType maps it back to BAD_TYPE.
    return keyword ? keyword : "Bad Type";
}
std::unique_ptr<OperatorField> OperatorTypeField::Clone() const {
    return std::make_unique<OperatorTypeField>(*this);
}

void OperatorClassField::Store(ObjectArchive& ar) const {
    OperatorField::Store(ar);
    ar.WriteString(m_Text);
}
void OperatorClassField::Load(ObjectArchive& ar) {
    OperatorField::Load(ar);
    m_Text = ar.ReadString();
}
std::unique_ptr<OperatorField> OperatorClassField::Clone() const {
    return std::make_unique<OperatorClassField>(*this);
}

std::unique_ptr<OperatorField> MakeOperatorField(std::string_view key, std::string_view value) {
    const AttributeKeyword* row = LookupAttribute(key);
    if (!row) return nullptr;
    switch (row->kind) {
    case FieldKind::Text: return std::make_unique<OperatorTextField>(row->code, std::string(value));
    case FieldKind::Numeric:
        // Uses the 32-bit parse, so "70000" stays 70000 here, while SetText on the same record
        // would store 4464.
        return std::make_unique<OperatorNumericField>(row->code, ParseDecimal32(value));
    case FieldKind::Type:
        // An unknown type keyword still yields a record, holding BAD_TYPE; only an unknown key
        // gives nullptr.
        return std::make_unique<OperatorTypeField>(row->code, LookupFieldType(value));
    case FieldKind::Class:
        return std::make_unique<OperatorClassField>(row->code, std::string(value));
    // No table row has this kind; the case completes the switch, and the return below covers it
    // with a record that has no value.
    case FieldKind::Base: break;
    }
    return std::make_unique<OperatorField>(row->code);
}

}  // namespace morvelin
