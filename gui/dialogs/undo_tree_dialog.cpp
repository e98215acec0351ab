/*
 * Shows a text handed over by the caller in a read-only box that can be resized. The text is
 * copied in once, by the constructor, so an open dialog does not follow later changes.
 */
#include "gui/dialogs/undo_tree_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "gui/app/qt_ui.h"

namespace morvelin {

UndoTreeDialog::UndoTreeDialog(const std::string& text, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("UndoTree"));
    setWindowTitle(QStringLiteral("Undo Tree"));
    setSizeGripEnabled(true);
    m_Text = new QPlainTextEdit(this);
    m_Text->setObjectName(QStringLiteral("undoTreeText"));
    m_Text->setReadOnly(true);
    // Together with the fixed-width font this keeps each line of the dump on one row with its
    // columns lined up; long lines scroll sideways.
    m_Text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_Text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The dump ends its lines with CR LF; the box shows plain lines.
    QString shown = toQ(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_Text->setPlainText(shown);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* col = new QVBoxLayout(this);
    // The stretch factor gives the added height to the text when the window is enlarged.
    col->addWidget(m_Text, 1);
    col->addWidget(buttons);
    resize(400, 360);
}

}  // namespace morvelin
