#include "core/edit/edit_context.h"

#include "core/program/ndr_file.h"
#include "core/undo/undo.h"

namespace morvelin {

void ResetHistoryRoot(std::unique_ptr<UndoGroup>& root) {
    UndoGroup* current = CurrentUndoGroup();
    const bool wasCurrent = current == nullptr || current == root.get();
    // The old root's steps go first; the new root must be a root of its
    // own, so nothing may be current while it is made.
    root.reset();
    UndoGroup* other = wasCurrent ? nullptr : CurrentUndoGroup();
    SetCurrentUndoGroup(nullptr);
    root = std::make_unique<UndoGroup>(std::string(), true);
    if (!wasCurrent) SetCurrentUndoGroup(other);
}

SimpleEditDocument::SimpleEditDocument(NdrFile& program) : m_Program(program) {
    // A new document's history is current, and a root of its own.
    SetCurrentUndoGroup(nullptr);
    m_History = std::make_unique<UndoGroup>(std::string(), true);
}

SimpleEditDocument::~SimpleEditDocument() { m_History.reset(); }

void SimpleEditDocument::ClearHistory() {
    ResetHistoryRoot(m_History);
    m_Cleared = true;
}

}  // namespace morvelin
