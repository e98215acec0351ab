// The general text document: ordinary .txt files, and a program edited as
// raw Nodrel text whose text is written back into the program on save.
// CTextDocument holds the text (a QTextDocument) and the attached program;
// its editor view is CTextVw (gui/textdoc/text_view.h). A frame shows the view
// in a child window and asks the document CanClose() before closing it.
#pragma once

#include <QObject>
#include <cstdint>
#include <string>

class QTextDocument;

namespace morvelin {

class EditDocument;
class NdrDbase;
class RecoveryStore;

// The largest text file opened: far beyond what anyone edits as text
// here, and refused before any of it is read.
inline constexpr std::uint64_t kMaxTextFileBytes = 64ull * 1024 * 1024;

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

    // " UNTITLED.TXT" loads nothing; any other name loads the file: only a
    // regular file of at most kMaxTextFileBytes, without blocking on a FIFO.
    // False when the file cannot be read; OpenError then says why.
    bool OnOpenDocument(const std::string& path);
    const std::string& OpenError() const { return m_Error; }
    // With a program attached and the name "UNTITLED.TXT": the write-back;
    // otherwise the text is written to the file (replaced only when
    // complete, never onto a folder, a FIFO or a read-only file; a box says
    // why). False when nothing was saved.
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

    // Recovery: a changed text file (or untitled text) keeps a copy in the
    // recovery store, the bytes its Save would write; unchanged, saved or
    // closed, it keeps none. A program's text is not copied: the edits
    // reach the program, and its copy, when they are written back.
    void UpdateRecoveryCopy(RecoveryStore& store);
    void DropRecoveryCopy();
    bool HasRecoveryCopy() const { return m_RecoveryNumber != 0; }
    // Opens a recovered copy as the changed document of `originalPath`
    // (empty: untitled), so that Save writes the original file.
    bool OpenRecovered(const std::string& copyPath, const std::string& originalPath);

signals:
    // The program was replaced by the text: its views repaint.
    void programWrittenBack();

private:
    // The bytes Save writes; `latin1` tells whether they are Latin-1.
    QByteArray fileBytes(bool& latin1) const;

    QTextDocument* m_Text;
    std::string m_Path;
    std::string m_Error;  // why the last open failed
    EditDocument* m_Source = nullptr;
    const NdrDbase* m_Db = nullptr;
    bool m_Utf8 = false;        // the file was UTF-8 text
    bool m_CrLf = false;        // the file's lines ended in CR LF
    int m_RecoveryNumber = 0;   // the copy in the recovery store; 0 for none
    size_t m_RecoveryHash = 0;  // of the bytes last written there
};

}  // namespace morvelin
