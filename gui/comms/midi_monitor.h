// "MIDI Monitor": every message sent to and received from the Vortan,
// with time, direction, code and length; the bytes of the selected
// message in hex; Save as writes the list as text.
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
