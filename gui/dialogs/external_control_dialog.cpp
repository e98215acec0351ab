/*
 * Edits a module's remote settings through a copy: the constructor reads them with
 * ReadRemoteSettings into the lists and boxes, and accept() gathers them again and hands them to
 * WriteRemoteSettings. Until then nothing here writes to the module, so Cancel simply closes the
 * dialog. The chosen source decides which of the channel and controller widgets are visible, and
 * the auto button fills in the scale text.
 */
#include "gui/dialogs/external_control_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/ui.h"
#include "gui/app/qt_ui.h"
#include "gui/app/ui_texts.h"

namespace morvelin {

ExternalControlDialog::ExternalControlDialog(Module& module, QWidget* parent)
    : QDialog(parent), m_Module(module) {
    setObjectName(QStringLiteral("ExternalControlDialog"));
    setWindowTitle(QStringLiteral("*remote* Dialog"));
    m_Sources = new QListWidget(this);
    m_Sources->setObjectName(QStringLiteral("Source"));
    m_Sources->setWhatsThis(
        Tr("The values of the module that a MIDI controller of the device can change."));
    m_Scale = new QLineEdit(this);
    m_Scale->setObjectName(QStringLiteral("Scale"));
    m_Scale->setWhatsThis(Tr("How far the value moves over the controller's whole travel."));
    m_Auto = new QPushButton(QStringLiteral("auto"), this);
    m_Auto->setObjectName(QStringLiteral("auto"));
    m_Auto->setWhatsThis(Tr("Sets the scale from the field's limits."));
    m_ChannelGroup = new QGroupBox(QStringLiteral("Channel"), this);
    m_ChannelGroup->setObjectName(QStringLiteral("Channel"));
    m_BaseLabel = new QLabel(QStringLiteral("base +"), m_ChannelGroup);
    m_BaseLabel->setObjectName(QStringLiteral("base"));
    m_Channel = new QLineEdit(m_ChannelGroup);
    m_Channel->setObjectName(QStringLiteral("baseChannel"));
    m_Channel->setWhatsThis(Tr("The MIDI channel, counted from the device's base channel."));
    m_ControllerLabel = new QLabel(QStringLiteral("Controller"), this);
    m_ControllerLabel->setObjectName(QStringLiteral("ControllerLabel"));
    m_Controllers = new QListWidget(this);
    m_Controllers->setObjectName(QStringLiteral("Controller"));
    m_Controllers->setWhatsThis(Tr("The MIDI controller number that changes the value."));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ExternalControlDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ExternalControlDialog::reject);
    connect(m_Auto, &QPushButton::clicked, this, &ExternalControlDialog::autoScale);

    auto* channel = new QHBoxLayout(m_ChannelGroup);
    channel->addWidget(m_BaseLabel);
    channel->addWidget(m_Channel);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Source"), this));
    left->addWidget(m_Sources, 1);
    left->addWidget(m_ControllerLabel);
    left->addWidget(m_Controllers, 1);
    auto* scale = new QHBoxLayout;
    scale->addWidget(new QLabel(QStringLiteral("Scale"), this));
    scale->addWidget(m_Scale);
    scale->addWidget(m_Auto);
    auto* right = new QVBoxLayout;
    right->addLayout(scale);
    right->addWidget(m_ChannelGroup);
    right->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addLayout(left, 1);
    row->addLayout(right);
    auto* col = new QVBoxLayout(this);
    col->addLayout(row, 1);
    col->addWidget(buttons);
    resize(440, 380);

    // The lists are filled in index order, so a row number is itself the source or controller
    // number: row 3 stands for RemoteSourceText(3). Sorting or filtering a list would break both
    // the reading and the writing of the settings.
    for (int i = 0; i < kRemoteSourceCount; ++i)
        m_Sources->addItem(QString::fromLatin1(RemoteSourceText(i)));
    for (int i = 0; i < kControllerCount; ++i) m_Controllers->addItem(toQ(ControllerText(i)));
    const RemoteSettings s = ReadRemoteSettings(module);
    m_Scale->setText(toQ(FormatRange(s.scale)));
    m_Channel->setText(QString::number(s.channel));
    // A negative source or controller makes no selection here, as no row could stand for it.
    if (s.source >= 0) m_Sources->setCurrentRow(s.source);
    if (s.controller >= 0) m_Controllers->setCurrentRow(s.controller);
    m_Auto->setVisible(s.canAuto);
    // These start hidden because applyVisibility() leaves them as they are when it gets no answer
    // for the row.
    m_ChannelGroup->hide();
    m_ControllerLabel->hide();
    m_Controllers->hide();
    applyVisibility();
    // Connected after the first selection, so filling the lists does not trigger it; the direct
    // call above sets the opening state.
    connect(m_Sources, &QListWidget::currentRowChanged, this,
            &ExternalControlDialog::applyVisibility);
}

// Asks RemoteVisibilityFor about the current row and shows or hides the channel group and the
// controller list with its label. Their contents stay, so a value in a hidden box is still there
// when accept() reads it.
void ExternalControlDialog::applyVisibility() {
    const std::optional<RemoteVisibility> v = RemoteVisibilityFor(m_Sources->currentRow());
    // Without an answer the widgets keep the state of the row chosen before.
    if (!v) return;
    m_ChannelGroup->setVisible(v->channel);
    m_ControllerLabel->setVisible(v->controller);
    m_Controllers->setVisible(v->controller);
}

// Puts the computed scale into the box as text, formatted like the one read at the start. It still
// passes the checks in accept(), and when AutoScale gives nothing the typed text stays.
void ExternalControlDialog::autoScale() {
    if (const std::optional<float> s = AutoScale(m_Module)) m_Scale->setText(toQ(FormatRange(*s)));
}

void ExternalControlDialog::accept() {
    const std::string scale = fromQ(m_Scale->text());
    const std::string channel = fromQ(m_Channel->text());
    // Both texts are checked before anything is written, so a refused entry leaves the module
    // untouched and the dialog open.
    if (const std::optional<std::string> error = CheckRemoteEntry(scale, channel)) {
        messageBox(*error, "", BoxIcon::Warning, BoxButtons::Ok);
        // The error is only a text, so the scale is parsed again to learn which box to point at.
        // When both are wrong the scale comes first.
        const bool scaleWrong = !ParseScale(scale);
        // A channel read from the module may be out of range while its box
        // is hidden (a source without channel): show it so it can be put
        // right.
        if (!scaleWrong) m_ChannelGroup->show();
        QLineEdit* wrong = scaleWrong ? m_Scale : m_Channel;
        wrong->setFocus();
        wrong->selectAll();
        return;
    }
    RemoteSettings s;
    // Dereferencing relies on CheckRemoteEntry having refused any scale that ParseScale cannot
    // read. If one check changes, the other must follow.
    s.scale = *ParseScale(scale);
    s.channel = m_Channel->text().trimmed().toInt();
    // A list without a selection gives -1, the same kind of negative value the constructor leaves
    // unselected.
    s.source = m_Sources->currentRow();
    s.controller = m_Controllers->currentRow();
    WriteRemoteSettings(m_Module, s);
    QDialog::accept();
}

}  // namespace morvelin
