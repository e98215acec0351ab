/*
 * Tests the record of link traffic: Add and AddNote put messages and notes in, Entries gives them
 * back, and HexDump, MonitorText and MonitorTimeText turn them into text. The expected strings are
 * spelled out in full, so a changed column or blank fails here. Every test builds its own log, so
 * the order of the tests does not matter.
 */
#include "core/link/monitor_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "core/link/sysex_codec.h"

using namespace morvelin;

TEST(MonitorLog, EntriesAndTexts) {
    MonitorLog log;
    log.Add(0.5, true, BuildMessage(1, kCodeGetProgram, {}));
    log.Add(1.25, false, std::string(5000, '\x10'));
    // The length 7 is passed because the data holds a zero byte, where a plain C string would end.
    // The second byte is 0x43 and not 0x7D, so the code must stay -1 even with 0x0A in the code's
    // place.
    log.Add(2, false, std::string("\xF0\x43\x70\x01\x0A\x00\xF7", 7));  // another maker
    ASSERT_EQ(log.Entries().size(), 3u);
    const MonitorEntry& req = log.Entries()[0];
    EXPECT_EQ(req.code, 11);
    EXPECT_EQ(req.length, 7u);
    EXPECT_EQ(HexDump(req), "0000  F0 7D 70 01 0B 00 F7" + std::string(9 * 3 + 2, ' ') + ".}p....");
    const MonitorEntry& big = log.Entries()[1];
    EXPECT_EQ(big.code, -1);
    EXPECT_EQ(big.bytes.size(), kMonitorBytesKept);
    const std::string hex = HexDump(big);
    EXPECT_EQ(hex.substr(hex.size() - 4), " ...");
    // 255 line breaks part 256 rows of 16 bytes; the entry's length still reports the full 5000.
    EXPECT_EQ(std::count(hex.begin(), hex.end(), '\n'), 255);
    EXPECT_EQ(log.Entries()[2].code, -1);
    EXPECT_EQ(MonitorText(log, false), "0.500\tOut\t11\t7\n1.250\tIn\t\t5000\n2.000\tIn\t\t7\n");
}

TEST(MonitorLog, KeepsTheLatestThousand) {
    MonitorLog log;
    for (int i = 0; i < int(kMonitorEntriesKept) + 5; ++i) log.Add(i, true, "x");
    EXPECT_EQ(log.Entries().size(), kMonitorEntriesKept);
    EXPECT_EQ(log.Entries().front().seconds, 5);
}

// Notes stand as lines of their own, with the time of day when known; the
// hex view has offsets and the printable bytes; a log of large messages
// keeps the latest few megabytes.
TEST(MonitorLog, NotesWallClockAndAHexViewWithOffsets) {
    MonitorLog log;
    log.AddNote(3, "No reply from the Vortan", 0);
    std::tm tm{};
    tm.tm_year = 127;
    tm.tm_mon = 0;
    tm.tm_mday = 2;
    tm.tm_hour = 8;
    tm.tm_min = 15;
    tm.tm_sec = 2;
    // A negative value lets mktime work out daylight saving itself, so 08:15:02 stays local time.
    tm.tm_isdst = -1;
    const std::int64_t wall = std::int64_t(std::mktime(&tm)) * 1000 + 47;
    log.Add(4, false, BuildMessage(1, kCodeText34, "Hello, Vortan here!"), wall);
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_TRUE(log.Entries()[0].IsNote());
    EXPECT_EQ(MonitorTimeText(log.Entries()[1]), "08:15:02.047");
    EXPECT_EQ(HexDump(log.Entries()[1]),
              "0000  F0 7D 70 01 22 48 65 6C 6C 6F 2C 20 56 6F 72 74  .}p.\"Hello, Vort\n"
              "0010  61 6E 20 68 65 72 65 21 00 F7                    an here!..");
    EXPECT_EQ(MonitorText(log, false),
              "3.000\tNo reply from the Vortan\n08:15:02.047\tIn\t34\t26\n");
    for (int i = 0; i < 3000; ++i) log.Add(i, false, std::string(kMonitorBytesKept, 'x'));
    std::size_t kept = 0;
    for (const MonitorEntry& e : log.Entries()) kept += e.bytes.size();
    EXPECT_LE(kept, kMonitorTotalBytesKept);
    // Whole entries are dropped, so the total may fall short of the limit by up to one full entry.
    EXPECT_GE(kept, kMonitorTotalBytesKept - kMonitorBytesKept);
    EXPECT_EQ(log.Entries().back().seconds, 2999);
}
