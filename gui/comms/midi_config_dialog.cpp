#include "gui/comms/midi_config_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/settings/settings.h"
#include "core/ui/ui.h"
#include "gui/app/ui_texts.h"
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
    auto* id = new QLineEdit(QString::number(ReadIntSetting("Drivers", "MIDI ID", 1)), this);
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
    if (TheTester()) {
        QPushButton* test = buttons->addButton(Tr("&Test"), QDialogButtonBox::ActionRole);
        test->setObjectName(QStringLiteral("Test"));
        connect(test, &QPushButton::clicked, this, &MidiConfigDialog::Test);
        m_Result = new QLabel(this);
        m_Result->setObjectName(QStringLiteral("TestResult"));
        m_Result->setWordWrap(true);
        form->addRow(m_Result);
    }
    form->addRow(buttons);
}

MidiConfigDialog::Tester& MidiConfigDialog::TheTester() {
    static Tester tester;
    return tester;
}

void MidiConfigDialog::SetTester(Tester tester) { TheTester() = std::move(tester); }

void MidiConfigDialog::Test() {
    if (!TheTester() || !m_Result) return;
    m_Result->setText(Tr("Testing..."));
    m_Result->setText(TheTester()(InputNumber(), OutputNumber()));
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
        WriteTextSetting("Drivers", "MIDI In", m_Inputs->currentText().toStdString());
    WriteTextSetting("Drivers", "MIDI Out", m_Outputs->currentText().toStdString());
    QDialog::accept();
}

}  // namespace morvelin
