#include "core/link/monitor_log.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/link/sysex_codec.h"

using namespace morvelin;

TEST(MonitorLog, EntriesAndTexts) {
    MonitorLog log;
    log.Add(0.5, true, BuildMessage(1, kCodeGetProgram, {}));
    log.Add(1.25, false, std::string(5000, '\x10'));
    log.Add(2, false, std::string("\xF0\x43\x70\x01\x0A\x00\xF7", 7));  // another maker
    ASSERT_EQ(log.Entries().size(), 3u);
    const MonitorEntry& req = log.Entries()[0];
    EXPECT_EQ(req.code, 11);
    EXPECT_EQ(req.length, 7u);
    EXPECT_EQ(HexDump(req), "F0 7D 70 01 0B 00 F7");
    const MonitorEntry& big = log.Entries()[1];
    EXPECT_EQ(big.code, -1);
    EXPECT_EQ(big.bytes.size(), kMonitorBytesKept);
    const std::string hex = HexDump(big);
    EXPECT_EQ(hex.substr(hex.size() - 4), " ...");
    EXPECT_EQ(std::count(hex.begin(), hex.end(), '\n'), 255);
    EXPECT_EQ(log.Entries()[2].code, -1);
    EXPECT_EQ(MonitorText(log, false), "0.500\tOut\t11\t7\n1.250\tIn\t\t5000\n2.000\tIn\t\t7\n");
}

TEST(MonitorLog, KeepsTheLatestThousand) {
    MonitorLog log;
    for (int i = 0; i < 1005; ++i) log.Add(i, true, "x");
    EXPECT_EQ(log.Entries().size(), kMonitorEntriesKept);
    EXPECT_EQ(log.Entries().front().seconds, 5);
}
