#include "core/endpoints/serial_port.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace morvelin {

namespace {
// The most we let wait in the kernel's transmit queue: the progress shown
// is then never more than a fraction of a second ahead of the wire.
constexpr int kKernelQueueBytes = 256;
constexpr int kWritePollMs = 5;

speed_t SpeedOf(int baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B38400;  // a rate termios has no name for: the line's own rate
    }
}

std::string InUseText(const std::string& path) {
    const long pid = LockHolder(path);
    return pid > 0 ? path + " is in use by process " + std::to_string(pid)
                   : path + " is in use by another program";
}
}  // namespace

long LockHolder(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    // /proc/locks: "1: FLOCK  ADVISORY  WRITE 1234 00:05:87 0 EOF"; the
    // device is major:minor of the file system and the inode.
    std::ifstream locks("/proc/locks");
    std::string line;
    char want[64];
    std::snprintf(want, sizeof want, ":%lu", static_cast<unsigned long>(st.st_ino));
    while (std::getline(locks, line)) {
        std::istringstream in(line);
        std::string n, kind, mode, access, pid, id;
        in >> n >> kind;
        if (kind == "->") in >> kind;  // a waiting lock
        in >> mode >> access >> pid >> id;
        const std::size_t colon = id.rfind(':');
        if (colon == std::string::npos || id.substr(colon) != want) continue;
        unsigned major = 0, minor = 0;
        if (std::sscanf(id.c_str(), "%x:%x", &major, &minor) != 2) continue;
        if (makedev(major, minor) != st.st_dev) continue;
        return std::strtol(pid.c_str(), nullptr, 10);
    }
    return 0;
}

SerialPort::SerialPort(SerialSettings settings) : m_Settings(std::move(settings)) {}

SerialPort::~SerialPort() { Close(); }

int SerialPort::Open() {
    Close();
    m_Error.clear();
    const std::string& path = m_Settings.port;
    m_Fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_Fd < 0) {
        m_Error = errno == EBUSY
                      ? InUseText(path)
                      : "Cannot open the serial port " + path + ": " + std::strerror(errno);
        return kSerialOpenFailed;
    }
    if (::flock(m_Fd, LOCK_EX | LOCK_NB) != 0) {
        m_Error = errno == EWOULDBLOCK ? InUseText(path)
                                       : "Cannot lock " + path + ": " + std::strerror(errno);
        ::close(m_Fd);
        m_Fd = -1;
        return kSerialOpenFailed;
    }
    if (!Apply()) {
        ::close(m_Fd);
        m_Fd = -1;
        return kSerialOpenFailed;
    }
    // Other users' opens fail while we hold it (root's still open, and
    // then meet the lock).
    ::ioctl(m_Fd, TIOCEXCL);
    // What waited on the line before is nobody's answer.
    ::tcflush(m_Fd, TCIFLUSH);
    uint8_t buf[4096];
    while (::read(m_Fd, buf, sizeof buf) > 0) {}
    m_Open = true;
    Wake();
    return kCommOk;
}

bool SerialPort::Apply() {
    termios tio{};
    if (::tcgetattr(m_Fd, &tio) != 0) {
        m_Error = m_Settings.port + " is not a serial port: " + std::strerror(errno);
        return false;
    }
    ::cfmakeraw(&tio);
    const int baud = BaudRate(m_Settings.baud);
    m_Rate = baud / 10;
    const speed_t speed = SpeedOf(baud);
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    tio.c_cflag &= ~tcflag_t(CSIZE);
    const int bits = std::atoi(m_Settings.dataBits.c_str());
    tio.c_cflag |= bits == 5 ? CS5 : bits == 6 ? CS6 : bits == 7 ? CS7 : CS8;
    tio.c_cflag &= ~tcflag_t(PARENB | PARODD | CMSPAR);
    switch (m_Settings.parity.empty() ? 'N' : m_Settings.parity[0]) {
    case 'E': tio.c_cflag |= PARENB; break;
    case 'O': tio.c_cflag |= PARENB | PARODD; break;
    case 'M': tio.c_cflag |= PARENB | PARODD | CMSPAR; break;
    default: break;
    }
    // 1.5 stop bits exist only for 5 data bits; termios has two.
    if (m_Settings.stopBits == "1")
        tio.c_cflag &= ~tcflag_t(CSTOPB);
    else
        tio.c_cflag |= CSTOPB;
    // The flow-control setting is kept and shown; the line runs without.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~tcflag_t(CRTSCTS);
    if (::tcsetattr(m_Fd, TCSANOW, &tio) != 0) {
        m_Error = std::string(kCannotConfigurePortText) + " " + m_Settings.port + ": " +
                  std::strerror(errno);
        return false;
    }
    return true;
}

void SerialPort::SetSettings(SerialSettings settings) {
    const bool samePort = settings.port == m_Settings.port;
    m_Settings = std::move(settings);
    if (m_Fd < 0) return;
    if (samePort) {
        (void)Apply();
    } else {
        Close();
    }
}

int SerialPort::Close() {
    if (m_Fd >= 0) ::close(m_Fd);  // the lock goes with it
    m_Fd = -1;
    m_Out.clear();
    std::deque<std::pair<uint64_t, std::size_t>> pending;
    pending.swap(m_PieceEnds);
    m_Written = 0;
    m_Open = false;
    // Pieces that had not gone are reported failed, so the link does not
    // wait for them.
    for (const auto& p : pending) ReportDone(p.second, kCommError);
    Wake();
    return kCommOk;
}

std::string SerialPort::GetErrorText(int code) const {
    return m_Error.empty() ? MidiErrorText(code) : m_Error;
}

int SerialPort::SendLong(const uint8_t* data, std::size_t count) {
    if (m_Fd < 0) return kCommNotOpen;
    m_Out.append(reinterpret_cast<const char*>(data), count);
    m_PieceEnds.emplace_back(m_Written + m_Out.size(), count);
    Write();
    Wake();
    return kCommOk;
}

int SerialPort::SendShort(uint32_t packed) {
    if (m_Fd < 0) return kCommNotOpen;
    for (int i = 0; i < 4; ++i) m_Out += char(uint8_t(packed >> (8 * i)));
    Write();
    Wake();
    return kCommOk;
}

int SerialPort::ServiceDelayMs() const {
    return m_Fd >= 0 && (!m_Out.empty() || !m_PieceEnds.empty()) ? kWritePollMs : -1;
}

void SerialPort::Service() {
    if (m_Fd < 0) return;
    Read();
    if (m_Fd >= 0) Write();
}

void SerialPort::Fail(bool receiving, const std::string& reason) {
    m_Error = "The serial line " + m_Settings.port + " failed: " + reason;
    const std::string text = m_Error;
    Close();
    ReportFailure(receiving, text);
}

void SerialPort::Read() {
    uint8_t buf[4096];
    while (m_Fd >= 0) {
        const ssize_t n = ::read(m_Fd, buf, sizeof buf);
        if (n > 0) {
            m_Received += std::size_t(n);
            DeliverBlock(buf, std::size_t(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        // A pseudo-terminal whose far end closed reads EIO; a port whose
        // device went away reads end of file.
        Fail(true, n == 0 ? std::string("the device went away") : std::strerror(errno));
        return;
    }
}

void SerialPort::Write() {
    int queued = 0;
    if (::ioctl(m_Fd, TIOCOUTQ, &queued) != 0) queued = 0;
    while (!m_Out.empty() && queued < kKernelQueueBytes) {
        const std::size_t room = std::size_t(kKernelQueueBytes - queued);
        const ssize_t n = ::write(m_Fd, m_Out.data(), std::min(room, m_Out.size()));
        if (n > 0) {
            m_Out.erase(0, std::size_t(n));
            m_Written += uint64_t(n);
            queued += int(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
        Fail(false, n == 0 ? std::string("nothing could be written") : std::strerror(errno));
        return;
    }
    if (::ioctl(m_Fd, TIOCOUTQ, &queued) != 0) queued = 0;
    const uint64_t gone = m_Written - std::min<uint64_t>(m_Written, uint64_t(queued));
    while (!m_PieceEnds.empty() && m_PieceEnds.front().first <= gone) {
        const std::size_t size = m_PieceEnds.front().second;
        m_PieceEnds.pop_front();
        ReportDone(size);
    }
}

}  // namespace morvelin
