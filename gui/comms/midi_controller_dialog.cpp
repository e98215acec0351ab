/*
 * Sends MIDI controller changes over the link from a small tool window with a channel list, a
 * controller list and two values. Buttons, value changes and a double click all end in SendValue,
 * which reads the current rows at that moment. Windows still open when they are destroyed append
 * their record to one setting, and RestoreControllerWindows takes that setting apart at the next
 * start and makes the windows again.
 */
#include "gui/comms/midi_controller_dialog.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "core/link/sysex_link.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "gui/app/ui_texts.h"

namespace morvelin {

MidiControllerDialog::MidiControllerDialog(QWidget* owner, SysexLink& link,
                                           const ControllerRecord& record)
    : QWidget(owner, Qt::Tool), m_Link(link) {
    // Closing deletes the window, so the destructor runs for a closed window too and needs
    // m_Remember to tell the cases apart.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Midi Controller"));
    setObjectName(QStringLiteral("MidiControllerDialog"));
    m_Channels = new QListWidget(this);
    m_Channels->setObjectName(QStringLiteral("1010"));
    for (int i = 0; i < kChannelCount; ++i)
        m_Channels->addItem(QString::fromStdString(ChannelListText(i)));
    m_Controllers = new QListWidget(this);
    m_Controllers->setObjectName(QStringLiteral("1036"));
    for (int i = 0; i < kControllerCount; ++i)
        m_Controllers->addItem(QString::fromStdString(ControllerListText(i)));
    const QFont fixed(QStringLiteral("Monospace"));
    m_Channels->setFont(fixed);
    m_Controllers->setFont(fixed);
    // Stored rows may be out of range: -1 or a number equal to the count selects row 0.
    auto valid = [](int v, int count) { return v >= 0 && v < count ? v : 0; };
    m_Channels->setCurrentRow(valid(record.channel, kChannelCount));
    m_Controllers->setCurrentRow(valid(record.controller, kControllerCount));
    m_A = new QSpinBox(this);
    m_A->setObjectName(QStringLiteral("1031"));
    m_B = new QSpinBox(this);
    m_B->setObjectName(QStringLiteral("1034"));
    for (QSpinBox* s : {m_A, m_B}) s->setRange(0, 127);
    // Set before the signals are connected, so opening a window sends nothing.
    m_A->setValue(kValueAStart);
    m_B->setValue(kValueBStart);
    auto* sendA = new QPushButton(Tr("Send"), this);
    sendA->setObjectName(QStringLiteral("1030"));
    auto* sendB = new QPushButton(Tr("Send"), this);
    sendB->setObjectName(QStringLiteral("1033"));
    auto* reset = new QPushButton(Tr("Reset"), this);
    reset->setObjectName(QStringLiteral("1043"));
    // The buttons can repeat a value; valueChanged stays silent when the number is the same.
    connect(sendA, &QPushButton::clicked, this, [this] { SendValue(true); });
    connect(sendB, &QPushButton::clicked, this, [this] { SendValue(false); });
    connect(reset, &QPushButton::clicked, this, &MidiControllerDialog::Reset);
    // Typing a value or stepping it with the arrows sends it.
    connect(m_A, &QSpinBox::valueChanged, this, [this] { SendValue(true); });
    // With Qt's default keyboard tracking each keystroke counts: typing 100 over 64 sends 1, 10
    // and 100.
    connect(m_B, &QSpinBox::valueChanged, this, [this] { SendValue(false); });
    connect(m_Controllers, &QListWidget::itemDoubleClicked, this, [this] { SendValue(false); });
    auto column = [this](const QString& title, QWidget* list) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(title, this));
        box->addWidget(list, 1);
        return box;
    };
    auto* values = new QGridLayout;
    values->addWidget(m_A, 0, 0);
    values->addWidget(sendA, 0, 1);
    values->addWidget(m_B, 1, 0);
    values->addWidget(sendB, 1, 1);
    values->addWidget(reset, 2, 0, 1, 2);
    values->setRowStretch(3, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(column(Tr("Channel"), m_Channels), 2);
    layout->addLayout(column(Tr("Controller"), m_Controllers), 3);
    layout->addLayout(values);
    resize(520, 320);
    // A record at 0, 0 leaves the placement to the window system.
    if (record.left > 0 || record.top > 0) move(record.left, record.top);
}

// Appends rather than replaces, since several windows may each add a record. The lists can still
// be read here, as child widgets are deleted later, in the QWidget destructor.
MidiControllerDialog::~MidiControllerDialog() {
    if (!m_Remember) return;
    const std::string stored = ReadTextSetting(kMidiSection, kControllersKey, "");
    WriteTextSetting(kMidiSection, kControllersKey, stored + FormatController(Record()));
}

// pos and move both count the window frame, so a restored window does not drift from one start to
// the next.
ControllerRecord MidiControllerDialog::Record() const {
    const QPoint p = pos();
    return {m_Controllers->currentRow(), m_Channels->currentRow(), p.x(), p.y()};
}

// first selects the upper value, otherwise the lower one is sent. A list without a current row
// gives -1, which is sent as row 0.
void MidiControllerDialog::SendValue(bool first) {
    const ControlChange m = ControllerMessage(std::max(m_Channels->currentRow(), 0),
                                              std::max(m_Controllers->currentRow(), 0),
                                              first ? m_A->value() : m_B->value());
    m_Link.SendShortMessage(m.status, m.controller, m.value);
}

void MidiControllerDialog::Reset() {
    // Blocked until the end of the method, so that resetting the values sends no messages.
    const QSignalBlocker a(m_A), b(m_B);
    m_A->setValue(kValueAStart);
    m_B->setValue(kValueBStart);
    m_Channels->setCurrentRow(0);
    m_Controllers->setCurrentRow(0);
}

void MidiControllerDialog::closeEvent(QCloseEvent* e) {
    // Closed by the user: not brought back at the next start.
    m_Remember = false;
    // The flag has to be cleared before this, because an accepted close leads to the deletion of
    // the window.
    QWidget::closeEvent(e);
}

void RestoreControllerWindows(QWidget* owner, SysexLink& link) {
    const std::string stored = ReadTextSetting(kMidiSection, kControllersKey, "");
    // Emptied once read, because the new windows append themselves again: two records left in
    // place would be four after the next run.
    WriteTextSetting(kMidiSection, kControllersKey, "");
    for (const ControllerRecord& r : ParseControllers(stored)) {
        auto* w = new MidiControllerDialog(owner, link, r);
        w->show();
        w->raise();
    }
}

}  // namespace morvelin
