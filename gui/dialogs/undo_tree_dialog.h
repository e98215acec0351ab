// "Undo Tree": the recorded changes of the current history.
#pragma once

#include <QDialog>
#include <string>

class QPlainTextEdit;

namespace morvelin {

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
