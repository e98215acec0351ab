/*
 * Checks how one key and value pair of a description becomes a typed record, and how the keyword
 * tables behind that step map both ways. A parameterized test sends each line through
 * MakeOperatorField and compares the kind, code and text of the result. The other tests fix the
 * numbers of the field types and attributes, show which record kinds SetText can change, and cover
 * decimal parsing. Two integer widths matter here: a record made from a line keeps 32 bits, while
 * SetText on a numeric record wraps to 16.
 */
#include "core/dbase/operator_field.h"

#include <gtest/gtest.h>

#include "tests/support/param_names.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

// One description line through MakeOperatorField.
struct LineCase {
    // The pointers refer to string literals, so they stay valid from the registration of the cases
    // until they run.
    const char* key;
    const char* value;
    FieldKind kind;
    AttributeCode code;
    // This can differ from value, since GetText gives back what the record holds: "12abc" reads as
    // "12", and the type ED_REAL reads as "ED_FLOAT".
    const char* text;  // GetText of the record
};

// Printed and named by the line it reads, "KEY:value".
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.key << ":" << c.value; }

// Adds nothing to the base fixture; it gives the suite a name of its own that TEST_P and the
// instantiation share.
class MakeOperatorFieldTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(MakeOperatorFieldTest, MakesTheRecordOfTheKeyword) {
    const LineCase& c = GetParam();
    auto f = MakeOperatorField(c.key, c.value);
    // Stops the case when no record came back, since the checks below go through the pointer.
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Kind(), c.kind);
    EXPECT_EQ(f->Code(), c.code);
    EXPECT_EQ(f->GetText(), c.text);
}

// A TYPE value must match a keyword exactly. Lower case or a trailing blank still makes a record,
// but one whose text is "Bad Type". Two spellings are aliases: ED_REAL gives ED_FLOAT and
// ED_INTEGER gives ED_LONG. Numbers skip leading blanks, accept a sign and stop at the first
// character that is no digit, so "- 5" gives 0 because a blank follows the sign.
INSTANTIATE_TEST_SUITE_P(
    Lines, MakeOperatorFieldTest,
    ::testing::Values(
        LineCase{"NAME", "opstart ", FieldKind::Text, AttributeCode::NAME, "opstart "},
        LineCase{"TYPE", "ED_SIGNAL", FieldKind::Type, AttributeCode::TYPE, "ED_SIGNAL"},
        LineCase{"TYPE", "ED_REAL", FieldKind::Type, AttributeCode::TYPE, "ED_FLOAT"},
        LineCase{"TYPE", "ED_INTEGER", FieldKind::Type, AttributeCode::TYPE, "ED_LONG"},
        LineCase{"TYPE", "ed_float", FieldKind::Type, AttributeCode::TYPE, "Bad Type"},
        LineCase{"TYPE", "ED_FLOAT ", FieldKind::Type, AttributeCode::TYPE, "Bad Type"},
        LineCase{"DESCRIPTION", "in", FieldKind::Text, AttributeCode::DESCRIPTION, "in"},
        LineCase{"MINIMUM", "@lo", FieldKind::Text, AttributeCode::MINIMUM, "@lo"},
        LineCase{"MAXIMUM", "=40/20/#ifhi", FieldKind::Text, AttributeCode::MAXIMUM,
                 "=40/20/#ifhi"},
        LineCase{"DEFAULT", "0.5", FieldKind::Text, AttributeCode::DEFAULT, "0.5"},
        LineCase{"ACTION_SPECIFIER", "@chans", FieldKind::Text, AttributeCode::ACTION_SPECIFIER,
                 "@chans"},
        LineCase{"MULTIPLE_COUNT", "16", FieldKind::Text, AttributeCode::MULTIPLE_COUNT, "16"},
        LineCase{"OPERATOR_NAME", "delay", FieldKind::Text, AttributeCode::OPERATOR_NAME, "delay"},
        LineCase{"OPERATOR_CLASS", "NODE", FieldKind::Class, AttributeCode::OPERATOR_CLASS, "NODE"},
        LineCase{"DISPLAY_SIZE", "12abc", FieldKind::Numeric, AttributeCode::DISPLAY_SIZE, "12"},
        LineCase{"DISPLAY_SIZE", "abc", FieldKind::Numeric, AttributeCode::DISPLAY_SIZE, "0"},
        LineCase{"DISPLAY_SIZE", "  +42", FieldKind::Numeric, AttributeCode::DISPLAY_SIZE, "42"},
        LineCase{"STORAGE_SIZE", "-70000", FieldKind::Numeric, AttributeCode::STORAGE_SIZE,
                 "-70000"},
        LineCase{"STORAGE_SIZE", "- 5", FieldKind::Numeric, AttributeCode::STORAGE_SIZE, "0"},
        LineCase{"CONNECT_TAG", "out", FieldKind::Text, AttributeCode::CONNECT_TAG, "out"},
        LineCase{"CONNECT_CLASS", "MONO", FieldKind::Text, AttributeCode::CONNECT_CLASS, "MONO"}),
    [](const ::testing::TestParamInfo<LineCase>& info) {
        // The index keeps two spellings that differ only in blanks or
        // letter case apart.
        return NamePart(std::string(info.param.key) + "_" + info.param.value) + "_" +
               std::to_string(info.index);
    });

// Keys are neither trimmed nor matched by a part: "NAME " and " NAME" fail on the blank, DEFAULTS
// is longer than a key, and OPERATOR is just the beginning of OPERATOR_NAME. The caller gets an
// empty pointer and has to test for it.
TEST(MakeOperatorField, UnknownOrMiswrittenKeysGiveNoRecord) {
    for (const char* key : {"name", "Type", "NAME ", " NAME", "", "DEFAULTS", "OPERATOR"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(MakeOperatorField(key, "x"));
    }
}

TEST(FieldTypes, FiftyFiveKeywordsInOrder) {
    // Spot checks against the codes the rest of the system relies on.
    const std::pair<FieldType, const char*> known[] = {
        {FieldType::OPERATOR, "OPERATOR"},
        {FieldType::OPERATOREND, "OPERATOREND"},
        {FieldType::CONTROL, "CONTROL"},
        {FieldType::SIGNAL, "SIGNAL"},
        {FieldType::USEROBJ, "USEROBJ"},
        {FieldType::ED_INT, "ED_INT"},
        {FieldType::ED_FLOAT, "ED_FLOAT"},
        {FieldType::ED_STRING, "ED_STRING"},
        {FieldType::ED_CONTROL, "ED_CONTROL"},
        {FieldType::ED_SIGNAL, "ED_SIGNAL"},
        {FieldType::ED_USEROBJ, "ED_USEROBJ"},
        {FieldType::ED_USER_OBJECT_TYPE, "ED_USER_OBJECT_TYPE"},
        {FieldType::CONST_USER_OBJECT_TYPE, "CONST_USER_OBJECT_TYPE"},
        {FieldType::SWITCHEND, "SWITCHEND"},
        {FieldType::MULTIPLE, "MULTIPLE"},
        {FieldType::MULTIPLEEND, "MULTIPLEEND"},
        {FieldType::COLLECT, "COLLECT"},
    };
    for (auto [type, keyword] : known) EXPECT_STREQ(FieldTypeKeyword(type), keyword);
    // The number of a type is written into stored databases, where OPERATOR appears as 0.
    // Inserting a type before others would change the meaning of files already saved, so the
    // position of MULTIPLE and the last place of COLLECT are held fixed.
    EXPECT_EQ(static_cast<int>(FieldType::MULTIPLE), 47);
    EXPECT_EQ(static_cast<int>(FieldType::COLLECT), kFieldTypeCount - 1);
    // Going from code to keyword and back must end at the same code. This also shows that no two
    // codes share a keyword, since a lookup could return just one of them.
    for (int i = 0; i < kFieldTypeCount; ++i) {
        const char* kw = FieldTypeKeyword(static_cast<FieldType>(i));
        ASSERT_NE(kw, nullptr) << i;
        EXPECT_EQ(LookupFieldType(kw), static_cast<FieldType>(i)) << kw;
    }
    // Both BAD_TYPE and the first number past the table give a null pointer instead of reading
    // outside it.
    EXPECT_EQ(FieldTypeKeyword(FieldType::BAD_TYPE), nullptr);
    EXPECT_EQ(FieldTypeKeyword(static_cast<FieldType>(kFieldTypeCount)), nullptr);
    // These pair a type with its ED_ counterpart: SIGNAL goes to ED_SIGNAL, and ED_USEROBJ goes
    // back to USEROBJ. A type without a partner, such as ED_INT, gives BAD_TYPE.
    EXPECT_EQ(InputTypeOf(FieldType::SIGNAL), FieldType::ED_SIGNAL);
    EXPECT_EQ(OutputTypeOf(FieldType::ED_USEROBJ), FieldType::USEROBJ);
    EXPECT_EQ(InputTypeOf(FieldType::ED_INT), FieldType::BAD_TYPE);
}

// Attribute codes are stored as numbers too; OPERATOR_NAME appears as 7 in a saved file. Both
// directions are checked, and a code outside the table has no keyword.
TEST(AttributeCodes, CodesOfTheKeywords) {
    const std::pair<const char*, int> codes[] = {
        {"NAME", 0},           {"TYPE", 1},          {"DESCRIPTION", 2},
        {"MINIMUM", 3},        {"MAXIMUM", 4},       {"ACTION_SPECIFIER", 5},
        {"MULTIPLE_COUNT", 6}, {"OPERATOR_NAME", 7}, {"OPERATOR_CLASS", 8},
        {"DISPLAY_SIZE", 9},   {"STORAGE_SIZE", 10}, {"CONNECT_TAG", 11},
        {"CONNECT_CLASS", 12}, {"DEFAULT", 13},
    };
    for (auto [keyword, code] : codes) {
        const AttributeKeyword* row = LookupAttribute(keyword);
        ASSERT_NE(row, nullptr) << keyword;
        EXPECT_EQ(static_cast<int>(row->code), code) << keyword;
        EXPECT_STREQ(AttributeKeywordOf(row->code), keyword);
    }
    EXPECT_EQ(AttributeKeywordOf(static_cast<AttributeCode>(99)), nullptr);
}

TEST(SetText, ByKind) {
    // The numeric kind parses in 16-bit arithmetic: the value wraps.
    const std::pair<const char*, int32_t> numbers[] = {
        {"70000", 4464}, {"40000", -25536}, {"-32768", -32768}, {"32767", 32767},
        {"65536", 0},    {"-1", -1},        {"12abc", 12},      {"", 0},
    };
    for (auto [text, value] : numbers) {
        // The record starts at 5, so the empty text giving 0 shows that SetText overwrites the old
        // value even when there is no digit. For the wrap, 70000 - 65536 is 4464 and 40000 - 65536
        // is -25536.
        OperatorNumericField f(AttributeCode::DISPLAY_SIZE, 5);
        f.SetText(text);
        EXPECT_EQ(f.Value(), value) << text;
        EXPECT_EQ(f.GetText(), std::to_string(value));
    }

    OperatorTextField text(AttributeCode::MAXIMUM, "16");
    text.SetText("8");
    EXPECT_EQ(text.GetText(), "8");

    // SetText leaves type and class records as they are: the type stays SIGNAL and the class below
    // stays MONO. It reports nothing about that here, so a caller must not count on the change.
    OperatorTypeField type(AttributeCode::TYPE, FieldType::SIGNAL);
    type.SetText("CONTROL");
    EXPECT_EQ(type.Type(), FieldType::SIGNAL);

    OperatorClassField cls(AttributeCode::OPERATOR_CLASS, "MONO");
    cls.SetText("NODE");
    EXPECT_EQ(cls.GetText(), "MONO");

    // The base class holds a code but no text, and GetText gives a fixed marker whatever was set.
    OperatorField base(AttributeCode::NAME);
    base.SetText("x");
    EXPECT_EQ(base.GetText(), "{no type}");
    EXPECT_EQ(base.Kind(), FieldKind::Base);
}

// Values are reduced modulo 2 to the 32nd: 4294967297 is one more than that and gives 1, and
// 99999999999 less 23 times 4294967296 gives 1215752191. Both ends of the 32-bit range come
// through unchanged.
TEST(ParseDecimal, WrapsInsteadOfOverflowing) {
    EXPECT_EQ(ParseDecimal32("2147483647"), 2147483647);
    EXPECT_EQ(ParseDecimal32("-2147483648"), INT32_MIN);
    EXPECT_EQ(ParseDecimal32("4294967297"), 1);
    EXPECT_EQ(ParseDecimal32("99999999999"), 1215752191);
    EXPECT_EQ(ParseDecimal16("\t -7x"), -7);
}

}  // namespace
