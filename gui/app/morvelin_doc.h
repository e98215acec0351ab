// The program document: one Nodrel program while it is edited, with its
// undo history, its title and path marking, and New, Open, Save and the
// save question.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/document/document_io.h"
#include "core/document/document_rules.h"
#include "core/edit/edit_context.h"
#include "core/supermod/smod_editor.h"
#include "core/undo/live_ref.h"
#include "gui/app/command_target.h"

namespace morvelin {

class CMorvelinApp;
class ProgramView;
class CTextDocument;
class NdrFile;
class Module;
class SModule;
class RecoveryStore;
class DocumentHistory;
class UndoGroup;

class CMorvelinDoc : public QObject, public CommandTarget {
    Q_OBJECT
public:
    explicit CMorvelinDoc(CMorvelinApp* app);
    ~CMorvelinDoc() override;

    // New: the empty program titled "Empty", path "untitled.ndx". False
    // when no module database can be loaded.
    bool OnNewDocument();
    // Open: reads the file (" SUPERMOD" gives an empty program). False,
    // after the reason was shown, when the file cannot be read.
    bool OnOpenDocument(const std::string& path);
    // A program received from the device, as Nodrel text: path
    // "untitled.ndr" (entered in the recent-file list), the program
    // emptied and the text read into it.
    bool LoadReceivedText(const std::string& text);
    // A program from the device that no window waited for, in this new
    // document: path "from the Vortan.ndr" (no file, not in the recent
    // list), modified so that closing asks to save it.
    bool LoadArrivedText(const std::string& text);
    // Save document (path): writable test, backup, write. Asks first when
    // `path` is the document's file and it changed on disk since it was
    // read or saved here.
    bool OnSaveDocument(const std::string& path);
    // The file on disk that this document's program was read from (or, for
    // a recovered program, stands for): later saves to it compare it with
    // what it is then.
    void KnowFileOnDisk(const std::string& path);
    // Read-only: opened while another editor has the file; Save asks for
    // another name, and the file is never written from here.
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_ReadOnly; }
    // Whether the document's windows say " [read-only]" after the title:
    // opened read-only, or its file on disk may not be written. The file
    // is looked at when the path is set and when a window of the document
    // comes to the front (CheckFileWritable).
    bool ShowsReadOnly() const { return m_ReadOnly || m_FileReadOnly; }
    void CheckFileWritable();
    // The title with that mark: the caption of the document's windows.
    std::string Caption() const;
    // Tells other editors that this one has the file open for editing (a
    // lock in the recovery folder), for as long as it is this document's.
    void HoldFile(const std::string& path);

    // The Save and Save As commands (path mark removed while saving).
    bool DoFileSave();
    bool DoSaveAs();
    // The save question before the document closes; false when the user
    // cancelled (the close stops).
    bool SaveModified();
    // Commits the in-place editor of every view; false when one refused
    // its value (its editor stays open).
    bool CommitPendingEdits();

    // False: the document was written (its history's saved point is
    // here). True: a change its history does not hold was made. Every
    // change recorded in the history marks the document by itself, and
    // Undo or Redo back to the saved point unmarks it.
    void SetModifiedFlag(bool flag);
    bool IsModified() const { return m_State.IsModified(); }
    const std::string& GetPathName() const { return m_State.PathName(); }
    // The file the program was read from or last saved to.
    std::string SavedPath() const { return m_State.UnmarkedPath(); }
    // A program from the device opened apart: the document it was kept
    // apart from (the one worked on when it came), while that is open.
    void SetArrivedFor(CMorvelinDoc* doc) { m_ArrivedFor = doc; }
    CMorvelinDoc* ArrivedFor() const { return m_ArrivedFor; }
    const std::string& GetTitle() const { return m_State.Title(); }
    // Sets the path name (and so the title); optionally enters it in the
    // recent-file list.
    void SetPathName(const std::string& path, bool addToRecentFiles);
    void SetTitle(const std::string& title);

    NdrFile* Program() const { return m_Program.get(); }
    UndoGroup* UndoHistory() const;
    // What the editing commands work on: this document's program, history
    // and modified flag.
    EditDocument& Editing() { return m_Editing; }
    // Replaces the history by an empty one: after every module of the
    // program was replaced no older step may be undone. A modified
    // document stays modified.
    void ClearHistory();

    // "as Text": a general text document made from this program writes
    // its text back here on save. It is told when this document goes.
    void AttachTextDocument(CTextDocument* text);
    // 0 for an ordinary document; a SuperModule editing document has its
    // parent's level + 1.
    int NestingLevel() const { return m_NestingLevel; }
    // The view that opened a SuperModule editing document; none here.
    ProgramView* ParentView() const;

    // SuperModule editing: fills this (just opened " SUPERMOD") document
    // with the inside of `smod`, a module of the parent view's program.
    bool FillSuperModuleEditor(ProgramView* parent, SModule& smod);
    bool IsSuperModuleEditor() const { return m_ParentDoc != nullptr || !m_ParentView.isNull(); }
    CMorvelinDoc* ParentDocument() const { return m_ParentDoc; }
    SModule* EditedSuperModule() const;
    const std::vector<ExternalLink>& ExternalLinks() const { return m_Links; }
    // By identity number, the outside source each input fed from outside
    // shows in a SuperModule editing window's text; empty otherwise.
    const std::unordered_map<uint32_t, std::string>& OutsideTexts() const { return m_OutsideTexts; }
    // Puts the window's modules back into the parent program in place of
    // the edited SuperModule ("Save changes" on closing). False when the
    // parent or the SuperModule is gone.
    bool CommitToParent();

    // Views.
    const QList<ProgramView*>& Views() const { return m_Views; }
    void AddView(ProgramView* view);
    void RemoveView(ProgramView* view);
    // `view` takes the place of `old` in the list (a change of view mode).
    void ReplaceView(ProgramView* old, ProgramView* view);
    void SetParentView(ProgramView* view) { m_ParentView = view; }
    // Repaints every view but `sender`.
    void UpdateAllViews(ProgramView* sender);
    // The history changed (a command, Undo, Redo, a save): the caption
    // shows the modified state now, and every view repaints once the
    // event loop runs again.
    void HistoryChanged();

    // Recovery: the copy of this document's program in the recovery store,
    // written when the document is modified and changed since the last
    // copy (in the extended form, or the plain form for a program beyond
    // the extended form's limits); removed when the document is
    // unmodified (saved, or undone back to its file) or closed.
    void UpdateRecoveryCopy(RecoveryStore& store);
    void DropRecoveryCopy();
    bool HasRecoveryCopy() const { return m_RecoveryNumber != 0; }

    // CommandTarget
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

signals:
    void titleChanged();

private:
    bool saveWithPath(const std::string& path);
    void makeProgram();
    void showModified();

    CMorvelinApp* m_App;
    DocumentState m_State;
    std::unique_ptr<DocumentHistory> m_History;
    std::unique_ptr<NdrFile> m_Program;
    QList<ProgramView*> m_Views;
    QPointer<ProgramView> m_ParentView;
    QPointer<CMorvelinDoc> m_ParentDoc;
    QPointer<CMorvelinDoc> m_ArrivedFor;
    LiveRef<Module> m_EditedSModule;
    std::vector<ExternalLink> m_Links;
    std::unordered_map<uint32_t, std::string> m_OutsideTexts;
    int m_NestingLevel = 0;
    bool m_RepaintPending = false;
    QList<QPointer<CTextDocument>> m_TextDocuments;
    int m_RecoveryNumber = 0;  // the copy in the recovery store; 0 for none
    // What the program's state is known by: a counter of the document's
    // own changes (shown, flagged, history replaced) and the history's
    // newest step and count. A copy is written only when it moved.
    struct ChangeStamp {
        uint64_t changes = 0;
        uint64_t position = 0;
        int recorded = 0;
        bool operator==(const ChangeStamp&) const = default;
    };
    ChangeStamp currentStamp() const;
    uint64_t m_Changes = 0;
    ChangeStamp m_CopiedAt;  // of the copy last written
    void releaseHeldFile();
    bool m_ReadOnly = false;
    bool m_FileReadOnly = false;  // the file on disk may not be written
    std::string m_HeldPath;       // the file whose open lock this document holds
    std::string m_DiskPath;       // the file read or last saved; empty for none
    DiskStamp m_DiskStamp;        // as it was then

    class EditAdapter : public EditDocument {
    public:
        explicit EditAdapter(CMorvelinDoc& doc) : m_Doc(doc) {}
        NdrFile& Program() override { return *m_Doc.m_Program; }
        UndoGroup* History() override { return m_Doc.UndoHistory(); }
        void SetModified(bool modified) override { m_Doc.SetModifiedFlag(modified); }
        bool IsModified() const override { return m_Doc.IsModified(); }
        void ClearHistory() override { m_Doc.ClearHistory(); }
        int NestingLevel() const override { return m_Doc.m_NestingLevel; }

    private:
        CMorvelinDoc& m_Doc;
    };
    EditAdapter m_Editing{*this};
};

}  // namespace morvelin
