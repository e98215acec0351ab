/*
 * Holds a text in a QTextDocument, filled from a file or from a program turned into text, and lets
 * a plain text view search, edit and send it. The document remembers where the text came from, and
 * this decides whether saving writes a file or converts the text back into the program. For files
 * it also keeps the encoding and the line ends, so that saving can follow what was read. The view
 * edits the very same QTextDocument, so text, undo steps and the modified flag are shared between
 * the two. The find dialog keeps no search state beyond its fields and calls the view for each
 * button.
 */
#include "gui/edit/text_document.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextDocumentLayout>
#include <QPushButton>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "core/edit/edit_context.h"
#include "core/edit/text_writeback.h"
#include "core/ui/ui.h"
#include "gui/app/qt_ui.h"

namespace morvelin {

namespace {

// The decoded string is dropped; decoding is needed only because it sets the error flag.
bool IsValidUtf8(const QByteArray& bytes) {
    QStringDecoder d(QStringDecoder::Utf8);
    (void)d.decode(bytes);
    return !d.hasError();
}

// The cast matters where char is signed: byte 0xE9 would be -23 there and never reach 0x80.
bool HasNonAscii(const QByteArray& bytes) {
    for (char c : bytes)
        if (uchar(c) >= 0x80) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------- CTextDocument

CTextDocument::CTextDocument(QObject* parent) : QObject(parent), m_Text(new QTextDocument(this)) {
    // QPlainTextEdit accepts only a document with this layout, so it has to be set before a view
    // is attached.
    m_Text->setDocumentLayout(new QPlainTextDocumentLayout(m_Text));
    m_Text->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

// The QTextDocument is a child object and goes with this one; the program and the database are
// only pointed to.
CTextDocument::~CTextDocument() = default;

// The two pointers are stored only once the conversion has succeeded. They are plain addresses, so
// both objects must outlive this document or DetachProgram must be called first.
bool CTextDocument::OpenFromProgram(EditDocument& source, const NdrDbase& db) {
    if (!OnOpenDocument(kProgramTextDocName)) return false;
    std::string text;
    if (!ProgramToText(source.Program(), text)) return false;
    m_Source = &source;
    m_Db = &db;
    QString shown = toQ(text);
    // The editor holds bare line feeds; Text() puts the CR back.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_Text->setPlainText(shown);
    // Undo starts at the loaded text and cannot step back to an empty one.
    m_Text->clearUndoRedoStacks();
    SetModified(false);
    return true;
}

// Both pointers are cleared together, because saving uses the database whenever the source is set.
// The text and its path stay, so CanClose then asks for a file name instead of offering to write
// back.
void CTextDocument::DetachProgram() {
    m_Source = nullptr;
    m_Db = nullptr;
}

// The program text name stands for no file: it just empties the text, which OpenFromProgram then
// fills.
bool CTextDocument::OnOpenDocument(const std::string& path) {
    m_Path = path;
    if (path == kProgramTextDocName) {
        m_Text->clear();
        SetModified(false);
        return true;
    }
    QFile f(pathToQ(path));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    // readAll returns whatever it got before an error, so only this test tells a partial read from
    // a whole or an empty file.
    if (f.error() != QFileDevice::NoError) return false;
    // Plain ASCII leaves the flag false, as both encodings read it alike. The bytes C3 A9 are
    // valid UTF-8 and give one é; E9 followed by a space is not, so it is read as Latin-1, where
    // each byte maps to a character.
    m_Utf8 = HasNonAscii(bytes) && IsValidUtf8(bytes);
    // Saving writes the lines back with the ends they came with.
    m_CrLf = bytes.contains("\r\n");
    m_Text->setPlainText(m_Utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes));
    m_Text->clearUndoRedoStacks();
    SetModified(false);
    return true;
}

// Uses CR LF whatever line ends an opened file had; m_CrLf counts only when saving to a file.
std::string CTextDocument::Text() const {
    // Lines go back with CR LF, as Nodrel text and the device have them.
    QString t = m_Text->toPlainText();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return fromQ(t);
}

bool CTextDocument::OnSaveDocument(const std::string& path) {
    if (m_Source && path == kProgramTextSaveName) {
        // On failure the modified flag stays set, so CanClose still knows of the edits.
        if (!WriteBackText(Text(), *m_Db, *m_Source)) return false;
        // Cleared before the signal, so that receivers already see an unmodified document.
        SetModified(false);
        emit programWrittenBack();
        return true;
    }
    QString text = m_Text->toPlainText();
    if (m_CrLf) text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // A text read as UTF-8 stays UTF-8. Any other stays Latin-1 until a character does not fit: é
    // (U+00E9) is saved as one byte, while € (U+20AC) is above 0xFF and switches the whole file to
    // UTF-8.
    bool latin1 = !m_Utf8;
    for (QChar c : text)
        if (c.unicode() > 0xFF) latin1 = false;
    const QByteArray bytes = latin1 ? text.toLatin1() : text.toUtf8();
    // QSaveFile replaces the target only in commit, so a failed open or a short write leaves the
    // old file as it was.
    QSaveFile f(pathToQ(path));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        messageBox(path, "Cannot write to file", BoxIcon::Warning, BoxButtons::Ok);
        return false;
    }
    // Path and encoding change only after the commit, so a failed save leaves the document tied to
    // its former file.
    m_Path = path;
    m_Utf8 = !latin1;
    SetModified(false);
    return true;
}

// True means the window may close. For program text any answer but Yes drops the edits; for a file
// only No does, and Cancel keeps it open.
bool CTextDocument::CanClose() {
    if (!IsModified()) return true;
    if (m_Source) {
        if (messageBox(kSaveTextQuestion, kEditingAsTextCaption, BoxIcon::Question,
                       BoxButtons::YesNo) != BoxAnswer::Yes)
            return true;
        // A text that cannot be written back stays open, so the edits are
        // not lost without a word; answering No closes it.
        return OnSaveDocument(kProgramTextSaveName);
    }
    const BoxAnswer a = messageBox("Save changes to " + fromQ(Title()) + "?", "", BoxIcon::Question,
                                   BoxButtons::YesNoCancel);
    if (a == BoxAnswer::No) return true;
    if (a != BoxAnswer::Yes) return false;
    std::string path = m_Path;
    // Neither an empty path nor the program text name can be written to as a file, so the user
    // chooses one; cancelling the chooser also cancels the close.
    if (path.empty() || path == kProgramTextDocName) {
        const std::optional<std::string> chosen =
            ui().chooseSaveFile("Save As", path, {FileFilter{"Text (*.txt)", "*.txt"}}, "txt");
        if (!chosen) return false;
        path = *chosen;
    }
    return OnSaveDocument(path);
}

// The flag lives in the QTextDocument, so typing in a view sets it without any code here.
bool CTextDocument::IsModified() const { return m_Text->isModified(); }
void CTextDocument::SetModified(bool modified) { m_Text->setModified(modified); }

// A path such as notes/abc.txt is shown as ABC.TXT.
QString CTextDocument::Title() const {
    if (m_Path == kProgramTextDocName) return QString::fromLatin1(kProgramTextSaveName);
    return QFileInfo(pathToQ(m_Path)).fileName().toUpper();
}

// ---------------------------------------------------------------- CTextVw

CTextVw::CTextVw(CTextDocument* doc, QWidget* parent) : QPlainTextEdit(parent), m_Doc(doc) {
    setObjectName(QStringLiteral("CTextVw"));
    setDocument(doc->TextDocument());
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWindowTitle(doc->Title());
}

// The search starts behind the current selection, so repeated calls step from match to match. An
// empty search text returns false without a message, even when quiet is false.
bool CTextVw::FindNext(const QString& what, bool matchCase, bool quiet) {
    if (what.isEmpty()) return false;
    const QTextDocument::FindFlags flags =
        matchCase ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
    QTextCursor c = document()->find(what, textCursor(), flags);
    if (c.isNull()) c = document()->find(what, QTextCursor(document()), flags);  // wrap around
    if (c.isNull()) {
        if (!quiet)
            messageBox("Cannot find \"" + fromQ(what) + "\"", "", BoxIcon::Information,
                       BoxButtons::Ok);
        return false;
    }
    setTextCursor(c);
    return true;
}

// Replaces only when the selection already is a match, so a first call may merely find one and the
// next replaces it. The result tells whether a further match was found, not whether anything was
// replaced.
bool CTextVw::ReplaceSelection(const QString& what, const QString& with, bool matchCase) {
    QTextCursor c = textCursor();
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (c.hasSelection() && c.selectedText().compare(what, cs) == 0) {
        c.insertText(with);
        // The cursor now stands behind the inserted text, so the search below goes on from there.
        setTextCursor(c);
    }
    return FindNext(what, matchCase);
}

int CTextVw::ReplaceAll(const QString& what, const QString& with, bool matchCase) {
    if (what.isEmpty()) return 0;
    const QTextDocument::FindFlags flags =
        matchCase ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
    int n = 0;
    QTextCursor edit(document());
    edit.beginEditBlock();  // one Undo takes back every replacement
    QTextCursor c = document()->find(what, QTextCursor(document()), flags);
    while (!c.isNull()) {
        c.insertText(with);
        ++n;
        // Continues behind the inserted text and does not wrap, so the loop ends even if the
        // replacement contains the search text: replacing a with aa in aba gives aabaa and a count
        // of 2.
        c = document()->find(what, c, flags);
    }
    edit.endEditBlock();
    if (!n)
        messageBox("Cannot find \"" + fromQ(what) + "\"", "", BoxIcon::Information, BoxButtons::Ok);
    return n;
}

void CTextVw::ShowFindDialog(bool replace) {
    // Closes the previous dialog first, as it may be in the other mode.
    if (m_Find) m_Find->close();
    auto* d = new FindReplaceDialog(this, replace);
    d->setAttribute(Qt::WA_DeleteOnClose);
    // Qt marks line breaks in selectedText with the paragraph separator; a selection with one is
    // not used, since the field holds a single line.
    const QString selected = textCursor().selectedText();
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        d->FindEdit()->setText(selected);
    m_Find = d;
    d->show();
}

// The limit applies to the converted text, where each line break counts as two characters; a text
// of exactly the limit passes. True means that the signal was emitted, not that the text arrived.
bool CTextVw::RequestSend() {
    const std::string text = m_Doc->Text();
    if (text.size() > kMaxProgramText) {
        messageBox(kTextTooLongText, kEditingAsTextCaption, BoxIcon::Warning, BoxButtons::Ok);
        return false;
    }
    emit sendRequested(text);
    return true;
}

void CTextVw::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Find)) {
        ShowFindDialog(false);
        return;
    }
    // The standard Replace key differs between platforms, so Ctrl+H is accepted as well.
    if (event->matches(QKeySequence::Replace) ||
        (event->key() == Qt::Key_H && event->modifiers() == Qt::ControlModifier)) {
        ShowFindDialog(true);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------- FindReplaceDialog

FindReplaceDialog::FindReplaceDialog(CTextVw* view, bool replace) : QDialog(view), m_View(view) {
    // The view is the dialog's parent and deletes it, so m_View stays valid for the button
    // handlers.
    setObjectName(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    m_What = new QLineEdit(this);
    m_What->setObjectName(QStringLiteral("findWhat"));
    m_With = new QLineEdit(this);
    m_With->setObjectName(QStringLiteral("replaceWith"));
    m_Case = new QCheckBox(QStringLiteral("Match case"), this);
    m_Case->setObjectName(QStringLiteral("matchCase"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Find what:"), m_What);
    // In Find mode the replacement field still exists but is hidden, so m_With is never null.
    if (replace)
        form->addRow(QStringLiteral("Replace with:"), m_With);
    else
        m_With->hide();
    form->addRow(QString(), m_Case);
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    QPushButton* next =
        buttons->addButton(QStringLiteral("Find Next"), QDialogButtonBox::ActionRole);
    next->setObjectName(QStringLiteral("findNext"));
    // Enter in a field then runs Find Next.
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this,
            [this] { m_View->FindNext(m_What->text(), m_Case->isChecked()); });
    if (replace) {
        QPushButton* one =
            buttons->addButton(QStringLiteral("Replace"), QDialogButtonBox::ActionRole);
        one->setObjectName(QStringLiteral("replace"));
        connect(one, &QPushButton::clicked, this, [this] {
            m_View->ReplaceSelection(m_What->text(), m_With->text(), m_Case->isChecked());
        });
        QPushButton* all =
            buttons->addButton(QStringLiteral("Replace All"), QDialogButtonBox::ActionRole);
        all->setObjectName(QStringLiteral("replaceAll"));
        connect(all, &QPushButton::clicked, this, [this] {
            m_View->ReplaceAll(m_What->text(), m_With->text(), m_Case->isChecked());
        });
    }
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    auto* row = new QHBoxLayout(this);
    row->addLayout(form, 1);
    row->addWidget(buttons);
}

}  // namespace morvelin
