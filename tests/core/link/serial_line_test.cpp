/*
 * Tests the serial side of the link: cutting a byte stream into messages, baud rate texts, the
 * stored settings and the list of ports. The framing tests push bytes through ReceiveBlock and
 * compare the texts the bench collects, so a lost, doubled or cut message shows as a different
 * list. The port test works on a made-up device directory and needs no hardware.
 */
#include "core/link/serial_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/comms_bench.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

// The link's receive step fed the way a line delivers: runs of bytes cut
// anywhere.
struct Framed : CommsBench {
    Framed() { simulate = false; }
    void Feed(const std::string& s) {
        link.ReceiveBlock(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }
};

}  // namespace

TEST(StreamFraming, AReplyInThreeReadsArrivesOnceWhole) {
    Framed f;
    f.Feed(Bytes({0xF0, 0x7D}));
    f.Feed(Bytes({0x70, 0x01, 0x22}));
    // The code byte 0x22 has arrived, but nothing may be delivered before the closing 0xF7.
    EXPECT_TRUE(f.texts.empty());
    f.Feed(std::string("hi") + Bytes({0x00, 0xF7}));
    EXPECT_EQ(f.texts, std::vector<std::string>{"hi"});
}

TEST(StreamFraming, TwoRepliesInOneReadAreTwoMessages) {
    Framed f;
    const std::string a = BuildMessage(1, kCodeText34, "a"), b = BuildMessage(1, kCodeText34, "b");
    // The two bytes at the end open a third message. They have to survive until the next call,
    // which brings the rest of it.
    f.Feed(a + b + Bytes({0xF0, 0x7D}));
    EXPECT_EQ(f.texts, (std::vector<std::string>{"a", "b"}));
    f.Feed(Bytes({0x70, 0x01, 0x22}) + "c" + Bytes({0x00, 0xF7}));
    EXPECT_EQ(f.texts.back(), "c");
}

TEST(StreamFraming, AMessageLongerThanABufferIsNotCut) {
    Framed f;
    // Five bytes before the text and two after it make 8209 in all, so the first feed carries 8192
    // bytes and the second the last 17.
    const std::string text(8192 + 10, 'x');
    const std::string m = BuildMessage(1, kCodeText34, text);
    f.Feed(m.substr(0, 8192));
    f.Feed(m.substr(8192));
    ASSERT_EQ(f.texts.size(), 1u);
    EXPECT_EQ(f.texts[0], text);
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
    // Refused texts fall back to 9600 and show the text itself in a box, so a caller always gets a
    // usable rate. 115200 is refused just like words, empty text, negatives and zero.
    for (const char* bad : {"115200", "abc", "", "-5", "0"}) {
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
    // The test never sets dataBits, so this checks that a default also survives the round trip.
    EXPECT_EQ(back.dataBits, "8");
}

// Random splits and noise between messages: every message arrives, whole.
TEST(ReceiveFuzz, RandomSplitsAndNoiseLoseNothing) {
    // A fixed seed repeats the same splits on every run, so a failing round can be reproduced.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are dropped.
        return seed >> 8;
    };
    for (int round = 0; round < 50; ++round) {
        CommsBench bench;
        std::vector<std::string> expect;
        std::string stream;
        for (int m = 0; m < 6; ++m) {
            std::string noise;
            // Noise stays below 0x80 and so can never hold 0xF0 or 0xF7, which would open or close
            // a message.
            for (unsigned k = next() % 5; k > 0; --k) noise += char(next() % 0x80);
            // The length may be 0, so an empty text must be delivered too.
            std::string text(next() % 300, 'a' + char(m));
            stream += noise + BuildMessage(1, kCodeText34, text);
            expect.push_back(text);
        }
        for (std::size_t at = 0; at < stream.size();) {
            // At least one byte is taken each time, so the loop always ends.
            std::size_t n = std::min<std::size_t>(1 + next() % 64, stream.size() - at);
            bench.link.ReceiveBlock(reinterpret_cast<const uint8_t*>(stream.data()) + at, n);
            at += n;
        }
        EXPECT_EQ(bench.texts, expect) << "round " << round;
    }
}

TEST(SerialPorts, TheSystemsPortsInNaturalOrder) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's directory.
    const fs::path dev = fs::temp_directory_path() / ("morvelin-dev-" + std::to_string(::getpid()));
    fs::remove_all(dev);
    fs::create_directories(dev / "serial" / "by-id");
    for (const char* name : {"ttyS10", "ttyS2", "ttyUSB0", "ttyACM1", "ttySx", "tty1", "pts"})
        std::ofstream(dev / name).put('x');
    std::ofstream(dev / "serial" / "by-id" / "usb-Maker_Cable-if00-port0").put('x');
    // Numbers count by value, so ttyS2 precedes ttyS10, and the families keep a set order with USB
    // before ACM. The names ttySx, tty1 and pts are left out, and by-id entries come last.
    const std::vector<std::string> expected = {
        (dev / "ttyS2").string(), (dev / "ttyS10").string(), (dev / "ttyUSB0").string(),
        (dev / "ttyACM1").string(),
        (dev / "serial" / "by-id" / "usb-Maker_Cable-if00-port0").string()};
    EXPECT_EQ(SystemSerialPorts(dev.string()), expected);
    fs::remove_all(dev);
    EXPECT_TRUE(SystemSerialPorts(dev.string()).empty());
}
