/*
 * Binds one text document and its view to an MDI child window and carries out the menu commands
 * aimed at them. OnCommand runs a command and OnUpdateCommand reports whether it is available;
 * both return false for an id they do not handle. Saving picks its target from the document's path
 * name and whether a program is attached. The document's modification signal and both save methods
 * lead to UpdateTitle, which also refreshes the main window's caption.
 */
#include "gui/app/text_frame.h"

#include <QCloseEvent>
#include <QTextDocument>

#include "core/commands/commands.h"
#include "core/edit/text_writeback.h"
#include "core/ui/ui.h"
#include "gui/app/main_frame.h"
#include "gui/app/morvelin_app.h"
#include "gui/app/qt_ui.h"
#include "gui/graphic/graphic_print.h"
#include "gui/textdoc/text_document.h"
#include "gui/textdoc/text_view.h"

namespace morvelin {

// The document must not be null. The unique_ptr gives it up here, and setParent below makes the
// window its owner.
CTextFrame::CTextFrame(std::unique_ptr<CTextDocument> doc) : m_Doc(doc.release()) {
    setObjectName(QStringLiteral("TextFrame"));
    // An accepted close deletes the window and its document with it, so pointers to either must
    // not be kept past that.
    setAttribute(Qt::WA_DeleteOnClose);
    m_Doc->setParent(this);
    m_View = new CTextVw(m_Doc);
    setWidget(m_View);
    connect(m_Doc->TextDocument(), &QTextDocument::modificationChanged, this,
            &CTextFrame::UpdateTitle);
    UpdateTitle();
}

void CTextFrame::UpdateTitle() {
    QString title = m_Doc->Title();
    if (title.isEmpty()) title = QStringLiteral("UNTITLED");
    if (m_Doc->IsModified()) title += QLatin1Char('*');
    setWindowTitle(title);
    if (CMorvelinApp* app = CMorvelinApp::Instance())
        if (CMainFrame* f = app->MainFrame()) f->UpdateCaption();
}

bool CTextFrame::Save() {
    const std::string& path = m_Doc->PathName();
    bool ok;
    // kProgramTextDocName counts as a target only while a program is attached, and is then saved
    // under kProgramTextSaveName. Without a program it is treated like an empty path and leads to
    // SaveAs.
    if (m_Doc->HasProgram() && path == kProgramTextDocName)
        ok = m_Doc->OnSaveDocument(kProgramTextSaveName);
    else if (path.empty() || path == kProgramTextDocName)
        return SaveAs();
    else
        ok = m_Doc->OnSaveDocument(path);
    UpdateTitle();
    return ok;
}

bool CTextFrame::SaveAs() {
    std::string start = m_Doc->PathName();
    if (start == kProgramTextDocName) start = kProgramTextSaveName;
    const std::optional<std::string> chosen =
        ui().chooseSaveFile("Save As", start, {FileFilter{"Text (*.txt)", "*.txt"}}, ".txt");
    // Cancelling returns before DetachProgram, so the link to the program stays intact.
    if (!chosen || chosen->empty()) return false;
    // A text saved to a file of its own is no longer the program's text.
    m_Doc->DetachProgram();
    const bool ok = m_Doc->OnSaveDocument(*chosen);
    if (ok)
        if (CMorvelinApp* app = CMorvelinApp::Instance())
            app->AddToRecentFileList(pathToQ(*chosen));
    // Called explicitly because modificationChanged fires only when the flag changes, and saving
    // an unmodified text under a new name does not change it.
    UpdateTitle();
    return ok;
}

// True means the id was handled, not that the action succeeded: a cancelled Save As still returns
// true.
bool CTextFrame::OnCommand(int id) {
    switch (id) {
    case cmd::kFileSave: Save(); return true;
    case cmd::kFileSaveAs: SaveAs(); return true;
    case cmd::kFileClose: close(); return true;
    case cmd::kEditCut: m_View->cut(); return true;
    case cmd::kEditCopy: m_View->copy(); return true;
    case cmd::kEditPaste: m_View->paste(); return true;
    case cmd::kEditUndo: m_View->undo(); return true;
    case cmd::kEditRedo: m_View->redo(); return true;
    case cmd::kSelectAll: m_View->selectAll(); return true;
    case cmd::kEditFind: m_View->ShowFindDialog(false); return true;
    case cmd::kEditReplace: m_View->ShowFindDialog(true); return true;
    case cmd::kFilePrint:
    case cmd::kFilePrintPreview: RunTextPrint(*m_View, id == cmd::kFilePrintPreview); return true;
    default: return false;
    }
}

// The ids here have to match those in OnCommand.
bool CTextFrame::OnUpdateCommand(int id, CommandState& st) {
    switch (id) {
    case cmd::kFileSave:
    case cmd::kFileSaveAs:
    case cmd::kFileClose:
    case cmd::kSelectAll:
    case cmd::kEditFind:
    case cmd::kEditReplace:
    case cmd::kFilePrint:
    case cmd::kFilePrintPreview: st.enabled = true; return true;
    case cmd::kEditCut:
    case cmd::kEditCopy: st.enabled = m_View->textCursor().hasSelection(); return true;
    case cmd::kEditPaste: st.enabled = m_View->canPaste(); return true;
    case cmd::kEditUndo:
        st.enabled = m_Doc->TextDocument()->isUndoAvailable();
        st.text = QStringLiteral("&Undo\tCtrl+Z");
        return true;
    case cmd::kEditRedo:
        st.enabled = m_Doc->TextDocument()->isRedoAvailable();
        st.text = QStringLiteral("&Redo\tCtrl+Y");
        return true;
    default: return false;
    }
}

void CTextFrame::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open and so prevents its deletion.
    if (!m_Doc->CanClose()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

}  // namespace morvelin
