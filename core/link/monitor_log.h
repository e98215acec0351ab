// The record behind the "MIDI Monitor" window: every message sent and
// received, with its time, direction, code and length, and its bytes for
// a hex view (the first 4096 of each; a long dump is not kept whole); and
// lines of their own for what happens besides messages (errors, reply
// times that ran out, cancelled sends, messages dropped or not shown,
// control changes). It lives as long as the link, so what happened can be
// looked at after the window was closed; it keeps the latest entries up to
// a few megabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace morvelin {

inline constexpr std::size_t kMonitorBytesKept = 4096;
inline constexpr std::size_t kMonitorEntriesKept = 5000;
inline constexpr std::size_t kMonitorTotalBytesKept = 4u * 1024 * 1024;

struct MonitorEntry {
    double seconds = 0;       // since the log began
    std::int64_t wallMs = 0;  // wall-clock time, ms since 1970 (0: not known)
    bool outgoing = false;
    int code = -1;  // -1: no head of ours (a raw file, a foreign message)
    std::size_t length = 0;
    std::string bytes;  // at most kMonitorBytesKept
    std::string note;   // a line of its own, not a message (then no bytes)
    bool IsNote() const { return !note.empty(); }
};

class MonitorLog {
public:
    void Add(double seconds, bool outgoing, std::string_view message, std::int64_t wallMs = 0);
    void AddNote(double seconds, std::string_view note, std::int64_t wallMs = 0);
    const std::deque<MonitorEntry>& Entries() const { return m_Entries; }
    void Clear() {
        m_Entries.clear();
        m_Bytes = 0;
    }

private:
    void Push(MonitorEntry e);
    std::deque<MonitorEntry> m_Entries;
    std::size_t m_Bytes = 0;
};

// "12.345" (seconds since the log began), or the wall-clock time of day
// with milliseconds, "08:15:02.347", when it is known.
std::string MonitorTimeText(double seconds);
std::string MonitorTimeText(const MonitorEntry& entry);
std::string MonitorCodeText(int code);
// The bytes 16 to a line, each line its offset, the bytes in hex and the
// printable ones as ASCII ("0000  F0 7D 70 01 0B 00 F7  .}p...."), with
// "..." when the message was longer than what is kept.
std::string HexDump(const MonitorEntry& entry);
// The whole log as text, one line per message or note (Save as).
std::string MonitorText(const MonitorLog& log, bool withBytes);

}  // namespace morvelin
