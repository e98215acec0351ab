#include <gtest/gtest.h>

#include "core/link/sysex_codec.h"
#include "tests/support/comms_bench.h"

using namespace morvelin;
using morvelin::testing::Bytes;

TEST(SysexCodec, EmptyMessageIsSevenBytes) {
    EXPECT_EQ(BuildMessage(1, kCodeGetProgram, {}),
              Bytes({0xF0, 0x7D, 0x70, 0x01, 0x0B, 0x00, 0xF7}));
}

TEST(SysexCodec, NibbleCodingHighByteFirst) {
    EXPECT_EQ(NibbleEncode(Bytes({0xA5, 0x0F})), Bytes({0x0A, 0x05, 0x00, 0x0F}));
    EXPECT_EQ(NibbleEncode32(0x12345678), Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(*NibbleDecode(Bytes({0x0A, 0x05})), Bytes({0xA5}));
    EXPECT_FALSE(NibbleDecode(Bytes({0x0A})));
    EXPECT_FALSE(NibbleDecode(Bytes({0x10, 0x00})));
    EXPECT_FALSE(NibbleDecode(Bytes({0x00, 0x10})));  // the low nibble too
}

// Blocks that are not what they say: refused, never read past.
TEST(SysexCodec, DamagedGuardedBlocksAreRefused) {
    // The length says three bytes, two follow before a check byte that
    // makes the sum 0.
    const std::string shortBlock =
        NibbleEncode(Bytes({0, 0, 0, 3, 'A', 'B', uint8_t(-(3 + 'A' + 'B'))}));
    std::string badCheck = GuardedBlock("AB");
    badCheck.back() = char(badCheck.back() ^ 1);
    const struct {
        const char* name;
        std::string coded;
    } cases[] = {
        {"one byte short of its length", shortBlock},
        {"a wrong check byte", badCheck},
        {"shorter than a length and a check byte", NibbleEncode(Bytes({0, 0, 0, 0}))},
        {"an odd number of nibbles", GuardedBlock("AB").substr(1)},
    };
    for (const auto& c : cases) EXPECT_FALSE(ReadGuardedBlock(c.coded)) << c.name;
    // A block with nothing in it is whole.
    EXPECT_EQ(ReadGuardedBlock(NibbleEncode(Bytes({0, 0, 0, 0, 0}))), std::string());
}

struct GuardCase {
    const char* name;
    std::string data;
};

// Failures name the case instead of printing its bytes.
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class GuardedBlockTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(GuardedBlockTest, RoundTripsWithZeroSum) {
    const std::string& data = GetParam().data;
    std::string coded = GuardedBlock(data);
    if (data.empty()) {
        EXPECT_TRUE(coded.empty());
        return;
    }
    EXPECT_EQ(coded.size(), 2 * (data.size() + 5));
    auto plain = NibbleDecode(coded);
    ASSERT_TRUE(plain);
    unsigned sum = 0;
    for (char c : *plain) sum += uint8_t(c);
    EXPECT_EQ(sum % 256, 0u);
    EXPECT_EQ(*ReadGuardedBlock(coded), data);
    // One changed data nibble is found by the check byte.
    std::string bad = coded;
    bad[9] = char(bad[9] ^ 1);
    EXPECT_FALSE(ReadGuardedBlock(bad));
}

INSTANTIATE_TEST_SUITE_P(Data, GuardedBlockTest,
                         ::testing::Values(GuardCase{"Empty", ""}, GuardCase{"OneByte", "A"},
                                           GuardCase{"HighBytes", Bytes({0xFF, 0x80, 0xF7, 0xF0})},
                                           GuardCase{"Long", std::string(3000, '\x5A')}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SysexCodec, ReceivedCodeOnlyForOurHead) {
    EXPECT_EQ(ReceivedCode(Bytes({0xF0, 0x7D, 0x70, 0x05, 0x0A, 0xF7})), 10);
    EXPECT_EQ(ReceivedCode(Bytes({0xF0, 0x7D, 0x71, 0x01, 0x0A, 0xF7})), kForeignMessageCode);
    EXPECT_EQ(ReceivedCode(Bytes({0xF0, 0x43, 0x70, 0x01, 0x0A, 0xF7})), kForeignMessageCode);
    EXPECT_EQ(ReceivedCode(Bytes({0xF0, 0xF7})), kForeignMessageCode);
    // A first block of just the head holds the code.
    EXPECT_EQ(ReceivedCode(Bytes({0xF0, 0x7D, 0x70, 0x01, 0x0A})), 10);
    EXPECT_EQ(ReceivedCode(Bytes({0xF0, 0x7D, 0x70, 0x01})), kForeignMessageCode);
}
