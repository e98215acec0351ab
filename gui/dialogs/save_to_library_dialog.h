// Dialog 127 "Save to Library": the group a new library component goes to.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace morvelin {

class SaveToLibraryDialog : public QDialog {
    Q_OBJECT
public:
    SaveToLibraryDialog(const std::vector<std::string>& groups, QWidget* parent = nullptr);
    // After OK: the group in the name box, which a click in the list fills
    // and the user may overwrite with the name of a new group.
    std::string Group() const;
    QListWidget* GroupList() const { return m_List; }
    QLineEdit* GroupEdit() const { return m_Edit; }
    QPushButton* OkButton() const { return m_Ok; }

private:
    void nameChanged();

    QListWidget* m_List;
    QLineEdit* m_Edit;
    QLabel* m_Hint;
    QPushButton* m_Ok;
};

// The group chooser of AddToLibrary, with this dialog.
std::optional<std::string> ChooseLibraryGroup(const std::vector<std::string>& groups,
                                              QWidget* parent);

}  // namespace morvelin
