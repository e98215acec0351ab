#include "core/link/serial_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/comms_bench.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

struct Framed {
    std::vector<std::string> blocks;
    SerialFramer framer{[this](const uint8_t* d, std::size_t n) {
        blocks.emplace_back(reinterpret_cast<const char*>(d), n);
    }};
    void Feed(const std::string& s) {
        framer.Feed(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }
};

}  // namespace

TEST(SerialFramer, AReplyInThreeReadsIsPostedOnce) {
    Framed f;
    f.Feed(Bytes({0xF0, 0x7D}));
    f.Feed(Bytes({0x70, 0x01, 0x00}));
    EXPECT_TRUE(f.blocks.empty());
    f.Feed(Bytes({0x00, 0xF7}));
    EXPECT_EQ(f.blocks,
              std::vector<std::string>{Bytes({0xF0, 0x7D, 0x70, 0x01, 0x00, 0x00, 0xF7})});
}

TEST(SerialFramer, TwoRepliesInOneReadAreTwoBlocks) {
    Framed f;
    std::string a = BuildMessage(1, 0, "a"), b = BuildMessage(1, 0, "b");
    f.Feed(a + b + Bytes({0xF0, 0x7D}));
    EXPECT_EQ(f.blocks, (std::vector<std::string>{a, b}));
    EXPECT_EQ(f.framer.Held(), 2u);
    f.Feed(Bytes({0x70, 0xF7}));
    EXPECT_EQ(f.blocks.back(), Bytes({0xF0, 0x7D, 0x70, 0xF7}));
}

TEST(SerialFramer, FullBufferWithoutEndIsOneBlock) {
    Framed f;
    f.Feed(std::string(8192 + 10, 'x'));
    ASSERT_EQ(f.blocks.size(), 1u);
    EXPECT_EQ(f.blocks[0].size(), 8192u);
    EXPECT_EQ(f.framer.Held(), 10u);
}

TEST(SerialBaud, Texts) {
    ScriptedUi ui;
    const std::pair<const char*, int> table[] = {{"19200", 19200},
                                                 {"38400", 38400},
                                                 {"57600", 57600},
                                                 {"128000", 128000},
                                                 {"256000", 256000}};
    for (auto [text, rate] : table) EXPECT_EQ(BaudRate(text), rate) << text;
    EXPECT_TRUE(ui.boxes.empty());
    for (const char* bad : {"115200", "abc", "", "-5"}) {
        EXPECT_EQ(BaudRate(bad), 9600) << bad;
        EXPECT_EQ(ui.last().text, bad);
        EXPECT_EQ(ui.last().caption, "Invalid Baud Rate");
    }
}

TEST(SerialSettings, ReadsTheSixKeys) {
    SerialSettings s;
    s.port = "/dev/pts/9";
    s.baud = "19200";
    s.parity = "Even";
    s.Write();
    SerialSettings back = SerialSettings::Read();
    EXPECT_EQ(back.port, "/dev/pts/9");
    EXPECT_EQ(back.baud, "19200");
    EXPECT_EQ(back.parity, "Even");
    EXPECT_EQ(back.dataBits, "8");
}

// Random splits and noise between messages: every message arrives, whole.
TEST(ReceiveFuzz, RandomSplitsAndNoiseLoseNothing) {
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 50; ++round) {
        CommsBench bench;
        std::vector<std::string> expect;
        std::string stream;
        for (int m = 0; m < 6; ++m) {
            std::string noise;
            for (unsigned k = next() % 5; k > 0; --k) noise += char(next() % 0x80);
            std::string text(next() % 300, 'a' + char(m));
            stream += noise + BuildMessage(1, kCodeText34, text);
            expect.push_back(text);
        }
        std::vector<std::string> blocks;
        SerialFramer framer(
            [&](const uint8_t* d, std::size_t n) { bench.link.ReceiveBlock(d, n); });
        for (std::size_t at = 0; at < stream.size();) {
            std::size_t n = std::min<std::size_t>(1 + next() % 64, stream.size() - at);
            framer.Feed(reinterpret_cast<const uint8_t*>(stream.data()) + at, n);
            at += n;
        }
        EXPECT_EQ(bench.texts, expect) << "round " << round;
    }
}

TEST(SerialPorts, TheSystemsPortsInNaturalOrder) {
    namespace fs = std::filesystem;
    const fs::path dev = fs::temp_directory_path() / ("morvelin-dev-" + std::to_string(::getpid()));
    fs::remove_all(dev);
    fs::create_directories(dev / "serial" / "by-id");
    for (const char* name : {"ttyS10", "ttyS2", "ttyUSB0", "ttyACM1", "ttySx", "tty1", "pts"})
        std::ofstream(dev / name).put('x');
    std::ofstream(dev / "serial" / "by-id" / "usb-Maker_Cable-if00-port0").put('x');
    const std::vector<std::string> expected = {
        (dev / "ttyS2").string(), (dev / "ttyS10").string(), (dev / "ttyUSB0").string(),
        (dev / "ttyACM1").string(),
        (dev / "serial" / "by-id" / "usb-Maker_Cable-if00-port0").string()};
    EXPECT_EQ(SystemSerialPorts(dev.string()), expected);
    fs::remove_all(dev);
    EXPECT_TRUE(SystemSerialPorts(dev.string()).empty());
}
