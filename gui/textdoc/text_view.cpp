/*
 * Adds searching, replacing and sending to a plain text editor that works on the text of a
 * CTextDocument. FindNext selects each hit with the view's cursor, so the next search goes on from
 * there and ReplaceSelection can tell whether a hit is waiting to be replaced. Sending only emits
 * the text; whoever is connected to sendRequested does the rest.
 */
#include "gui/textdoc/text_view.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>

#include "core/edit/text_writeback.h"
#include "core/ui/ui.h"
#include "gui/app/qt_ui.h"
#include "gui/dialogs/find_replace_dialog.h"
#include "gui/textdoc/text_document.h"

namespace morvelin {

CTextVw::CTextVw(CTextDocument* doc, QWidget* parent) : QPlainTextEdit(parent), m_Doc(doc) {
    setObjectName(QStringLiteral("CTextVw"));
    // The text is shared, not copied: typing here sets the modified flag that the document reads.
    setDocument(doc->TextDocument());
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWindowTitle(doc->Title());
}

bool CTextVw::FindNext(const QString& what, bool matchCase, bool quiet) {
    if (what.isEmpty()) return false;
    const QTextDocument::FindFlags flags =
        matchCase ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
    // The search starts behind a selected hit, so repeating it moves on. After the wrap the only
    // hit in a text is found again.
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

bool CTextVw::ReplaceSelection(const QString& what, const QString& with, bool matchCase) {
    QTextCursor c = textCursor();
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The selection is replaced only when it is itself a hit; otherwise the call just finds one.
    // The result tells of the next hit, not of the replacement.
    if (c.hasSelection() && c.selectedText().compare(what, cs) == 0) {
        c.insertText(with);
        setTextCursor(c);
    }
    return FindNext(what, matchCase);
}

int CTextVw::ReplaceAll(const QString& what, const QString& with, bool matchCase) {
    if (what.isEmpty()) return 0;
    const QTextDocument::FindFlags flags =
        matchCase ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
    int n = 0;
    // A cursor of its own holds the edit block, because `c` is assigned anew with every hit.
    QTextCursor edit(document());
    edit.beginEditBlock();  // one Undo takes back every replacement
    QTextCursor c = document()->find(what, QTextCursor(document()), flags);
    while (!c.isNull()) {
        c.insertText(with);
        ++n;
        // The search goes on behind the inserted text, so the loop ends even when `with` contains
        // `what`: replacing "a" by "aa" in "aba" gives "aabaa" and 2.
        c = document()->find(what, c, flags);
    }
    edit.endEditBlock();
    if (!n)
        messageBox("Cannot find \"" + fromQ(what) + "\"", "", BoxIcon::Information, BoxButtons::Ok);
    return n;
}

void CTextVw::ShowFindDialog(bool replace) {
    if (m_Find) m_Find->close();
    auto* d = new FindReplaceDialog(this, replace);
    d->setAttribute(Qt::WA_DeleteOnClose);
    // Qt marks line breaks in a selection with the paragraph separator; a selection over several
    // lines is not offered as the search text.
    const QString selected = textCursor().selectedText();
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        d->FindEdit()->setText(selected);
    m_Find = d;
    d->show();
}

bool CTextVw::RequestSend() {
    // Text() has CR LF line ends, so each line break adds two to the length compared with the
    // limit.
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
    // Ctrl+H is tested by itself because the standard Replace key is not Ctrl+H on every platform.
    if (event->matches(QKeySequence::Replace) ||
        (event->key() == Qt::Key_H && event->modifiers() == Qt::ControlModifier)) {
        ShowFindDialog(true);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace morvelin
