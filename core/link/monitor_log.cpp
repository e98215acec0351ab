/*
 * Turns messages and notes into log entries, keeps the log within its limits and prints it as
 * text. Add and AddNote each fill one entry and hand it to Push, which appends it, counts its
 * bytes and drops the oldest when there are too many. The text functions only read: MonitorText
 * walks the entries and calls the others for time, code and bytes.
 */
#include "core/link/monitor_log.h"

#include <cstdio>
#include <ctime>

#include "core/link/sysex_codec.h"

namespace morvelin {

void MonitorLog::Add(double seconds, bool outgoing, std::string_view message, std::int64_t wallMs) {
    MonitorEntry e;
    e.seconds = seconds;
    e.wallMs = wallMs;
    e.outgoing = outgoing;
    e.length = message.size();
    // ReceivedCode does not look at byte 0, so the F0 is tested here as well.
    e.code = message.size() >= kHeadSize && uint8_t(message[0]) == kSysexStart &&
                     ReceivedCode(message) != kForeignMessageCode
                 ? uint8_t(message[4])
                 : -1;
    e.bytes.assign(message.substr(0, kMonitorBytesKept));
    Push(std::move(e));
}

void MonitorLog::AddNote(double seconds, std::string_view note, std::int64_t wallMs) {
    MonitorEntry e;
    e.seconds = seconds;
    e.wallMs = wallMs;
    // IsNote tells a note by its text not being empty, so an empty one becomes "-"; otherwise it
    // would print as a message.
    e.note.assign(note.empty() ? std::string_view("-") : note.substr(0, kMonitorBytesKept));
    Push(std::move(e));
}

void MonitorLog::Push(MonitorEntry e) {
    m_Bytes += e.bytes.size() + e.note.size();
    m_Entries.push_back(std::move(e));
    // m_Bytes must stay the sum over the entries kept, so an entry's share is taken off before it
    // is popped. The byte limit never removes the newest entry.
    while (m_Entries.size() > kMonitorEntriesKept ||
           (m_Bytes > kMonitorTotalBytesKept && m_Entries.size() > 1)) {
        m_Bytes -= m_Entries.front().bytes.size() + m_Entries.front().note.size();
        m_Entries.pop_front();
    }
}

std::string MonitorTimeText(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", seconds);
    return buf;
}

std::string MonitorTimeText(const MonitorEntry& e) {
    if (e.wallMs <= 0) return MonitorTimeText(e.seconds);
    const std::time_t t = std::time_t(e.wallMs / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec,
                  int(e.wallMs % 1000));
    return buf;
}

std::string MonitorCodeText(int code) { return code < 0 ? std::string() : std::to_string(code); }

std::string HexDump(const MonitorEntry& e) {
    std::string out;
    char buf[32];
    for (std::size_t line = 0; line < e.bytes.size(); line += 16) {
        if (line) out += '\n';
        std::snprintf(buf, sizeof buf, "%04zX ", line);
        out += buf;
        std::string ascii;
        for (std::size_t i = line; i < line + 16; ++i) {
            if (i < e.bytes.size()) {
                const uint8_t b = uint8_t(e.bytes[i]);
                std::snprintf(buf, sizeof buf, " %02X", unsigned(b));
                out += buf;
                ascii += b >= 0x20 && b < 0x7F ? char(b) : '.';
            } else {
                out += "   ";
            }
        }
        out += "  " + ascii;
    }
    if (e.length > e.bytes.size()) out += " ...";
    return out;
}

std::string MonitorText(const MonitorLog& log, bool withBytes) {
    std::string out;
    for (const MonitorEntry& e : log.Entries()) {
        if (e.IsNote()) {
            out += MonitorTimeText(e) + "\t" + e.note + "\n";
            continue;
        }
        out += MonitorTimeText(e) + "\t" + (e.outgoing ? "Out" : "In") + "\t" +
               MonitorCodeText(e.code) + "\t" + std::to_string(e.length) + "\n";
        if (withBytes) out += HexDump(e) + "\n";
    }
    return out;
}

}  // namespace morvelin
