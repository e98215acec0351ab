// "MIDI Configuration": the MIDI input and output ports by name.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;

namespace morvelin {

class MidiPortList;

class MidiConfigDialog : public QDialog {
    Q_OBJECT
public:
    // The lists are filled from `ports`; the entries of the numbers given
    // are selected (the first when a number is out of range). With
    // `chooseSystem` the MIDI system can be chosen too (JACK where ALSA
    // exists); the lists then follow the system chosen.
    MidiConfigDialog(QWidget* parent, int inputNumber, int outputNumber, const MidiPortList& ports,
                     bool chooseSystem = false);
    int InputNumber() const;
    int OutputNumber() const;
    QComboBox* Inputs() const { return m_Inputs; }
    QComboBox* Outputs() const { return m_Outputs; }
    QComboBox* Systems() const { return m_Systems; }
    // Without an output port there is nothing to choose: the box "No MIDI
    // devices available" instead of the dialog, and Rejected (unless the
    // system can be chosen: OK then says so and keeps the dialog).
    int exec() override;
    // OK: the names chosen go to [Drivers] MIDI In and MIDI Out (and the
    // system to MIDI System).
    void accept() override;

    // Test: sends a request over the ports chosen (not yet stored) and
    // says what came back or why nothing could. The device link sets the
    // way while it exists; without one the dialog has no Test button.
    using Tester = std::function<QString(int inputNumber, int outputNumber)>;
    static void SetTester(Tester tester);
    QLabel* TestResult() const { return m_Result; }
    void Test();

private:
    void fill(const MidiPortList& ports, int inputNumber, int outputNumber);
    QComboBox* m_Systems = nullptr;
    QString m_System;  // the system the dialog opened with (the link's)
    static Tester& TheTester();
    QLabel* m_Result = nullptr;
    QComboBox* m_Inputs;
    QComboBox* m_Outputs;
    bool m_NoOutputs = false;
};

}  // namespace morvelin
