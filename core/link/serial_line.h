// The rules of the serial line that need no port: its settings ([Serial],
// six keys), the baud text, and cutting the received byte stream into
// blocks that end with F7.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace morvelin {

inline constexpr const char* kSerialSection = "Serial";
inline constexpr const char* kInvalidBaudCaption = "Invalid Baud Rate";
inline constexpr const char* kUnableToOpenPortText = "CPort::Start(): Unable to open port.";
inline constexpr const char* kCannotConfigurePortText = "Cannot configure port.";
inline constexpr std::size_t kSerialBufferSize = 8192;
inline constexpr int kSerialReadIntervalMs = 100;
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

// Cuts received bytes into blocks: a block ends at each F7, or after 8192
// bytes without one. Bytes after an F7 wait for the next; every F7 among
// them is found at once, so a complete message never waits for bytes that
// may not come.
class SerialFramer {
public:
    using Sink = std::function<void(const uint8_t* data, std::size_t count)>;
    explicit SerialFramer(Sink sink) : m_Sink(std::move(sink)) {}
    void Feed(const uint8_t* data, std::size_t count);
    std::size_t Held() const { return m_Buffer.size(); }
    void Clear() { m_Buffer.clear(); }

private:
    Sink m_Sink;
    std::vector<uint8_t> m_Buffer;
};

}  // namespace morvelin
