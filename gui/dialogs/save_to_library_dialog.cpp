#include "gui/dialogs/save_to_library_dialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "core/library/library.h"
#include "gui/app/qt_ui.h"

namespace morvelin {

SaveToLibraryDialog::SaveToLibraryDialog(const std::vector<std::string>& groups, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("SaveToLibraryDialog"));
    setWindowTitle(QStringLiteral("Save to Library"));
    auto* box = new QGroupBox(QStringLiteral("Group"), this);
    m_List = new QListWidget(box);
    m_List->setObjectName(QStringLiteral("groupList"));
    for (const std::string& g : groups) m_List->addItem(toQ(g));
    if (m_List->count() == 0) m_List->addItem(QString::fromLatin1(kLibraryGroup));
    m_List->setCurrentRow(0);
    auto* inner = new QVBoxLayout(box);
    inner->addWidget(m_List);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_List, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* col = new QVBoxLayout(this);
    col->addWidget(box);
    col->addWidget(buttons);
}

std::string SaveToLibraryDialog::Group() const {
    QListWidgetItem* item = m_List->currentItem();
    if (!item) item = m_List->item(0);
    return item ? fromQ(item->text()) : std::string(kLibraryGroup);
}

std::optional<std::string> ChooseLibraryGroup(const std::vector<std::string>& groups,
                                              QWidget* parent) {
    SaveToLibraryDialog dlg(groups, parent);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.Group();
}

}  // namespace morvelin
