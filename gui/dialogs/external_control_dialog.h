// "*remote* Dialog": the source, scale, base channel and MIDI controller of
// an N_EXTCONTROL module.
#pragma once

#include <QDialog>

#include "core/edit/external_control.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace morvelin {

class Module;

class ExternalControlDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExternalControlDialog(Module& module, QWidget* parent = nullptr);

    QListWidget* SourceList() const { return m_Sources; }
    QListWidget* ControllerList() const { return m_Controllers; }
    QLineEdit* ScaleEdit() const { return m_Scale; }
    QLineEdit* ChannelEdit() const { return m_Channel; }
    QGroupBox* ChannelGroup() const { return m_ChannelGroup; }
    QPushButton* AutoButton() const { return m_Auto; }

public slots:
    // Checks the scale and the channel, then writes the module's fields.
    void accept() override;

private:
    void applyVisibility();
    void autoScale();

    Module& m_Module;
    QListWidget* m_Sources;
    QLineEdit* m_Scale;
    QPushButton* m_Auto;
    QGroupBox* m_ChannelGroup;
    QLabel* m_BaseLabel;
    QLineEdit* m_Channel;
    QLabel* m_ControllerLabel;
    QListWidget* m_Controllers;
};

}  // namespace morvelin
