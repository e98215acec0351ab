// "Set Program Name": the program's Title and Author.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;

namespace morvelin {

// The limit QLineEdit applies to each box, counted in QString characters, not in bytes of the
// returned strings.
inline constexpr int kProgramNameLength = 20;

class ProgramNameDialog : public QDialog {
    Q_OBJECT
public:
    ProgramNameDialog(const std::string& title, const std::string& author,
                      QWidget* parent = nullptr);
    std::string Title() const;
    std::string Author() const;
    QLineEdit* TitleEdit() const { return m_Title; }
    QLineEdit* AuthorEdit() const { return m_Author; }

private:
    // Both edits are children of the dialog, so Qt deletes them with it.
    QLineEdit* m_Title;
    QLineEdit* m_Author;
};

}  // namespace morvelin
