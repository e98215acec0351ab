/*
 * Backs an edit document with a DocumentHistory it owns. Commands record under the root History
 * returns, and the modified state is kept in that history alone, with no separate flag here.
 */
#include "core/edit/edit_context.h"

#include "core/program/ndr_file.h"
#include "core/undo/document_history.h"
#include "core/undo/undo.h"

namespace morvelin {

// A new document's history is current, and a root of its own.
SimpleEditDocument::SimpleEditDocument(NdrFile& program)
    : m_Program(program), m_History(std::make_unique<DocumentHistory>(true)) {}

SimpleEditDocument::~SimpleEditDocument() { m_History.reset(); }

UndoGroup* SimpleEditDocument::History() { return m_History->Root(); }

void SimpleEditDocument::SetModified(bool modified) {
    if (modified)
        m_History->MarkChangedOutside();
    else
        m_History->MarkSaved();
}

bool SimpleEditDocument::IsModified() const { return m_History->IsModified(); }

// IsModified is evaluated before Reset runs, so unsaved changes still count once the steps are
// gone.
void SimpleEditDocument::ClearHistory() { m_History->Reset(IsModified()); }

}  // namespace morvelin
