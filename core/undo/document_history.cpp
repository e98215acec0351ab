#include "core/undo/document_history.h"

#include "core/undo/undo.h"

namespace morvelin {

DocumentHistory::DocumentHistory(bool makeCurrent) {
    if (makeCurrent) {
        // Made while nothing is current, so that it is a root of its own.
        SetCurrentUndoGroup(nullptr);
        m_Root = std::make_unique<UndoGroup>(std::string(), true);
    } else {
        m_Root = NewHistoryRoot();
    }
    attach();
}

DocumentHistory::~DocumentHistory() {
    if (m_Root) m_Root->SetChangeListener(nullptr);
    m_Root.reset();
}

bool DocumentHistory::IsModified() const {
    return m_ChangedOutside || !m_Root || !m_Root->AtSavedPoint();
}

void DocumentHistory::MarkSaved() {
    m_ChangedOutside = false;
    m_Root->MarkSaved();  // announces it
}

void DocumentHistory::MarkChangedOutside() {
    if (m_ChangedOutside) return;
    m_ChangedOutside = true;
    notify();
}

void DocumentHistory::Reset(bool modified) {
    UndoGroup* current = CurrentUndoGroup();
    const bool wasCurrent = current == nullptr || current == m_Root.get();
    // The old root's steps go first; the new root must be a root of its
    // own, so nothing may be current while it is made.
    m_Root->SetChangeListener(nullptr);
    m_Root.reset();
    UndoGroup* other = wasCurrent ? nullptr : CurrentUndoGroup();
    SetCurrentUndoGroup(nullptr);
    m_Root = std::make_unique<UndoGroup>(std::string(), true);
    if (!wasCurrent) SetCurrentUndoGroup(other);
    m_ChangedOutside = false;
    if (modified) m_Root->ForgetSavedPoint();
    attach();
    notify();
}

void DocumentHistory::SetListener(std::function<void()> listener) {
    m_Listener = std::move(listener);
}

void DocumentHistory::attach() {
    m_Root->SetChangeListener([this] { notify(); });
}

}  // namespace morvelin
