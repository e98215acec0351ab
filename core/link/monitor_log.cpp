#include "core/link/monitor_log.h"

#include <cstdio>

#include "core/link/sysex_codec.h"

namespace morvelin {

void MonitorLog::Add(double seconds, bool outgoing, std::string_view message) {
    MonitorEntry e;
    e.seconds = seconds;
    e.outgoing = outgoing;
    e.length = message.size();
    e.code = message.size() >= kHeadSize && uint8_t(message[0]) == kSysexStart &&
                     ReceivedCode(message) != kForeignMessageCode
                 ? uint8_t(message[4])
                 : -1;
    e.bytes.assign(message.substr(0, kMonitorBytesKept));
    m_Entries.push_back(std::move(e));
    while (m_Entries.size() > kMonitorEntriesKept) m_Entries.pop_front();
}

void MonitorLog::AddNote(double seconds, bool outgoing, std::string note) {
    MonitorEntry e;
    e.seconds = seconds;
    e.outgoing = outgoing;
    e.note = std::move(note);
    m_Entries.push_back(std::move(e));
    while (m_Entries.size() > kMonitorEntriesKept) m_Entries.pop_front();
}

std::string MonitorTimeText(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", seconds);
    return buf;
}

std::string MonitorCodeText(int code) { return code < 0 ? std::string() : std::to_string(code); }

std::string HexDump(const MonitorEntry& e) {
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < e.bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02X", unsigned(uint8_t(e.bytes[i])));
        if (i) out += (i % 16 == 0) ? '\n' : ' ';
        out += buf;
    }
    if (e.length > e.bytes.size()) out += " ...";
    return out;
}

std::string MonitorText(const MonitorLog& log, bool withBytes) {
    std::string out;
    for (const MonitorEntry& e : log.Entries()) {
        if (!e.note.empty()) {
            out += MonitorTimeText(e.seconds) + "\t" + (e.outgoing ? "Out" : "In") + "\t" + e.note +
                   "\n";
            continue;
        }
        out += MonitorTimeText(e.seconds) + "\t" + (e.outgoing ? "Out" : "In") + "\t" +
               MonitorCodeText(e.code) + "\t" + std::to_string(e.length) + "\n";
        if (withBytes) out += HexDump(e) + "\n";
    }
    return out;
}

}  // namespace morvelin
