// "MIDI Configuration": the MIDI input and output ports by name.
#pragma once

#include <QDialog>

class QComboBox;

namespace morvelin {

class MidiConfigDialog : public QDialog {
    Q_OBJECT
public:
    MidiConfigDialog(QWidget* parent, int inputNumber, int outputNumber);
    int InputNumber() const;
    int OutputNumber() const;
    int exec() override;
    void accept() override;

private:
    QComboBox* m_Inputs;
    QComboBox* m_Outputs;
    bool m_NoOutputs = false;
};

}  // namespace morvelin
