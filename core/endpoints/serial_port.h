// The serial line: a POSIX terminal device (a real port or a
// pseudo-terminal) in raw mode, for the editor and the command-line tool.
//
// One program per port: opening takes an exclusive lock on the device
// (flock, and TIOCEXCL so that other users' opens fail), and a port that
// another program holds is refused at once with "PATH is in use by
// process N". Input that was waiting when the port opened is discarded,
// so an old answer is never read by a new request.
//
// Writes never block: SendLong queues the piece and Service writes what
// the line takes. A piece is reported done when its bytes have left the
// kernel's transmit queue (TIOCOUTQ), so progress follows the wire.
// Received bytes are handed over as they are read.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>

#include "core/link/comm_device.h"
#include "core/link/serial_line.h"

namespace morvelin {

class SerialPort : public OutputDevice {
public:
    explicit SerialPort(SerialSettings settings);
    ~SerialPort() override;
    std::string TypeName() const override { return "Serial"; }
    int Open() override;
    int Close() override;
    int SendLong(const uint8_t* data, std::size_t count) override;
    int SendShort(uint32_t packed) override;
    std::string GetErrorText(int code) const override;
    int WireBytesPerSecond() const override { return m_Rate; }
    int WaitFd() const override { return m_Fd; }
    int ServiceDelayMs() const override;
    void Service() override;

    // New settings; an open port takes them at once.
    void SetSettings(SerialSettings settings);
    const SerialSettings& Settings() const { return m_Settings; }
    const std::string& LastError() const { return m_Error; }
    std::size_t BytesReceived() const { return m_Received; }

private:
    bool Apply();
    void Fail(bool receiving, const std::string& reason);
    void Read();
    void Write();

    SerialSettings m_Settings;
    int m_Fd = -1;
    std::string m_Error;
    std::string m_Out;       // bytes not yet written
    uint64_t m_Written = 0;  // bytes written since opening
    // Each piece not yet reported done: where it ends (counted as m_Written)
    // and its size.
    std::deque<std::pair<uint64_t, std::size_t>> m_PieceEnds;
    std::size_t m_Received = 0;
    int m_Rate = 0;  // bytes a second at the baud rate (10 bits a byte)
};

// The input endpoint of the serial line: the output reads, so opening it
// only marks it open.
class SerialPortInput : public InputDevice {};

// The process that holds the lock on `path`, or 0 when none is known.
long LockHolder(const std::string& path);

}  // namespace morvelin
