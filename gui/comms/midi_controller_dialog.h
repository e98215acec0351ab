// "Midi Controller": a small window that stands in for a hardware MIDI
// controller. The user picks a channel and a controller and sends the
// two values as control changes. A window still open when the program
// ends records itself ([Midi] Controllers) and comes back at the next
// start; one closed by the user does not.
#pragma once

#include <QWidget>

#include "core/device/midi_controller.h"

class QListWidget;
class QSpinBox;

namespace morvelin {

class SysexLink;

class MidiControllerDialog : public QWidget {
    Q_OBJECT
public:
    MidiControllerDialog(QWidget* owner, SysexLink& link, const ControllerRecord& record);
    ~MidiControllerDialog() override;

    // Sends value A (first) or B.
    void SendValue(bool first);
    void Reset();
    QListWidget* Channels() const { return m_Channels; }
    QListWidget* Controllers() const { return m_Controllers; }
    QSpinBox* ValueA() const { return m_A; }
    QSpinBox* ValueB() const { return m_B; }
    ControllerRecord Record() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    SysexLink& m_Link;
    QListWidget* m_Channels;
    QListWidget* m_Controllers;
    QSpinBox* m_A;
    QSpinBox* m_B;
    bool m_Remember = true;
};

// The windows recorded at the last exit, made again; the record is then
// emptied, so only those open at the next exit are stored.
void RestoreControllerWindows(QWidget* owner, SysexLink& link);

}  // namespace morvelin
