// The serial line: a QSerialPort that writes without blocking (a piece
// is reported gone when the port has written its last byte) and reads on
// a 100 ms timer, cutting the bytes into blocks at each F7. The port is
// closed on its first error, so a line whose far end went away does not
// report errors in a tight loop.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QTimer>
#include <QWidget>
#include <deque>

#include "core/link/comm_device.h"
#include "core/link/serial_line.h"

namespace morvelin {

class SerialOutput : public QObject, public OutputDevice {
    Q_OBJECT
public:
    explicit SerialOutput(QWidget* owner);
    ~SerialOutput() override;

    std::string TypeName() const override { return "Serial"; }
    int Open() override;
    int Close() override;
    int SendLong(const uint8_t* data, std::size_t count) override;
    int SendShort(uint32_t packed) override;
    bool Configure(InputDevice* input) override;
    // The settings dialog's parent.
    QWidget* Owner() const { return m_Owner; }

private:
    // The port with the [Serial] settings; false when it cannot be opened.
    bool Start();
    void Stop();
    void readTick();
    void onBytesWritten(qint64 n);
    void onError(QSerialPort::SerialPortError e);

    QPointer<QWidget> m_Owner;
    QSerialPort m_Port;
    QTimer m_ReadTimer;
    SerialFramer m_Framer;
    std::deque<std::size_t> m_Pieces;  // sizes of the pieces not yet written
    qint64 m_Written = 0;              // bytes of the front piece written so far
};

// Its input endpoint: all reading is done by the output, so opening it
// only marks it open.
class SerialInput : public InputDevice {};

}  // namespace morvelin
