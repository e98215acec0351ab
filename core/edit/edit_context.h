// What the editing commands work on: the document (its program and the
// undo history its modified state follows), the view's selection and
// search state, and the module database.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/undo/live_ref.h"

namespace morvelin {

class Module;
class ModuleSelection;
class NdrDbase;
class NdrFile;
class DocumentHistory;
class UndoGroup;

// The document side of an editing command. The program document
// implements it; tests use SimpleEditDocument.
class EditDocument {
public:
    virtual ~EditDocument() = default;

    virtual NdrFile& Program() = 0;
    // The document's history root (may be null while none exists).
    virtual UndoGroup* History() = 0;
    // False: the document was written, its history's saved point is here.
    // True: a change the history does not hold was made (one made while
    // nothing recorded); modified until the next save.
    virtual void SetModified(bool modified) = 0;
    // Whether the program differs from its file: the history stands off
    // its saved point, or a change outside it was made.
    virtual bool IsModified() const = 0;
    // Replaces the history by a new, empty root. Called after every module
    // of the program was replaced, so no step that refers to the destroyed
    // modules can be undone. A document modified then stays modified
    // whatever is undone afterwards.
    virtual void ClearHistory() = 0;
    // 0 in an ordinary document; a SuperModule editing document has its
    // parent's level + 1.
    virtual int NestingLevel() const { return 0; }
};

// A document that is only a program and a history: the text write-back,
// the command-line tool and the tests use it.
class SimpleEditDocument : public EditDocument {
public:
    // Creates the history root and makes it current.
    explicit SimpleEditDocument(NdrFile& program);
    ~SimpleEditDocument() override;

    NdrFile& Program() override { return m_Program; }
    UndoGroup* History() override;
    void SetModified(bool modified) override;
    bool IsModified() const override;
    void ClearHistory() override;
    int NestingLevel() const override { return m_Level; }
    void SetNestingLevel(int level) { m_Level = level; }

private:
    NdrFile& m_Program;
    std::unique_ptr<DocumentHistory> m_History;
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

// Where modules a command adds go. The graphic window gives one that puts
// them on free space in what it shows; without one they stay where the
// program's AddModule put them (the text view has no places).
class ModulePlacer {
public:
    virtual ~ModulePlacer() = default;
    // `added` are in the program already; keepArrangement: move them as
    // one block (a paste), else one by one.
    virtual void PlaceAdded(NdrFile& program, const std::vector<Module*>& added,
                            bool keepArrangement) const = 0;
};

// Every command that changes the program opens a HistoryScope on
// history() first, so that what it records goes into its own document's
// history whichever window was in front.
struct EditContext {
    EditDocument& doc;
    ModuleSelection& selection;
    const NdrDbase& db;
    FindState* search = nullptr;  // the view's; Find needs it
    const ModulePlacer* placer = nullptr;

    NdrFile& program() const { return doc.Program(); }
    // The document's history: every command records its group there.
    UndoGroup* history() const { return doc.History(); }
};

}  // namespace morvelin
