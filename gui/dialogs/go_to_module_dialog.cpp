/*
 * Takes a typed name with the help of a completer and turns it into a module name on request. The
 * dialog only collects the text: after it is accepted, the caller reads Name().
 */
#include "gui/dialogs/go_to_module_dialog.h"

#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "core/graphic/graphic_navigation.h"
#include "gui/app/qt_ui.h"

namespace morvelin {

// The names are copied into m_Names because Name() needs them later, when the caller's vector may
// be gone.
GoToModuleDialog::GoToModuleDialog(const std::vector<std::string>& names, QWidget* parent)
    : QDialog(parent), m_Names(names) {
    setObjectName(QStringLiteral("GoToModuleDialog"));
    setWindowTitle(QStringLiteral("Go to module"));
    QStringList list;
    for (const std::string& n : names) list << toQ(n);
    m_Name = new QLineEdit(this);
    m_Name->setObjectName(QStringLiteral("Name"));
    m_Name->setAccessibleName(QStringLiteral("Module or operator name"));
    m_Completer = new QCompleter(list, this);
    m_Completer->setCaseSensitivity(Qt::CaseInsensitive);
    // A part of the name anywhere in it will do in a big program.
    m_Completer->setFilterMode(Qt::MatchContains);
    m_Name->setCompleter(m_Completer);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Module or operator:"), m_Name);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // textChanged does not fire for the box's empty start, so OK is disabled by hand; afterwards a
    // text of blanks alone also keeps it disabled.
    ok->setEnabled(false);
    connect(m_Name, &QLineEdit::textChanged, ok,
            [ok](const QString& t) { ok->setEnabled(!t.trimmed().isEmpty()); });
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addWidget(buttons);
}

// Worked out afresh from the current text at each call. The blanks around it go first, as they
// would otherwise count as part of the name.
std::string GoToModuleDialog::Name() const {
    return CompleteGoTo(m_Names, fromQ(m_Name->text().trimmed()));
}

}  // namespace morvelin
