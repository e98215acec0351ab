/*
 * Runs both directions of a serial connection on one port. Sent pieces are handed to the port at
 * once, and their sizes wait in a queue until bytesWritten has covered them; received bytes are
 * polled by a timer and pass through the framer to DeliverBlock. Start and Stop do the work behind
 * Open, Close, Configure and error handling, and Stop settles whatever is still queued.
 */
#include "gui/comms/serial_output.h"

#include <QWidget>

#include "core/ui/ui.h"
#include "gui/comms/serial_dialog.h"

namespace morvelin {

SerialOutput::SerialOutput(QWidget* owner)
    : m_Owner(owner), m_Framer([this](const uint8_t* d, std::size_t n) { DeliverBlock(d, n); }) {
    m_ReadTimer.setInterval(kSerialReadIntervalMs);
    connect(&m_ReadTimer, &QTimer::timeout, this, &SerialOutput::readTick);
    connect(&m_Port, &QSerialPort::bytesWritten, this, &SerialOutput::onBytesWritten);
    connect(&m_Port, &QSerialPort::errorOccurred, this, &SerialOutput::onError);
}

SerialOutput::~SerialOutput() { Stop(); }

// Stops first, so it also serves to restart a running line with changed settings; pieces still
// waiting then are reported as failed.
bool SerialOutput::Start() {
    Stop();
    const SerialSettings s = SerialSettings::Read();
    m_Port.setPortName(QString::fromStdString(s.port));
    if (!m_Port.open(QIODevice::ReadWrite)) {
        messageBox(kUnableToOpenPortText);
        return false;
    }
    // Each setter stands before `&& ok` from here on, so it is called even when an earlier one has
    // failed.
    bool ok = m_Port.setBaudRate(BaudRate(s.baud));
    // Text that is not a number gives 0, which falls outside 5 to 8 and selects eight bits.
    const int bits = std::atoi(s.dataBits.c_str());
    ok = m_Port.setDataBits(bits >= 5 && bits <= 8 ? QSerialPort::DataBits(bits)
                                                   : QSerialPort::Data8) &&
         ok;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    switch (s.parity.empty() ? 'N' : s.parity[0]) {
    case 'E': parity = QSerialPort::EvenParity; break;
    case 'O': parity = QSerialPort::OddParity; break;
    case 'M': parity = QSerialPort::MarkParity; break;
    default: break;
    }
    ok = m_Port.setParity(parity) && ok;
    QSerialPort::StopBits stop = s.stopBits == "2"     ? QSerialPort::TwoStop
                                 : s.stopBits == "1.5" ? QSerialPort::OneAndHalfStop
                                                       : QSerialPort::OneStop;
    ok = m_Port.setStopBits(stop) && ok;
    // The flow-control setting is kept and shown; the line runs without.
    ok = m_Port.setFlowControl(QSerialPort::NoFlowControl) && ok;
    // A refused setting that leaves the port open is reported, but the line still starts.
    if (!ok && m_Port.isOpen()) messageBox(kCannotConfigurePortText);
    if (!m_Port.isOpen()) return false;  // a setting failed and the error closed it
    m_ReadTimer.start();
    return true;
}

// Works on a closed port too, so Start and the destructor call it without asking. The queue is
// emptied before the reports, so a handler sees no leftover pieces.
void SerialOutput::Stop() {
    m_ReadTimer.stop();
    if (m_Port.isOpen()) m_Port.close();
    m_Framer.Clear();
    // Pieces that had not gone out are reported failed, so the link does
    // not wait for them.
    std::deque<std::size_t> pending;
    pending.swap(m_Pieces);
    m_Written = 0;
    for (std::size_t n : pending) ReportDone(n, kCommError);
}

int SerialOutput::Open() {
    if (!Start()) return kSerialOpenFailed;
    m_Open = true;
    return kCommOk;
}

int SerialOutput::Close() {
    m_Open = false;
    Stop();
    return kCommOk;
}

int SerialOutput::SendLong(const uint8_t* data, std::size_t count) {
    if (!m_Port.isOpen()) return kCommNotOpen;
    // No bytesWritten signal would ever follow for zero bytes, so the piece is reported done right
    // away.
    if (count == 0) {
        ReportDone(0);
        return kCommOk;
    }
    // QSerialPort keeps what the line cannot take yet and writes it as the
    // line allows; bytesWritten tells how far it got.
    if (m_Port.write(reinterpret_cast<const char*>(data), qint64(count)) != qint64(count))
        return kCommError;
    m_Pieces.push_back(count);
    return kCommOk;
}

int SerialOutput::SendShort(uint32_t packed) {
    if (!m_Port.isOpen()) return kCommNotOpen;
    char b[4];
    // Lowest byte first, and all four go out: 0x6407B0 is sent as B0 07 64 00.
    for (int i = 0; i < 4; ++i) b[i] = char(uint8_t(packed >> (8 * i)));
    return m_Port.write(b, 4) == 4 ? kCommOk : kCommError;
}

// Write notices need not match piece borders. With pieces of 100 and 50 queued, a notice of 120
// reports the first and carries 20 over; a further 30 completes the second.
void SerialOutput::onBytesWritten(qint64 n) {
    m_Written += n;
    while (!m_Pieces.empty() && m_Written >= qint64(m_Pieces.front())) {
        const std::size_t piece = m_Pieces.front();
        m_Written -= qint64(piece);
        m_Pieces.pop_front();
        ReportDone(piece);
    }
}

void SerialOutput::readTick() {
    if (!m_Port.isOpen()) return;
    const QByteArray bytes = m_Port.readAll();
    if (!bytes.isEmpty())
        m_Framer.Feed(reinterpret_cast<const uint8_t*>(bytes.constData()),
                      std::size_t(bytes.size()));
}

void SerialOutput::onError(QSerialPort::SerialPortError e) {
    if (e == QSerialPort::NoError || e == QSerialPort::TimeoutError || !m_Port.isOpen()) return;
    if (e == QSerialPort::OpenError || e == QSerialPort::DeviceNotFoundError ||
        e == QSerialPort::PermissionError)
        return;  // Start reports these
    // The text is fetched before Stop, because closing the port clears its error string.
    const std::string text = "The serial line failed: " + m_Port.errorString().toStdString();
    // Closed at the first error; the box is shown after this signal has
    // returned, not from inside the port's own handler.
    m_Open = false;
    Stop();
    QTimer::singleShot(0, this, [text] { messageBox(text, kMidiOutErrorCaption); });
}

bool SerialOutput::Configure(InputDevice*) {
    SerialDialog dlg(m_Owner);
    if (dlg.exec() != QDialog::Accepted) return false;
    if (m_Open) {
        // A running line is reopened to take up the new settings; if that fails the device counts
        // as closed, yet the result is still true because the settings were accepted.
        if (!Start()) m_Open = false;
    }
    return true;
}

}  // namespace morvelin
