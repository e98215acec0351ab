/*
 * Runs a serial line without a thread of its own: the descriptor is non-blocking, and reading
 * happens in Poll, called from outside or by SendLong while the output queue is full. Bytes read
 * go to m_Framer, whose blocks go on to DeliverBlock. The line can close in the middle of a
 * transfer, so the loops in SendLong and Poll test m_Fd on each round.
 */
#include "cli/posix_serial.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/ui/ui.h"

namespace morvelin::cli {

namespace {
speed_t SpeedOf(int baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    default: return B38400;  // a rate termios has no name for: the line's own rate
    }
}
}  // namespace

PosixSerial::PosixSerial(SerialSettings settings)
    : m_Settings(std::move(settings)),
      m_Framer([this](const uint8_t* d, std::size_t n) { DeliverBlock(d, n); }) {}

PosixSerial::~PosixSerial() { Close(); }

int PosixSerial::Open() {
    Close();
    // O_NOCTTY keeps the line from becoming the controlling terminal; O_NONBLOCK gives the EAGAIN
    // that SendLong and Poll rely on.
    m_Fd = ::open(m_Settings.port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_Fd < 0) {
        m_Error = m_Settings.port + ": " + std::strerror(errno);
        messageBox(kUnableToOpenPortText);
        return kSerialOpenFailed;
    }
    termios tio{};
    // A path that is not a terminal fails tcgetattr and is used as it is.
    if (tcgetattr(m_Fd, &tio) == 0) {
        cfmakeraw(&tio);
        speed_t speed = SpeedOf(BaudRate(m_Settings.baud));
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
        if (tcsetattr(m_Fd, TCSANOW, &tio) != 0) messageBox(kCannotConfigurePortText);
    }
    m_Open = true;
    return kCommOk;
}

int PosixSerial::Close() {
    if (m_Fd >= 0) ::close(m_Fd);
    m_Fd = -1;
    m_Framer.Clear();
    m_Open = false;
    return kCommOk;
}

int PosixSerial::SendLong(const uint8_t* data, std::size_t count) {
    std::size_t done = 0;
    while (m_Fd >= 0 && done < count) {
        ssize_t n = ::write(m_Fd, data + done, count - done);
        if (n > 0) {
            done += std::size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The 100 ms limit lets input be read even while there is no room to write.
            pollfd p{m_Fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
            // Read while waiting, so a device that answers early is not
            // blocked by our own queue.
            Poll(0);
        } else {
            m_Error = std::strerror(errno);
            break;
        }
    }
    if (done < count) return kCommError;
    ReportDone(count);
    return kCommOk;
}

int PosixSerial::SendShort(uint32_t packed) {
    uint8_t b[4];
    // Low byte first: 0x00403C90 goes out as 90 3C 40 00, four bytes whatever the value.
    for (int i = 0; i < 4; ++i) b[i] = uint8_t(packed >> (8 * i));
    if (m_Fd < 0 || ::write(m_Fd, b, 4) != 4) return kCommError;
    return kCommOk;
}

bool PosixSerial::Poll(int timeoutMs) {
    if (m_Fd < 0) return false;
    pollfd p{m_Fd, POLLIN, 0};
    // A timeout or an interrupted wait does not mean the line has failed.
    if (::poll(&p, 1, timeoutMs) <= 0) return true;
    uint8_t buf[4096];
    while (m_Fd >= 0) {
        ssize_t n = ::read(m_Fd, buf, sizeof buf);
        if (n > 0) {
            m_Received += std::size_t(n);
            m_Framer.Feed(buf, std::size_t(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        // The text is taken before Close, which may change errno but leaves m_Error alone.
        m_Error = n == 0 ? std::string("the line was closed") : std::strerror(errno);
        Close();
        return false;
    }
    return false;
}

}  // namespace morvelin::cli
