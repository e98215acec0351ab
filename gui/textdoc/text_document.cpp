/*
 * Loads, saves and closes an editable text that comes either from a file or from a program
 * attached as m_Source. OnOpenDocument notes the encoding and line ends of a file, the
 * QTextDocument holds the text with plain line feeds, and fileBytes puts both back for saving and
 * for the recovery copy. The modified flag lives in the QTextDocument and steers CanClose and
 * UpdateRecoveryCopy.
 */
#include "gui/textdoc/text_document.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextDocumentLayout>
#include <QStringDecoder>
#include <QTextDocument>

#include "core/document/document_rules.h"
#include "core/edit/edit_context.h"
#include "core/edit/text_writeback.h"
#include "core/io/regular_file.h"
#include "core/io/safe_write.h"
#include "core/recovery/recovery_store.h"
#include "core/ui/ui.h"
#include "gui/app/morvelin_app.h"
#include "gui/app/qt_ui.h"

namespace morvelin {

namespace {

bool IsValidUtf8(const QByteArray& bytes) {
    QStringDecoder d(QStringDecoder::Utf8);
    // The decoding runs only when its result is taken: discarding it would
    // leave hasError() false and read every Latin-1 file as UTF-8.
    const QString decoded = d.decode(bytes);
    return !d.hasError();
}

bool HasNonAscii(const QByteArray& bytes) {
    // The cast matters where char is signed: byte E9 would compare as -23 and pass for ASCII.
    for (char c : bytes)
        if (uchar(c) >= 0x80) return true;
    return false;
}

}  // namespace

CTextDocument::CTextDocument(QObject* parent) : QObject(parent), m_Text(new QTextDocument(this)) {
    // QPlainTextEdit needs a document with this layout, so it is in place before a view takes the
    // text.
    m_Text->setDocumentLayout(new QPlainTextDocumentLayout(m_Text));
    m_Text->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

CTextDocument::~CTextDocument() { DropRecoveryCopy(); }

bool CTextDocument::OpenFromProgram(EditDocument& source, const NdrDbase& db) {
    if (!OnOpenDocument(kProgramTextDocName)) return false;
    std::string text;
    if (!ProgramToText(source.Program(), text)) return false;
    // Attached only after the conversion has succeeded. Both are bare pointers, so DetachProgram
    // has to be called before the program document goes away.
    m_Source = &source;
    m_Db = &db;
    QString shown = toQ(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_Text->setPlainText(shown);
    m_Text->clearUndoRedoStacks();
    SetModified(false);
    return true;
}

// Without its source the text counts as untitled: CanClose then offers Cancel too and asks for a
// file name.
void CTextDocument::DetachProgram() {
    m_Source = nullptr;
    m_Db = nullptr;
}

bool CTextDocument::OnOpenDocument(const std::string& path) {
    m_Path = path;
    if (path == kProgramTextDocName) {
        m_Text->clear();
        SetModified(false);
        return true;
    }
    const FileRead file = ReadRegularFile(path, kMaxTextFileBytes);
    if (!file.ok) {
        m_Error = file.reason;
        return false;
    }
    m_Error.clear();
    // This does not copy: the bytes belong to `file` and hold only while it lives. The conversions
    // to QString below make their own copy.
    const QByteArray bytes = QByteArray::fromRawData(file.data.data(), qsizetype(file.data.size()));
    // Plain ASCII is the same in both encodings and leaves the flag false. The bytes C3 A9 are
    // read as one UTF-8 letter, while a lone E9 is not valid UTF-8 and is read as Latin-1.
    m_Utf8 = HasNonAscii(bytes) && IsValidUtf8(bytes);
    // Saving writes the lines back with the ends they came with.
    m_CrLf = bytes.contains("\r\n");
    m_Text->setPlainText(m_Utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes));
    m_Text->clearUndoRedoStacks();
    SetModified(false);
    return true;
}

std::string CTextDocument::Text() const {
    // Lines go back with CR LF, as Nodrel text and the device have them.
    QString t = m_Text->toPlainText();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return fromQ(t);
}

// The write-back needs both a program and the name kProgramTextSaveName; any other path writes a
// file. Whichever way fails, the text stays modified.
bool CTextDocument::OnSaveDocument(const std::string& path) {
    if (m_Source && path == kProgramTextSaveName) {
        if (!WriteBackText(Text(), *m_Db, *m_Source)) return false;
        SetModified(false);
        emit programWrittenBack();
        return true;
    }
    bool latin1 = true;
    const QByteArray bytes = fileBytes(latin1);
    if (std::string reason; !ReplaceFileSafely(
            path, std::string_view(bytes.constData(), size_t(bytes.size())), &reason)) {
        detailBox(path, kCannotWriteCaption, reason, BoxIcon::Warning, BoxButtons::Ok);
        return false;
    }
    // Name and encoding change only once the file is in place. A Latin-1 file that had to be
    // written as UTF-8 counts as UTF-8 from now on.
    m_Path = path;
    m_Utf8 = !latin1;
    SetModified(false);
    DropRecoveryCopy();
    return true;
}

QByteArray CTextDocument::fileBytes(bool& latin1) const {
    QString text = m_Text->toPlainText();
    if (m_CrLf) text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    latin1 = !m_Utf8;
    // One character beyond FF turns the whole text to UTF-8: an e with acute (E9) still fits
    // Latin-1, a euro sign (20AC) does not.
    for (QChar c : text)
        if (c.unicode() > 0xFF) latin1 = false;
    return latin1 ? text.toLatin1() : text.toUtf8();
}

void CTextDocument::UpdateRecoveryCopy(RecoveryStore& store) {
    if (m_Source || m_Path == kProgramTextDocName) return;
    if (!IsModified()) {
        DropRecoveryCopy();
        return;
    }
    bool latin1 = true;
    const QByteArray bytes = fileBytes(latin1);
    const std::string data(bytes.constData(), size_t(bytes.size()));
    const size_t hash = std::hash<std::string>{}(data);
    // Unchanged bytes are not written again, unless the store no longer has the copy.
    if (m_RecoveryNumber != 0 && hash == m_RecoveryHash && store.HasCopy(m_RecoveryNumber)) return;
    // The number is taken at the first need and then kept, so later writes go under the same one.
    if (m_RecoveryNumber == 0) m_RecoveryNumber = store.NewDocumentNumber();
    QString title = Title();
    if (title.isEmpty()) title = QStringLiteral("UNTITLED");
    // The hash is noted only after a successful write, so a failed one is tried again at the next
    // call.
    if (store.Write(m_RecoveryNumber, m_Path, fromQ(title), data, RecoveryKind::Text))
        m_RecoveryHash = hash;
}

void CTextDocument::DropRecoveryCopy() {
    if (m_RecoveryNumber == 0) return;
    if (CMorvelinApp* app = CMorvelinApp::Instance())
        if (RecoveryStore* store = app->Recovery()) store->Remove(m_RecoveryNumber);
    // Forgotten even when there is no store to ask; a second call then does nothing, and the next
    // change takes a new number.
    m_RecoveryNumber = 0;
    m_RecoveryHash = 0;
}

bool CTextDocument::OpenRecovered(const std::string& copyPath, const std::string& originalPath) {
    if (!OnOpenDocument(copyPath)) return false;
    // Loading has set the copy's path and cleared the modified flag, so both are set after it.
    // Being modified, the text is asked about in CanClose and gets a recovery copy of its own.
    m_Path = originalPath;
    SetModified(true);
    return true;
}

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
    if (a == BoxAnswer::No) {
        DropRecoveryCopy();  // the user gave the changes up
        return true;
    }
    if (a != BoxAnswer::Yes) return false;
    // An untitled text needs a name first. Cancelling the chooser keeps the window open, and so
    // does a save that fails.
    std::string path = m_Path;
    if (path.empty() || path == kProgramTextDocName) {
        const std::optional<std::string> chosen =
            ui().chooseSaveFile("Save As", path, {FileFilter{"Text (*.txt)", "*.txt"}}, "txt");
        if (!chosen) return false;
        path = *chosen;
    }
    return OnSaveDocument(path);
}

bool CTextDocument::IsModified() const { return m_Text->isModified(); }
void CTextDocument::SetModified(bool modified) { m_Text->setModified(modified); }

// "/a/notes.txt" gives "NOTES.TXT". An empty path gives an empty title, for which
// UpdateRecoveryCopy puts in a name of its own.
QString CTextDocument::Title() const {
    if (m_Path == kProgramTextDocName) return QString::fromLatin1(kProgramTextSaveName);
    return QFileInfo(pathToQ(m_Path)).fileName().toUpper();
}

}  // namespace morvelin
