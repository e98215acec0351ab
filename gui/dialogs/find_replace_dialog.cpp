/*
 * One window serves as Find or as Replace, chosen once by the constructor's flag. It does no
 * searching itself: each action button reads the boxes at the moment of the click and passes their
 * contents to the text view, so edits between two clicks count at once.
 */
#include "gui/dialogs/find_replace_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "gui/app/ui_texts.h"
#include "gui/textdoc/text_view.h"

namespace morvelin {

// The view is the dialog's parent as well as its target, so Qt deletes the dialog with the view
// and the button handlers do not outlive the m_View they use.
FindReplaceDialog::FindReplaceDialog(CTextVw* view, bool replace) : QDialog(view), m_View(view) {
    setObjectName(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    m_What = new QLineEdit(this);
    m_What->setObjectName(QStringLiteral("findWhat"));
    m_What->setWhatsThis(Tr("The text to find."));
    m_With = new QLineEdit(this);
    m_With->setObjectName(QStringLiteral("replaceWith"));
    m_With->setWhatsThis(Tr("The text that takes the place of what is found."));
    m_Case = new QCheckBox(QStringLiteral("Match case"), this);
    m_Case->setObjectName(QStringLiteral("matchCase"));
    m_Case->setWhatsThis(
        Tr("Find only text whose capitals and small letters are the same as typed."));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Find what:"), m_What);
    // The second box exists in both forms, so ReplaceEdit() gives a valid pointer either way. In
    // the Find form it is in no layout and has to be hidden, or it would show in the window's
    // corner.
    if (replace)
        form->addRow(QStringLiteral("Replace with:"), m_With);
    else
        m_With->hide();
    form->addRow(QString(), m_Case);
    // The action role gives the buttons no closing effect, so the window stays open for the next
    // search.
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    QPushButton* next =
        buttons->addButton(QStringLiteral("Find Next"), QDialogButtonBox::ActionRole);
    next->setObjectName(QStringLiteral("findNext"));
    // Enter in a text box then searches for the next match.
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this,
            [this] { m_View->FindNext(m_What->text(), m_Case->isChecked()); });
    if (replace) {
        QPushButton* one =
            buttons->addButton(QStringLiteral("Replace"), QDialogButtonBox::ActionRole);
        one->setObjectName(QStringLiteral("replace"));
        connect(one, &QPushButton::clicked, this, [this] {
            m_View->ReplaceSelection(m_What->text(), m_With->text(), m_Case->isChecked());
        });
        QPushButton* all =
            buttons->addButton(QStringLiteral("Replace All"), QDialogButtonBox::ActionRole);
        all->setObjectName(QStringLiteral("replaceAll"));
        connect(all, &QPushButton::clicked, this, [this] {
            m_View->ReplaceAll(m_What->text(), m_With->text(), m_Case->isChecked());
        });
    }
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    // Cancel closes the window without undoing replacements already made.
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    auto* row = new QHBoxLayout(this);
    row->addLayout(form, 1);
    row->addWidget(buttons);
}

}  // namespace morvelin
