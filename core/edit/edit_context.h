// What the editing commands work on: the document (its program, undo
// history and modified flag), the view's selection and search state, and
// the module database.
#pragma once

#include <cstdint>
#include <memory>

#include "core/undo/live_ref.h"

namespace morvelin {

class Module;
class ModuleSelection;
class NdrDbase;
class NdrFile;
class UndoGroup;

// The document side of an editing command. The program document
// implements it; tests use SimpleEditDocument.
class EditDocument {
public:
    virtual ~EditDocument() = default;

    virtual NdrFile& Program() = 0;
    // The document's history root (may be null while none exists).
    virtual UndoGroup* History() = 0;
    virtual void SetModified(bool modified) = 0;
    virtual bool IsModified() const = 0;
    // Replaces the history by a new, empty root. Called after every module
    // of the program was replaced, so no step that refers to the destroyed
    // modules can be undone. ResetHistoryRoot does the work.
    virtual void ClearHistory() = 0;
    // True once the history was cleared while the program differed from
    // its file: undoing back to an empty history then no longer means
    // "unchanged", so Undo leaves the modified flag set.
    virtual bool HistoryWasCleared() const = 0;
    // 0 in an ordinary document; a SuperModule editing document has its
    // parent's level + 1.
    virtual int NestingLevel() const { return 0; }
};

// Replaces `root` by a fresh history root (its own parent). The new root is
// made current when the old one was current or no group was; otherwise the
// current group (another document's) stays current.
void ResetHistoryRoot(std::unique_ptr<UndoGroup>& root);

// A document that is only a program, a history and a modified flag: the
// text write-back, the command-line tool and the tests use it.
class SimpleEditDocument : public EditDocument {
public:
    // Creates the history root and makes it current.
    explicit SimpleEditDocument(NdrFile& program);
    ~SimpleEditDocument() override;

    NdrFile& Program() override { return m_Program; }
    UndoGroup* History() override { return m_History.get(); }
    void SetModified(bool modified) override { m_Modified = modified; }
    bool IsModified() const override { return m_Modified; }
    void ClearHistory() override;
    bool HistoryWasCleared() const override { return m_Cleared; }
    int NestingLevel() const override { return m_Level; }
    void SetNestingLevel(int level) { m_Level = level; }

private:
    NdrFile& m_Program;
    std::unique_ptr<UndoGroup> m_History;
    bool m_Modified = false;
    bool m_Cleared = false;
    int m_Level = 0;
};

// The state of Find (F2) and Find next (F3), kept by the view.
struct FindState {
    LiveRef<Module> target;  // whose references are searched
    LiveRef<Module> next;    // where the search continues
    bool pending = false;    // F3 is available
    bool atEnd = false;      // every module has been examined
    uint16_t lineCount = 0;  // modules passed so far
};

struct EditContext {
    EditDocument& doc;
    ModuleSelection& selection;
    const NdrDbase& db;
    FindState* search = nullptr;  // the view's; Find needs it

    NdrFile& program() const { return doc.Program(); }
    void markModified() const { doc.SetModified(true); }
};

}  // namespace morvelin
