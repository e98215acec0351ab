// A serial line for the command-line tool: a POSIX terminal device (a
// real port or a pseudo-terminal) in raw mode. Writes go out at once
// (waiting for the line while the kernel's queue is full); received bytes
// are read by Poll, cut into blocks at each F7 and handed to the link.
#pragma once

#include <string>

#include "core/link/comm_device.h"
#include "core/link/serial_line.h"

namespace morvelin::cli {

class PosixSerial : public OutputDevice {
public:
    explicit PosixSerial(SerialSettings settings);
    ~PosixSerial() override;
    std::string TypeName() const override { return "Serial"; }
    int Open() override;
    int Close() override;
    int SendLong(const uint8_t* data, std::size_t count) override;
    int SendShort(uint32_t packed) override;
    // Reads what has arrived, waiting up to `timeoutMs`; false when the
    // line failed (and is closed).
    bool Poll(int timeoutMs);
    const std::string& LastError() const { return m_Error; }
    // Bytes received since opening.
    std::size_t BytesReceived() const { return m_Received; }

private:
    SerialSettings m_Settings;
    int m_Fd = -1;
    SerialFramer m_Framer;
    std::string m_Error;
    std::size_t m_Received = 0;
};

// The input endpoint of the serial line: all reading is done by the
// output, so opening it only marks it open.
class PosixSerialInput : public InputDevice {};

}  // namespace morvelin::cli
