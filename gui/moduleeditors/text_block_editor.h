// "Edit Module Text": the text of a TEXTBLOCK module as running text in a
// multi-line box that wraps at the device's 39 columns (its soft breaks
// are the box's own wrapping, so copying leaves them out), with a guide
// at column 39. OK cuts the text into display lines and stores them.
#pragma once

#include <QDialog>
#include <QTextEdit>
#include <string>
#include <vector>

class QPushButton;

namespace morvelin {

class Module;

// The box: a fixed-pitch font wrapped at 39 columns, and the guide.
class TextBlockBox : public QTextEdit {
    Q_OBJECT
public:
    explicit TextBlockBox(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TextBlockEditor : public QDialog {
    Q_OBJECT
public:
    TextBlockEditor(Module& module, QWidget* parent);

    TextBlockBox* Box() const { return m_Box; }
    // The box's text in the model's form: CR LF line ends.
    std::string BoxText() const;

    // Stores the lines OK accepted (one undo group "Text Module editing").
    bool Store();

public slots:
    // Cuts the text into lines; stays open when they do not fit.
    void accept() override;

private:
    Module& m_Module;
    std::vector<std::string> m_Lines;
    TextBlockBox* m_Box = nullptr;
};

}  // namespace morvelin
