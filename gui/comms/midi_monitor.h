// "MIDI Monitor": every message sent to and received from the Vortan,
// with the time of day (milliseconds), direction, code and length, and
// what happened besides on lines of their own (errors, timeouts, cancels,
// dropped messages, control changes); the bytes of the selected message
// with offsets, hex and ASCII; Save as writes the list as text. Closing
// the window keeps the log, so a fault can be looked at afterwards.
#pragma once

#include <QWidget>

class QCheckBox;
class QPlainTextEdit;
class QTreeWidget;

namespace morvelin {

class MonitorLog;

class MidiMonitor : public QWidget {
    Q_OBJECT
public:
    MidiMonitor(QWidget* owner, MonitorLog& log);
    // The log has a new entry (or was cleared).
    void Refresh();
    QTreeWidget* List() const { return m_List; }
    QPlainTextEdit* Bytes() const { return m_Bytes; }
    bool SaveAs(const QString& path, bool withBytes);

private:
    void showBytes();

    MonitorLog& m_Log;
    QTreeWidget* m_List;
    QPlainTextEdit* m_Bytes;
};

}  // namespace morvelin
