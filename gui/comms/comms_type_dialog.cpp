/*
 * Shows three radio buttons for the transport and reports the checked one by its number.
 */
#include "gui/comms/comms_type_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace morvelin {

CommsTypeDialog::CommsTypeDialog(QWidget* parent, int current) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Preferences"));
    setObjectName(QStringLiteral("CommsTypeDialog"));
    auto* box = new QGroupBox(QStringLiteral("Comms Type"));
    auto* inner = new QVBoxLayout(box);
    m_Group = new QButtonGroup(this);
    const char* names[] = {"MIDI", "Serial", "To file"};
    // The index is also the button's id in the group and the number Choice returns, which
    // DeviceController stores as the transport. "To file" gives 2, so reordering the names would
    // change what a stored setting selects. A current value outside 0 to 2 checks no button.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(names[i]));
        b->setObjectName(QString::number(1000 + i));
        m_Group->addButton(b, i);
        inner->addWidget(b);
        if (i == current) b->setChecked(true);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(buttons);
}

int CommsTypeDialog::Choice() const { return m_Group->checkedId(); }

}  // namespace morvelin
