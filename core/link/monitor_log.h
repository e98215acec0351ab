// The record behind the "MIDI Monitor" window: every message sent and
// received, with its time, direction, code and length, and its bytes for
// a hex view (the first 4096 of each; a long dump is not kept whole).
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace morvelin {

inline constexpr std::size_t kMonitorBytesKept = 4096;
inline constexpr std::size_t kMonitorEntriesKept = 1000;

struct MonitorEntry {
    double seconds = 0;  // since the log began
    bool outgoing = false;
    int code = -1;  // -1: no head of ours (a raw file, a foreign message)
    std::size_t length = 0;
    std::string bytes;  // at most kMonitorBytesKept
    // A line of the link's own instead of a message (a cancel, a dropped
    // message, a timeout, a failure); empty for a message.
    std::string note;
};

class MonitorLog {
public:
    void Add(double seconds, bool outgoing, std::string_view message);
    void AddNote(double seconds, bool outgoing, std::string note);
    const std::deque<MonitorEntry>& Entries() const { return m_Entries; }
    void Clear() { m_Entries.clear(); }

private:
    std::deque<MonitorEntry> m_Entries;
};

// "12.345", "Out"/"In", the code ("" for none), the length.
std::string MonitorTimeText(double seconds);
std::string MonitorCodeText(int code);
// The bytes in hex, 16 to a line ("F0 7D 70 ..."), with "..." when the
// message was longer than what is kept.
std::string HexDump(const MonitorEntry& entry);
// The whole log as text, one line per message (Save as).
std::string MonitorText(const MonitorLog& log, bool withBytes);

}  // namespace morvelin
