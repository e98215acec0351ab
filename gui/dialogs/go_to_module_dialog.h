// "Go to module": a line that completes instance and operator names as one
// types; OK goes to the module the name resolves to.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QCompleter;
class QLineEdit;

namespace morvelin {

class GoToModuleDialog : public QDialog {
    Q_OBJECT
public:
    explicit GoToModuleDialog(const std::vector<std::string>& names, QWidget* parent = nullptr);
    // The typed name, or the one offered name that holds it.
    std::string Name() const;
    QLineEdit* NameEdit() const { return m_Name; }
    QCompleter* Completer() const { return m_Completer; }

private:
    std::vector<std::string> m_Names;
    QLineEdit* m_Name;
    QCompleter* m_Completer;
};

}  // namespace morvelin
