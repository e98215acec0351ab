// The history a document owns and the modified state that follows from it.
//
// A document is modified when its history stands anywhere but at the saved
// point (where the file was read or last written), or when a change the
// history does not hold was made since (one made while nothing records).
// Undo and Redo back to the saved point make it unmodified again without
// anyone setting a flag. Every change of that state is announced to the
// listener, so the document's caption and views follow on their own.
#pragma once

#include <functional>
#include <memory>

namespace morvelin {

class UndoGroup;

class DocumentHistory {
public:
    // A new, empty history, unmodified. With makeCurrent it becomes the
    // current group (a command-line or test document that is the only
    // one); otherwise the current group stays as it is.
    explicit DocumentHistory(bool makeCurrent);
    ~DocumentHistory();
    DocumentHistory(const DocumentHistory&) = delete;
    DocumentHistory& operator=(const DocumentHistory&) = delete;

    UndoGroup* Root() const { return m_Root.get(); }
    bool IsModified() const;
    // The document was written (or read): here is the saved point, and
    // nothing outside the history is pending.
    void MarkSaved();
    // A change the history does not hold: modified until the next save.
    void MarkChangedOutside();
    // Replaces the history by an empty one after every module of the
    // program was replaced, so no step refers to destroyed modules. With
    // `modified` the program differs from its file: no Undo brings the
    // file's program back. The new root is current when the old one was
    // or none was; another document's current history stays current.
    void Reset(bool modified);
    // Called after every change of the history or of the modified state.
    void SetListener(std::function<void()> listener);

private:
    void attach();
    void notify() const {
        if (m_Listener) m_Listener();
    }

    std::unique_ptr<UndoGroup> m_Root;
    bool m_ChangedOutside = false;
    std::function<void()> m_Listener;
};

}  // namespace morvelin
