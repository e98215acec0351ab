/*
 * Lets the user pick a library group from a list or type a new one, with the name box as the only
 * source of the result. Choosing in the list writes the name box, typing moves the list's mark,
 * and both ways end in nameChanged(), which decides whether OK is enabled. ChooseLibraryGroup()
 * runs the dialog and returns the name.
 */
#include "gui/dialogs/save_to_library_dialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/library/library.h"
#include "gui/app/qt_ui.h"
#include "gui/app/ui_texts.h"

namespace morvelin {

SaveToLibraryDialog::SaveToLibraryDialog(const std::vector<std::string>& groups, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("SaveToLibraryDialog"));
    setWindowTitle(QStringLiteral("Save to Library"));
    auto* box = new QGroupBox(QStringLiteral("Group"), this);
    m_List = new QListWidget(box);
    m_List->setObjectName(QStringLiteral("groupList"));
    m_List->setWhatsThis(Tr("The library's groups: the component is kept in the one chosen."));
    for (const std::string& g : groups) m_List->addItem(toQ(g));
    // An empty library still offers one group, so row 0 exists when it is selected below.
    if (m_List->count() == 0) m_List->addItem(QString::fromLatin1(kLibraryGroup));
    // The name box holds the group chosen: a click in the list puts an
    // existing group there, typing makes a new one.
    m_Edit = new QLineEdit(box);
    m_Edit->setObjectName(QStringLiteral("groupEdit"));
    m_Edit->setPlaceholderText(QStringLiteral("group name"));
    m_Edit->setToolTip(QStringLiteral("Pick a group above or type the name of a new one"));
    m_Edit->setWhatsThis(
        Tr("The group the component goes into: one from the list, or a new name, which makes a new "
           "group folder."));
    m_Hint = new QLabel(box);
    m_Hint->setObjectName(QStringLiteral("groupHint"));
    m_Hint->setWordWrap(true);
    auto* inner = new QVBoxLayout(box);
    inner->addWidget(m_List);
    inner->addWidget(new QLabel(QStringLiteral("Group name (type a new one to create it):"), box));
    inner->addWidget(m_Edit);
    inner->addWidget(m_Hint);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_Ok = buttons->button(QDialogButtonBox::Ok);
    // Accepting is tied to the OK button's state here and for the double click, so a name that
    // nameChanged() turned down cannot close the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (m_Ok->isEnabled()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // setText() emits textChanged but not textEdited, so a choice in the list checks the name
    // without running the handler that moves the list's mark.
    connect(m_List, &QListWidget::currentTextChanged, m_Edit, &QLineEdit::setText);
    connect(m_List, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_Ok->isEnabled()) accept();
    });
    connect(m_Edit, &QLineEdit::textChanged, this, &SaveToLibraryDialog::nameChanged);
    // Typing moves the list's mark to the group of that name, or takes it
    // away for a new group, so the list never shows another choice.
    connect(m_Edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Without the blocker, moving the mark would emit currentTextChanged and overwrite the
        // name being typed; clearing it would empty the box.
        const QSignalBlocker quiet(m_List);
        // Qt::MatchFixedString ignores case: typing "drums" marks a group "Drums", while the name
        // box keeps the typed spelling.
        const QList<QListWidgetItem*> same =
            m_List->findItems(text.trimmed(), Qt::MatchFixedString);
        if (same.isEmpty()) {
            m_List->setCurrentRow(-1);
            m_List->clearSelection();
        } else {
            m_List->setCurrentItem(same.front());
        }
    });
    auto* col = new QVBoxLayout(this);
    col->addWidget(box);
    col->addWidget(buttons);
    // Has to follow the connections above, since it is the signal from this call that puts the
    // first group into the name box.
    m_List->setCurrentRow(0);
    // textChanged stays silent when the text does not differ, so OK and the hint get their first
    // state from a direct call.
    nameChanged();
    m_List->setFocus();
}

void SaveToLibraryDialog::nameChanged() {
    const std::string name = Group();
    const bool plain = IsPlainGroupName(name);
    m_Ok->setEnabled(plain);
    m_Hint->setText(plain || name.empty()
                        ? QString()
                        : QStringLiteral("A group is a folder name: no '/' or '\\', and it "
                                         "cannot begin with '.'"));
    m_Hint->setVisible(!m_Hint->text().isEmpty());
}

// Trimmed here once, so the name checked and the name returned are the same: " Drums " gives
// "Drums".
std::string SaveToLibraryDialog::Group() const { return fromQ(m_Edit->text().trimmed()); }

// Cancel gives nullopt, so the caller can tell it from any name.
std::optional<std::string> ChooseLibraryGroup(const std::vector<std::string>& groups,
                                              QWidget* parent) {
    SaveToLibraryDialog dlg(groups, parent);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.Group();
}

}  // namespace morvelin
