/*
 * Builds a small form of two line edits, filled from the strings passed in, with OK and Cancel
 * below. The constructor does all the setup; Title() and Author() read the boxes as they stand
 * when called, so a caller checks the result of exec() before taking them.
 */
#include "gui/dialogs/program_name_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "gui/app/qt_ui.h"

namespace morvelin {

ProgramNameDialog::ProgramNameDialog(const std::string& title, const std::string& author,
                                     QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("SetProgramName"));
    setWindowTitle(QStringLiteral("Set Program Name"));
    m_Title = new QLineEdit(this);
    m_Title->setObjectName(QStringLiteral("Title"));
    // QLineEdit cuts longer text to this limit, text set by code included: a title of 25
    // characters appears as its first 20, and Title() then returns the short form.
    m_Title->setMaxLength(kProgramNameLength);
    m_Title->setText(toQ(title));
    m_Author = new QLineEdit(this);
    m_Author->setObjectName(QStringLiteral("Author"));
    m_Author->setMaxLength(kProgramNameLength);
    m_Author->setText(toQ(author));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Title"), m_Title);
    form->addRow(QStringLiteral("Author"), m_Author);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* col = new QVBoxLayout(this);
    col->addLayout(form);
    col->addWidget(buttons);
}

std::string ProgramNameDialog::Title() const { return fromQ(m_Title->text()); }
std::string ProgramNameDialog::Author() const { return fromQ(m_Author->text()); }

}  // namespace morvelin
