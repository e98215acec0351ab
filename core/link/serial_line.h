// The rules of the serial line that need no port: its settings ([Serial],
// six keys) and the baud text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/settings/setting_names.h"

namespace morvelin {

inline constexpr const char* kInvalidBaudCaption = "Invalid Baud Rate";
inline constexpr const char* kUnableToOpenPortText = "CPort::Start(): Unable to open port.";
inline constexpr const char* kCannotConfigurePortText = "Cannot configure port.";
inline constexpr int kFallbackBaud = 9600;

struct SerialSettings {
    std::string port = "/dev/ttyS0";
    std::string baud = "38400";
    std::string dataBits = "8";
    std::string stopBits = "1";
    std::string parity = "None";
    std::string flowControl = "None";

    static SerialSettings Read();
    void Write() const;
};

// The serial ports of the system under `devRoot` ("/dev"): ttyS*,
// ttyUSB*, ttyACM* and the stable names in serial/by-id, each group in
// natural order (ttyS2 before ttyS10). A pseudo-terminal is not listed;
// the dialog takes it typed.
std::vector<std::string> SystemSerialPorts(const std::string& devRoot = "/dev");

// The entries of the settings dialog's lists.
const std::vector<std::string>& BaudTexts();
const std::vector<std::string>& DataBitsTexts();
const std::vector<std::string>& StopBitsTexts();
const std::vector<std::string>& ParityTexts();
const std::vector<std::string>& FlowControlTexts();

// The rate of a baud text: below 63000 as written, "128000" and "256000";
// any other text shows the box with the text and "Invalid Baud Rate" and
// gives 9600.
int BaudRate(const std::string& text);

}  // namespace morvelin
