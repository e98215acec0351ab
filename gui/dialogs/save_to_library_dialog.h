// Dialog 127 "Save to Library": the group a new library component goes to.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QListWidget;

namespace morvelin {

class SaveToLibraryDialog : public QDialog {
    Q_OBJECT
public:
    SaveToLibraryDialog(const std::vector<std::string>& groups, QWidget* parent = nullptr);
    // After OK: the selected group (the first when none is selected).
    std::string Group() const;
    QListWidget* GroupList() const { return m_List; }

private:
    QListWidget* m_List;
};

// The group chooser of AddToLibrary, with this dialog.
std::optional<std::string> ChooseLibraryGroup(const std::vector<std::string>& groups,
                                              QWidget* parent);

}  // namespace morvelin
