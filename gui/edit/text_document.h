// The general text document: ordinary .txt files, and a program edited as
// raw Nodrel text whose text is written back into the program on save.
// CTextDocument holds the text (a QTextDocument) and the attached program;
// CTextVw is its editor view with cut, copy, paste, undo, find and
// replace. Both are self-contained: a frame shows the view in a child
// window and asks the document CanClose() before closing it.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <string>

class QCheckBox;
class QLineEdit;
class QTextDocument;

namespace morvelin {

class EditDocument;
class NdrDbase;
class CTextVw;

inline constexpr const char* kTextDocTemplate =
    "\nMorvelin\nText file\nText (*.txt)\n.txt\nMorvelin.Document\nMorvelin Document";

class CTextDocument : public QObject {
    Q_OBJECT
public:
    explicit CTextDocument(QObject* parent = nullptr);
    ~CTextDocument() override;

    // "as Text": the Nodrel text of the program, named " UNTITLED.TXT".
    // False (after the box) when the text is too long for the editor.
    bool OpenFromProgram(EditDocument& source, const NdrDbase& db);
    // The program document is going away: nothing is written back later.
    void DetachProgram();
    bool HasProgram() const { return m_Source != nullptr; }

    // " UNTITLED.TXT" loads nothing; any other name loads the file. False
    // when the file cannot be read.
    bool OnOpenDocument(const std::string& path);
    // With a program attached and the name "UNTITLED.TXT": the write-back;
    // otherwise the text is written to the file (replaced only when
    // complete). False when nothing was saved.
    bool OnSaveDocument(const std::string& path);
    // The question before closing; false when the window must stay open.
    bool CanClose();

    QTextDocument* TextDocument() const { return m_Text; }
    std::string Text() const;
    bool IsModified() const;
    void SetModified(bool modified);
    const std::string& PathName() const { return m_Path; }
    // The window title: the file part of the path.
    QString Title() const;

signals:
    // The program was replaced by the text: its views repaint.
    void programWrittenBack();

private:
    QTextDocument* m_Text;
    std::string m_Path;
    EditDocument* m_Source = nullptr;
    const NdrDbase* m_Db = nullptr;
    bool m_Utf8 = false;  // the file was UTF-8 text
    bool m_CrLf = false;  // the file's lines ended in CR LF
};

class CTextVw : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CTextVw(CTextDocument* doc, QWidget* parent = nullptr);

    CTextDocument* GetDocument() const { return m_Doc; }

    // Find and replace; each returns whether (or how often) the text was
    // found. Not found: the box "Cannot find "<text>"".
    bool FindNext(const QString& what, bool matchCase, bool quiet = false);
    bool ReplaceSelection(const QString& what, const QString& with, bool matchCase);
    int ReplaceAll(const QString& what, const QString& with, bool matchCase);
    // Opens the find (or find and replace) window.
    void ShowFindDialog(bool replace);
    // Send (32771): hands the text to whoever sends programs to the device
    // (sendRequested). A text longer than 63999 characters is refused with
    // a box rather than sent cut short.
    bool RequestSend();

signals:
    void sendRequested(const std::string& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CTextDocument* m_Doc;
    QPointer<QDialog> m_Find;
};

class FindReplaceDialog : public QDialog {
    Q_OBJECT
public:
    FindReplaceDialog(CTextVw* view, bool replace);
    QLineEdit* FindEdit() const { return m_What; }
    QLineEdit* ReplaceEdit() const { return m_With; }
    QCheckBox* MatchCase() const { return m_Case; }

private:
    CTextVw* m_View;
    QLineEdit* m_What;
    QLineEdit* m_With;
    QCheckBox* m_Case;
};

}  // namespace morvelin
