/*
 * Loads and stores the serial settings as text, supplies the choices for the settings dialog,
 * turns a baud text into a number and finds the serial ports below a device directory. The
 * settings stay strings here; only BaudRate converts one, and it answers bad text with a message
 * box and a fallback rate, not with an error value. Looking for ports opens none of them: it goes
 * by directory names alone.
 */
#include "core/link/serial_line.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/link/sysex_codec.h"
#include "core/settings/settings.h"
#include "core/ui/ui.h"

namespace morvelin {

// Each field's initial value is passed along with its key, so the defaults are written only in the
// struct.
SerialSettings SerialSettings::Read() {
    SerialSettings s;
    s.port = ReadTextSetting(kSerialSection, kSerialPortKey, s.port);
    s.baud = ReadTextSetting(kSerialSection, kSerialBaudKey, s.baud);
    s.dataBits = ReadTextSetting(kSerialSection, kSerialDataBitsKey, s.dataBits);
    s.stopBits = ReadTextSetting(kSerialSection, kSerialStopBitsKey, s.stopBits);
    s.parity = ReadTextSetting(kSerialSection, kSerialParityKey, s.parity);
    s.flowControl = ReadTextSetting(kSerialSection, kSerialFlowControlKey, s.flowControl);
    return s;
}

void SerialSettings::Write() const {
    WriteTextSetting(kSerialSection, kSerialPortKey, port);
    WriteTextSetting(kSerialSection, kSerialBaudKey, baud);
    WriteTextSetting(kSerialSection, kSerialDataBitsKey, dataBits);
    WriteTextSetting(kSerialSection, kSerialStopBitsKey, stopBits);
    WriteTextSetting(kSerialSection, kSerialParityKey, parity);
    WriteTextSetting(kSerialSection, kSerialFlowControlKey, flowControl);
}

// Built on the first call and kept until the program ends, so callers may hold the reference; the
// other lists work the same way.
const std::vector<std::string>& BaudTexts() {
    static const std::vector<std::string> v{"1200",  "2400",  "4800",  "9600",   "19200",
                                            "28800", "38400", "57600", "128000", "256000"};
    return v;
}
const std::vector<std::string>& DataBitsTexts() {
    static const std::vector<std::string> v{"5", "6", "7", "8"};
    return v;
}
const std::vector<std::string>& StopBitsTexts() {
    static const std::vector<std::string> v{"1", "1.5", "2"};
    return v;
}
const std::vector<std::string>& ParityTexts() {
    static const std::vector<std::string> v{"Even", "Mark", "None", "Odd"};
    return v;
}
const std::vector<std::string>& FlowControlTexts() {
    static const std::vector<std::string> v{"Xon/Xoff", "Hardware", "None"};
    return v;
}

int BaudRate(const std::string& text) {
    // These two rates lie above the 63000 limit below, so they are matched as exact text first.
    if (text == "128000") return 128000;
    if (text == "256000") return 256000;
    // strtol would also take signs and leading blanks, so only digits pass. At most eight of them,
    // up to 99999999, fit even a 32-bit long.
    bool digits =
        !text.empty() && text.size() < 9 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        long v = std::strtol(text.c_str(), nullptr, 10);
        if (v > 0 && v < 63000) return int(v);
    }
    messageBox(text, kInvalidBaudCaption, BoxIcon::Warning, BoxButtons::Ok);
    return kFallbackBaud;
}

std::vector<std::string> SystemSerialPorts(const std::string& devRoot) {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    // Natural order: the prefix, then the number as a number.
    auto numberAfter = [](const std::string& name, std::size_t at) {
        return std::strtol(name.c_str() + at, nullptr, 10);
    };
    for (const char* prefix : {"ttyS", "ttyUSB", "ttyACM"}) {
        std::vector<std::string> names;
        // With an error code a missing or unreadable directory throws nothing: the loop ends and
        // the names found so far are kept.
        std::error_code ec;
        for (fs::directory_iterator it(devRoot, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            const std::size_t n = std::char_traits<char>::length(prefix);
            // At least one digit must follow the prefix and nothing else may, so "ttyS" and
            // "ttySAC0" are left out. This also lets numberAfter read the whole rest as a number.
            if (name.size() > n && name.compare(0, n, prefix) == 0 &&
                std::all_of(name.begin() + long(n), name.end(),
                            [](char c) { return c >= '0' && c <= '9'; }))
                names.push_back(name);
        }
        const std::size_t n = std::char_traits<char>::length(prefix);
        std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
            return numberAfter(a, n) < numberAfter(b, n);
        });
        for (const std::string& name : names) out.push_back((fs::path(devRoot) / name).string());
    }
    std::vector<std::string> byId;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(devRoot) / "serial" / "by-id", ec), end;
         !ec && it != end; it.increment(ec))
        byId.push_back(it->path().string());
    // Directory order is unspecified, so these are sorted too, but as plain text.
    std::sort(byId.begin(), byId.end());
    out.insert(out.end(), byId.begin(), byId.end());
    return out;
}

}  // namespace morvelin
