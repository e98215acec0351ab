/*
 * Holds two small dialogs: a form for a program's title and author, and a read-only viewer for the
 * undo dump. Both build their widgets in the constructor and copy the given strings into them, so
 * the caller's own strings stay as they are. The form is read back through Title() and Author()
 * after exec(), while the viewer has no result to collect.
 */
#include "gui/edit/small_dialogs.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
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
    // Applies to the text set on the next line as well as to typing: 25 characters would be cut to
    // 20.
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

// Reads the box as it stands, even after Cancel, so the result of exec() has to be checked first.
std::string ProgramNameDialog::Title() const { return fromQ(m_Title->text()); }
std::string ProgramNameDialog::Author() const { return fromQ(m_Author->text()); }

UndoTreeDialog::UndoTreeDialog(const std::string& text, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("UndoTree"));
    setWindowTitle(QStringLiteral("Undo Tree"));
    setSizeGripEnabled(true);
    m_Text = new QPlainTextEdit(this);
    m_Text->setObjectName(QStringLiteral("undoTreeText"));
    // The text can still be selected and copied.
    m_Text->setReadOnly(true);
    // One line of the dump stays one row in the box, and the fixed-width font keeps its columns
    // aligned.
    m_Text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_Text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The dump ends its lines with CR LF; the box shows plain lines.
    QString shown = toQ(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_Text->setPlainText(shown);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* col = new QVBoxLayout(this);
    // The text takes the added height when the window grows.
    col->addWidget(m_Text, 1);
    col->addWidget(buttons);
    resize(400, 360);
}

}  // namespace morvelin
