// "Set Program Name" (Title and Author) and "Undo Tree".
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;
class QPlainTextEdit;

namespace morvelin {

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
    QLineEdit* m_Title;
    QLineEdit* m_Author;
};

// A read-only multi-line view of the undo history's Dump.
class UndoTreeDialog : public QDialog {
    Q_OBJECT
public:
    explicit UndoTreeDialog(const std::string& text, QWidget* parent = nullptr);
    QPlainTextEdit* TextBox() const { return m_Text; }

private:
    QPlainTextEdit* m_Text;
};

}  // namespace morvelin
