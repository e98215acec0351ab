/*
 * Pins down the labels, control change bytes and record texts of the MIDI controller code with
 * fixed expected values and no shared state. The parser runs through a table of named texts, and
 * the last test feeds formatted records back into it to show that both sides agree.
 */
#include "core/device/midi_controller.h"

#include <gtest/gtest.h>

using namespace morvelin;

// Channels count from 0 in code but from 1 in the list, so 5 shows as 6; controller numbers show
// unchanged.
TEST(MidiController, ListTexts) {
    EXPECT_EQ(ChannelListText(0), " 1 pitch");
    EXPECT_EQ(ChannelListText(5), " 6 reverb");
    EXPECT_EQ(ChannelListText(15), "16 ");
    EXPECT_EQ(ControllerListText(0), " 0 bank change");
    EXPECT_EQ(ControllerListText(3), " 3 ");
    EXPECT_EQ(ControllerListText(101), "101 reg # MSB");
    EXPECT_EQ(ControllerListText(120), "120 ");
}

// The channel is added to 0xB0, so channel 15 gives 0xBF. A step beyond 0 or 127 yields nullopt
// instead of wrapping.
TEST(MidiController, MessageAndSteps) {
    ControlChange m = ControllerMessage(0, 0, kValueBStart);  // Reset, then Send B
    EXPECT_EQ(m.status, 0xB0);
    EXPECT_EQ(m.controller, 0);
    EXPECT_EQ(m.value, 0x7F);
    EXPECT_EQ(ControllerMessage(15, 7, 64).status, 0xBF);
    EXPECT_EQ(StepValue(126, true), 127);
    EXPECT_EQ(StepValue(127, true), std::nullopt);
    EXPECT_EQ(StepValue(0, false), std::nullopt);
    EXPECT_EQ(StepValue(1, false), 0);
}

struct ParseCase {
    const char* name;
    const char* text;
    std::vector<ControllerRecord> records;
};

// Failures name the case instead of printing its bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ControllersParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ControllersParse, Records) {
    EXPECT_EQ(ParseControllers(GetParam().text), GetParam().records);
}

// Only a full stop completes a record. An empty field repeats the previous record's: after
// 7,3,10,20 the text ",,55." gives 7,3,55,20. The first record falls back to -1, 0 and 0 for its
// missing fields.
INSTANTIATE_TEST_SUITE_P(
    Texts, ControllersParse,
    ::testing::Values(
        ParseCase{"Empty", "", {}},
        ParseCase{"Two", "7,0,120,80.10,2,300,80.", {{7, 0, 120, 80}, {10, 2, 300, 80}}},
        ParseCase{
            "MissingFieldsKeepThePrevious", "7,3,10,20.,,55.", {{7, 3, 10, 20}, {7, 3, 55, 20}}},
        ParseCase{"FirstRecordDefaults", "5.", {{5, -1, 0, 0}}},
        ParseCase{"ExtraNumbersIgnored", "1,2,3,4,5,6.", {{1, 2, 3, 4}}},
        ParseCase{"LongNumbersCut", "99999999999,1,2,3.", {{999999, 1, 2, 3}}},
        ParseCase{"NoEndNoRecord", "1,2,3,4", {}},
        ParseCase{"OtherCharactersSkipped", " 1 ,x2,3,4.", {{1, 2, 3, 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MidiController, FormatReadsBack) {
    ControllerRecord r{7, 0, 120, 80};
    EXPECT_EQ(FormatController(r), "7,0,120,80.");
    EXPECT_EQ(ParseControllers(FormatController(r) + FormatController({1, 2, 3, 4})),
              (std::vector<ControllerRecord>{r, {1, 2, 3, 4}}));
}
