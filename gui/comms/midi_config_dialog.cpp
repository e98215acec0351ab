#include "gui/comms/midi_config_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "core/ui/ui.h"
#include "gui/comms/midi_endpoints.h"

namespace morvelin {

MidiConfigDialog::MidiConfigDialog(QWidget* parent, int inputNumber, int outputNumber,
                                   const MidiPortList& ports)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("MIDI Configuration"));
    setObjectName(QStringLiteral("MidiConfigDialog"));
    m_Inputs = new QComboBox(this);
    m_Inputs->setObjectName(QStringLiteral("1006"));
    m_Outputs = new QComboBox(this);
    m_Outputs->setObjectName(QStringLiteral("1007"));
    const std::vector<std::string> ins = ports.Names(true), outs = ports.Names(false);
    for (const auto& n : ins) m_Inputs->addItem(QString::fromStdString(n));
    for (const auto& n : outs) m_Outputs->addItem(QString::fromStdString(n));
    m_Inputs->setCurrentIndex(inputNumber >= 0 && inputNumber < int(ins.size()) ? inputNumber : 0);
    m_Outputs->setCurrentIndex(outputNumber >= 0 && outputNumber < int(outs.size()) ? outputNumber
                                                                                    : 0);
    m_NoOutputs = outs.empty();
    auto* id = new QLineEdit(QString::number(ReadIntSetting(kDriversSection, kMidiIdKey, 1)), this);
    id->setObjectName(QStringLiteral("1000"));
    id->setReadOnly(true);
    auto* form = new QFormLayout(this);
    const std::string system = ports.SystemName();
    form->addRow(QStringLiteral("MIDI system"),
                 new QLabel(system.empty() ? QStringLiteral("none available")
                                           : QString::fromStdString(system)));
    form->addRow(QStringLiteral("MIDI &In"), m_Inputs);
    form->addRow(QStringLiteral("MIDI &Out"), m_Outputs);
    form->addRow(QStringLiteral("Midi ID"), id);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

int MidiConfigDialog::exec() {
    if (m_NoOutputs) {
        messageBox("No MIDI devices available", "MIDI Configuration", BoxIcon::Warning,
                   BoxButtons::Ok);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

int MidiConfigDialog::InputNumber() const { return m_Inputs->currentIndex(); }
int MidiConfigDialog::OutputNumber() const { return m_Outputs->currentIndex(); }

void MidiConfigDialog::accept() {
    if (m_Inputs->currentIndex() >= 0)
        WriteTextSetting(kDriversSection, kMidiInKey, m_Inputs->currentText().toStdString());
    WriteTextSetting(kDriversSection, kMidiOutKey, m_Outputs->currentText().toStdString());
    QDialog::accept();
}

}  // namespace morvelin
