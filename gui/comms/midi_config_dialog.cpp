/*
 * Lets the user pick MIDI input and output ports, and optionally the MIDI system they belong to,
 * and stores the choice by name. The constructor fills both lists from the ports it is given, and
 * a change of system fills them again. Row numbers serve the callers and the test, while the
 * settings keep the text of the rows. Nothing is written until accept has found an output port, so
 * Cancel leaves the settings as they were. The test function is shared by all dialogs and has to
 * be set before one is constructed for its Test button to appear.
 */
#include "gui/comms/midi_config_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/endpoints/midi_system.h"
#include "core/link/link_settings.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "core/ui/ui.h"
#include "gui/app/ui_texts.h"

namespace morvelin {

MidiConfigDialog::MidiConfigDialog(QWidget* parent, int inputNumber, int outputNumber,
                                   const MidiPortList& ports, bool chooseSystem)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("MIDI Configuration"));
    setObjectName(QStringLiteral("MidiConfigDialog"));
    m_Inputs = new QComboBox(this);
    m_Inputs->setObjectName(QStringLiteral("1006"));
    m_Outputs = new QComboBox(this);
    m_Outputs->setObjectName(QStringLiteral("1007"));
    fill(ports, inputNumber, outputNumber);
    auto* id = new QLineEdit(QString::number(LinkSettings::Read().address), this);
    id->setObjectName(QStringLiteral("1000"));
    id->setReadOnly(true);
    auto* form = new QFormLayout(this);
    const std::string system = ports.SystemName();
    m_System = QString::fromStdString(system);
    if (chooseSystem) {
        // JACK is always offered; ALSA where its sequencer opens.
        m_Systems = new QComboBox(this);
        m_Systems->setObjectName(QStringLiteral("MidiSystem"));
        if (ChooseMidiApi(std::string()) == MidiApi::Alsa)
            m_Systems->addItem(QStringLiteral("ALSA"));
        m_Systems->addItem(QStringLiteral("JACK"));
        // A system that is not in the list gives -1 from findText and falls back to row 0. With
        // both entries present JACK is row 1; alone it is row 0.
        m_Systems->setCurrentIndex(
            std::max(0, m_Systems->findText(QString::fromStdString(system))));
        // Connected after the initial selection, so opening the dialog does not refill the lists
        // and lose the rows chosen above. The lists are cleared first because fill only appends.
        connect(m_Systems, &QComboBox::currentTextChanged, this, [this](const QString& name) {
            m_Inputs->clear();
            m_Outputs->clear();
            fill(SystemMidiPorts(name.toStdString()), 0, 0);
        });
        form->addRow(QStringLiteral("MIDI &system"), m_Systems);
    } else {
        form->addRow(QStringLiteral("MIDI system"),
                     new QLabel(system.empty() ? QStringLiteral("none available")
                                               : QString::fromStdString(system)));
    }
    form->addRow(QStringLiteral("MIDI &In"), m_Inputs);
    form->addRow(QStringLiteral("MIDI &Out"), m_Outputs);
    form->addRow(QStringLiteral("Midi ID"), id);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // accept is virtual, so OK runs the override below, which stores the choice and may keep the
    // dialog open.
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

void MidiConfigDialog::fill(const MidiPortList& ports, int inputNumber, int outputNumber) {
    const std::vector<std::string> ins = ports.Names(true), outs = ports.Names(false);
    for (const auto& n : ins) m_Inputs->addItem(QString::fromStdString(n));
    for (const auto& n : outs) m_Outputs->addItem(QString::fromStdString(n));
    // With three ports, 2 is kept while 3 or -1 selects row 0. In an empty list the index stays
    // -1, which InputNumber and OutputNumber then return.
    m_Inputs->setCurrentIndex(inputNumber >= 0 && inputNumber < int(ins.size()) ? inputNumber : 0);
    m_Outputs->setCurrentIndex(outputNumber >= 0 && outputNumber < int(outs.size()) ? outputNumber
                                                                                    : 0);
    // Follows the latest fill, but only exec reads it, before the dialog is shown; accept counts
    // the rows itself.
    m_NoOutputs = outs.empty();
}

// Returns a reference to the single static function, so SetTester replaces what an open dialog
// will call.
MidiConfigDialog::Tester& MidiConfigDialog::TheTester() {
    static Tester tester;
    return tester;
}

void MidiConfigDialog::SetTester(Tester tester) { TheTester() = std::move(tester); }

void MidiConfigDialog::Test() {
    // The function may have been emptied since the button was made, and without one at
    // construction there is no result label.
    if (!TheTester() || !m_Result) return;
    // The link's endpoints are of the system it runs; the ports of another
    // one are reached once OK has made them.
    if (m_Systems && m_Systems->currentText() != m_System) {
        m_Result->setText(Tr("The ports of another MIDI system can be tested after OK."));
        return;
    }
    m_Result->setText(Tr("Testing..."));
    // Passes row numbers, not names, so they count in the list of the system the dialog opened
    // with; the check above ensures that.
    m_Result->setText(TheTester()(InputNumber(), OutputNumber()));
}

int MidiConfigDialog::exec() {
    // Without an output port there is nothing to choose, unless another
    // system can be chosen that has some.
    if (m_NoOutputs && !m_Systems) {
        messageBox("No MIDI devices available", "MIDI Configuration", BoxIcon::Warning,
                   BoxButtons::Ok);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

int MidiConfigDialog::InputNumber() const { return m_Inputs->currentIndex(); }
int MidiConfigDialog::OutputNumber() const { return m_Outputs->currentIndex(); }

void MidiConfigDialog::accept() {
    if (m_Outputs->count() == 0) {
        messageBox("No MIDI devices available", "MIDI Configuration", BoxIcon::Warning,
                   BoxButtons::Ok);
        return;
    }
    // An input is optional and is stored as an empty name when the list has none; an output is
    // certain here.
    WriteMidiPortSettings(
        m_Inputs->currentIndex() >= 0 ? m_Inputs->currentText().toStdString() : std::string(),
        m_Outputs->currentText().toStdString());
    // Without the chooser the stored system is left untouched.
    if (m_Systems)
        WriteTextSetting(kDriversSection, kMidiSystemKey, m_Systems->currentText().toStdString());
    QDialog::accept();
}

}  // namespace morvelin
