#include "gui/app/morvelin_doc.h"

#include <QFileInfo>

#include "core/commands/commands.h"
#include "core/document/document_io.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/ndr_file.h"
#include "core/recovery/recovery_store.h"
#include "core/supermod/smodule.h"
#include "core/ui/ui.h"
#include "core/undo/document_history.h"
#include "core/undo/undo.h"
#include "gui/app/child_frame.h"
#include "gui/app/main_frame.h"
#include "gui/app/morvelin_app.h"
#include "gui/app/qt_ui.h"
#include "gui/diff/compare_window.h"
#include "gui/textdoc/text_document.h"
#include "gui/textview/program_view.h"

namespace morvelin {

CMorvelinDoc::CMorvelinDoc(CMorvelinApp* app)
    : m_App(app), m_History(std::make_unique<DocumentHistory>(false)) {
    m_History->SetListener([this] { HistoryChanged(); });
    makeProgram();
}

UndoGroup* CMorvelinDoc::UndoHistory() const { return m_History ? m_History->Root() : nullptr; }

CMorvelinDoc::~CMorvelinDoc() {
    // Closed, whether saved or not: its unsaved work is not to be offered.
    DropRecoveryCopy();
    releaseHeldFile();
    for (ProgramView* v : m_Views) v->disconnect(this);
    // Texts made from this program stay open as plain texts.
    for (const QPointer<CTextDocument>& t : m_TextDocuments)
        if (t) t->DetachProgram();
    // Nothing records into the history that goes with the program.
    HistoryScope closing(CurrentUndoGroup() == UndoHistory() ? nullptr : CurrentUndoGroup());
    m_History->SetListener(nullptr);
    m_Program.reset();
    m_History.reset();
}

void CMorvelinDoc::makeProgram() {
    m_Program = std::make_unique<NdrFile>(m_App->MainFrame()->Database());
}

bool CMorvelinDoc::OnNewDocument() {
    if (!m_App->EnsureDatabase(true)) return false;
    makeProgram();
    {
        SuppressUndo quiet;
        m_Program->LoadNew(kNewProgramTitle);
    }
    SetPathName(kUntitledProgramPath, false);
    return true;
}

bool CMorvelinDoc::OnOpenDocument(const std::string& path) {
    if (!m_App->EnsureDatabase(true)) return false;
    makeProgram();
    if (!OpenProgramFile(*m_Program, path)) return false;
    KnowFileOnDisk(path);
    return true;
}

void CMorvelinDoc::HoldFile(const std::string& path) {
    if (path == m_HeldPath) return;
    releaseHeldFile();
    RecoveryStore* store = m_App->Recovery();
    if (store && store->HoldOpenFile(path)) m_HeldPath = path;
}

void CMorvelinDoc::releaseHeldFile() {
    if (m_HeldPath.empty()) return;
    if (RecoveryStore* store = m_App->Recovery()) store->ReleaseOpenFile(m_HeldPath);
    m_HeldPath.clear();
}

void CMorvelinDoc::KnowFileOnDisk(const std::string& path) {
    m_DiskPath = path;
    m_DiskStamp = StampOnDisk(path);
}

void CMorvelinDoc::ClearHistory() {
    ++m_Changes;
    m_History->Reset(IsModified());
}

void CMorvelinDoc::AttachTextDocument(CTextDocument* text) {
    m_TextDocuments.removeAll(nullptr);
    if (text && !m_TextDocuments.contains(text)) m_TextDocuments.append(text);
}

bool CMorvelinDoc::LoadReceivedText(const std::string& text) {
    const bool ok = LoadReceivedProgram(m_State, *m_Program, text);
    // Every module was replaced: no older step may be undone.
    ClearHistory();
    // A program that has no file of its own stays out of the recent-file
    // list. A document changed since the request was sent stays modified,
    // and its title and path show it.
    if (IsModified()) {
        m_State.MarkPath(true);
        m_State.SetTitle(m_State.Title() + "*");
    }
    emit titleChanged();
    if (CMainFrame* f = m_App->MainFrame()) f->UpdateCaption();
    UpdateAllViews(nullptr);
    // A program whose signals could not all be found is read in Nodrel
    // mode: its windows show it as text then.
    m_App->MatchViewsToMode(this);
    return ok;
}

bool CMorvelinDoc::LoadArrivedText(const std::string& text) {
    const bool ok = LoadReceivedProgram(m_State, *m_Program, text);
    m_State.SetPathName(kArrivedProgramPath);
    ClearHistory();
    SetModifiedFlag(true);
    emit titleChanged();
    UpdateAllViews(nullptr);
    return ok;
}

bool CMorvelinDoc::OnSaveDocument(const std::string& path) {
    // The file this document was read from or last saved to may have been
    // changed elsewhere since: not replaced without a question.
    if (!m_DiskPath.empty() && path == m_DiskPath && !MayReplaceFileOnDisk(path, m_DiskStamp))
        return false;
    // Nor a file that another running editor has open for editing.
    if (RecoveryStore* store = m_App->Recovery();
        store && store->OpenElsewhere(path) &&
        ui().messageBox(path + "\n" + kSaveOpenElsewhereText, kOpenElsewhereCaption,
                        BoxIcon::Warning, BoxButtons::YesNo) != BoxAnswer::Yes)
        return false;
    if (!SaveProgramFile(*m_Program, path)) return false;
    KnowFileOnDisk(path);
    // The file now holds the program as the history stands: here is its
    // saved point.
    SetModifiedFlag(false);
    DropRecoveryCopy();
    return true;
}

CMorvelinDoc::ChangeStamp CMorvelinDoc::currentStamp() const {
    const UndoGroup* root = UndoHistory();
    return {m_Changes, root ? root->Position() : 0, root ? root->RecordedCount() : 0};
}

void CMorvelinDoc::UpdateRecoveryCopy(RecoveryStore& store) {
    if (!m_Program || m_NestingLevel != 0) return;
    if (!IsModified()) {
        DropRecoveryCopy();
        return;
    }
    // Nothing changed since the last copy: nothing to do, and nothing to
    // serialise to find that out.
    const ChangeStamp now = currentStamp();
    if (m_RecoveryNumber != 0 && now == m_CopiedAt && store.HasCopy(m_RecoveryNumber)) return;
    std::string bytes, error;
    // Storing does not change the program: it keeps the file version it
    // was read with, which its own Save decides on.
    const uint16_t version = m_Program->m_FileVersion;
    RecoveryKind kind = RecoveryKind::Program;
    if (!ProgramArchive(*m_Program, bytes, error)) {
        // Beyond what the extended form holds: the plain form has no such
        // limit and keeps every module, value, connection and place.
        bytes = ProgramText(*m_Program);
        kind = RecoveryKind::PlainProgram;
    }
    m_Program->m_FileVersion = version;
    if (m_RecoveryNumber == 0) m_RecoveryNumber = store.NewDocumentNumber();
    std::string title = m_State.Title();
    if (!title.empty() && title.back() == '*') title.pop_back();
    // A copy that cannot be written (a full disk, say) is reported once
    // by the store.
    if (store.Write(m_RecoveryNumber, m_State.UnmarkedPath(), title, bytes, kind)) m_CopiedAt = now;
}

void CMorvelinDoc::DropRecoveryCopy() {
    if (m_RecoveryNumber == 0) return;
    if (RecoveryStore* store = m_App->Recovery()) store->Remove(m_RecoveryNumber);
    m_RecoveryNumber = 0;
    m_CopiedAt = {};
}

void CMorvelinDoc::SetModifiedFlag(bool flag) {
    ++m_Changes;
    if (flag)
        m_History->MarkChangedOutside();
    else
        m_History->MarkSaved();
    showModified();
}

void CMorvelinDoc::showModified() {
    const bool flag = m_History && m_History->IsModified();
    if (flag == m_State.IsModified()) return;
    m_State.SetModifiedFlag(flag);
    emit titleChanged();
    if (CMainFrame* f = m_App->MainFrame()) f->UpdateCaption();
}

void CMorvelinDoc::HistoryChanged() {
    // A recorded, undone or redone step: the recovery copy must follow.
    ++m_Changes;
    showModified();
    if (m_RepaintPending) return;
    m_RepaintPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_RepaintPending = false;
            for (ProgramView* v : m_Views) v->viewport()->update();
        },
        Qt::QueuedConnection);
}

void CMorvelinDoc::SetPathName(const std::string& path, bool addToRecentFiles) {
    m_State.SetPathName(path);
    m_FileReadOnly = !WhyNotWritable(m_State.UnmarkedPath()).empty();
    if (addToRecentFiles) m_App->AddToRecentFileList(pathToQ(path));
    emit titleChanged();
    if (CMainFrame* f = m_App->MainFrame()) f->UpdateCaption();
}

void CMorvelinDoc::SetReadOnly(bool readOnly) {
    if (readOnly == m_ReadOnly) return;
    m_ReadOnly = readOnly;
    emit titleChanged();
    if (CMainFrame* f = m_App->MainFrame()) f->UpdateCaption();
}

void CMorvelinDoc::CheckFileWritable() {
    const bool readOnly = !WhyNotWritable(m_State.UnmarkedPath()).empty();
    if (readOnly == m_FileReadOnly) return;
    m_FileReadOnly = readOnly;
    emit titleChanged();
    if (CMainFrame* f = m_App->MainFrame()) f->UpdateCaption();
}

std::string CMorvelinDoc::Caption() const {
    return ShowsReadOnly() ? GetTitle() + kReadOnlyMark : GetTitle();
}

void CMorvelinDoc::SetTitle(const std::string& title) {
    m_State.SetTitle(title);
    emit titleChanged();
    if (CMainFrame* f = m_App->MainFrame()) f->UpdateCaption();
}

bool CMorvelinDoc::saveWithPath(const std::string& path) {
    if (!OnSaveDocument(path)) return false;
    // Saved under a name of its own: an ordinary document of that file.
    m_ReadOnly = false;
    HoldFile(path);
    // The saved path becomes the document's path and enters the list.
    SetPathName(path, true);
    return true;
}

bool CMorvelinDoc::CommitPendingEdits() {
    for (ProgramView* v : m_Views)
        if (!v->CommitFieldEdit()) return false;
    return true;
}

bool CMorvelinDoc::DoSaveAs() {
    if (!CommitPendingEdits()) return false;
    m_State.MarkPath(false);
    std::string start = m_State.PathName();
    if (!CanSaveInPlace(start) && !QFileInfo(pathToQ(start)).isAbsolute())
        start = pathFromQ(QFileInfo(pathToQ(start)).absoluteFilePath());
    const std::vector<FileFilter> filters = {{"Nodrels (*.ndx,*.ndr)", "*.ndx *.ndr"},
                                             {"All Files (*.*)", "*"}};
    const std::optional<std::string> chosen =
        ui().chooseSaveFile("Save As", start, filters, ".ndx");
    bool ok = false;
    if (chosen && !chosen->empty()) ok = saveWithPath(*chosen);
    m_State.MarkPath(m_State.IsModified());
    emit titleChanged();
    return ok;
}

bool CMorvelinDoc::DoFileSave() {
    if (!CommitPendingEdits()) return false;
    m_State.MarkPath(false);
    const std::string path = m_State.PathName();
    if (m_ReadOnly || !CanSaveInPlace(path)) {
        // No file of its own yet, or a file that may not be written: ask
        // for another name, after saying why for a file that exists.
        m_State.MarkPath(m_State.IsModified());
        const std::string why = m_ReadOnly ? std::string() : WhyNotWritable(path);
        if (!why.empty()) {
            CheckFileWritable();
            ui().messageBox(NotWritableSaveText(path, why), kCannotWriteCaption, BoxIcon::Warning,
                            BoxButtons::Ok);
        }
        return DoSaveAs();
    }
    const bool ok = saveWithPath(path);
    m_State.MarkPath(m_State.IsModified());
    emit titleChanged();
    return ok;
}

bool CMorvelinDoc::SaveModified() {
    // First: a value typed but not confirmed may be what makes it modified.
    if (!CommitPendingEdits()) return false;
    if (!IsModified()) return true;
    if (IsSuperModuleEditor()) {
        SModule* s = EditedSuperModule();
        const std::string question =
            s ? SaveSuperModuleQuestion(*s) : std::string("Save changes to \"\" ?");
        const BoxAnswer a = ui().messageBox(question, kSuperModuleEditorCaption, BoxIcon::Question,
                                            BoxButtons::YesNoCancel);
        // Cancel keeps the window and its changes open.
        if (a == BoxAnswer::Cancel) return false;
        if (a == BoxAnswer::Yes) CommitToParent();
        // Either way the window closes without asking again.
        SetModifiedFlag(false);
        return true;
    }
    m_State.MarkPath(false);
    const std::string shown = m_State.PathName().empty() ? "Untitled" : m_State.PathName();
    const BoxAnswer a = ui().messageBox("Save Changes to " + shown + "?", std::string(),
                                        BoxIcon::Question, BoxButtons::YesNoCancel);
    m_State.MarkPath(m_State.IsModified());
    if (a == BoxAnswer::Cancel) return false;
    if (a == BoxAnswer::No) return true;
    return DoFileSave();
}

bool CMorvelinDoc::FillSuperModuleEditor(ProgramView* parent, SModule& smod) {
    if (!parent || !parent->GetDocument()) return false;
    CMorvelinDoc* pdoc = parent->GetDocument();
    makeProgram();
    if (!morvelin::FillSuperModuleEditor(smod, *pdoc->Program(), *m_Program, m_Links)) return false;
    m_OutsideTexts.clear();
    for (const ExternalLink& l : m_Links) m_OutsideTexts[l.inner] = l.shown;
    m_ParentView = parent;
    m_ParentDoc = pdoc;
    m_EditedSModule = LiveRef<Module>(&smod);
    m_NestingLevel = pdoc->NestingLevel() + 1;
    SetPathName(kSuperModulePath, false);
    SetTitle(kEditingSuperModuleTitle + smod.TypeName());
    return true;
}

ProgramView* CMorvelinDoc::ParentView() const { return m_ParentView.data(); }

SModule* CMorvelinDoc::EditedSuperModule() const {
    Module* m = m_EditedSModule.get();
    return m && m->IsSuperModule() ? static_cast<SModule*>(m) : nullptr;
}

bool CMorvelinDoc::CommitToParent() {
    CMorvelinDoc* pdoc = m_ParentDoc;
    SModule* s = EditedSuperModule();
    if (!pdoc || !s) return false;
    // The commit is one entry in the parent's history.
    UndoGroup* previous = CurrentUndoGroup();
    SetCurrentUndoGroup(pdoc->UndoHistory());
    SModule* n = CommitSuperModuleEditor(*pdoc->Program(), s, *m_Program, m_Links);
    SetCurrentUndoGroup(previous == UndoHistory() ? pdoc->UndoHistory() : previous);
    if (!n) return false;
    m_EditedSModule = LiveRef<Module>(n);
    for (ProgramView* v : pdoc->Views()) {
        v->Selection().Clear();
        if (v == m_ParentView) v->Selection().SelectModule(n, 0);
        v->RefreshLayout();
        v->viewport()->update();
    }
    return true;
}

void CMorvelinDoc::AddView(ProgramView* view) {
    if (!m_Views.contains(view)) m_Views.append(view);
}

void CMorvelinDoc::RemoveView(ProgramView* view) { m_Views.removeAll(view); }

void CMorvelinDoc::ReplaceView(ProgramView* old, ProgramView* view) {
    m_Views.removeAll(view);
    const qsizetype at = m_Views.indexOf(old);
    if (at < 0)
        m_Views.append(view);
    else
        m_Views[at] = view;
}

void CMorvelinDoc::UpdateAllViews(ProgramView* sender) {
    // Every change that is shown is one the recovery copy must take.
    ++m_Changes;
    for (ProgramView* v : m_Views)
        if (v != sender) v->ModelChanged();
}

bool CMorvelinDoc::OnCommand(int id) {
    switch (id) {
    case cmd::kFileSave:
    case cmd::kFileSaveAs:
        // A SuperModule editing window has no file: its changes go into
        // the SuperModule when it closes.
        if (IsSuperModuleEditor()) return true;
        if (id == cmd::kFileSave)
            DoFileSave();
        else
            DoSaveAs();
        return true;
    case cmd::kFileClose:
        // Closing the document closes all its windows (one question). Its
        // SuperModule editing windows close before it is asked: their
        // changes go into it.
        if (!m_App->CloseSuperModuleEditors(this) || !SaveModified()) return true;
        SetModifiedFlag(false);
        for (ProgramView* v : QList<ProgramView*>(m_Views))
            if (auto* c = qobject_cast<CChildFrame*>(v->parentWidget())) c->close();
        return true;
    case cmd::kWindowNew: m_App->CreateView(this); return true;
    default: return RunCompareCommand(this, id);
    }
}

bool CMorvelinDoc::OnUpdateCommand(int id, CommandState& st) {
    switch (id) {
    case cmd::kFileSave:
        // Also for a file that may not be written: Save says why and asks
        // for another name.
        st.enabled = !IsSuperModuleEditor();
        return true;
    case cmd::kFileSaveAs: st.enabled = !IsSuperModuleEditor(); return true;
    case cmd::kFileClose:
    case cmd::kWindowNew: st.enabled = true; return true;
    default: return UpdateCompareCommand(this, id, st);
    }
}

}  // namespace morvelin
