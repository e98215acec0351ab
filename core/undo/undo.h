// Undo: named steps grouped into named groups.
//
// Every change to a program records a small step that knows how to
// reverse it. A command opens a named group, the changes it makes record
// their steps into that group, and at the end the command closes the group
// and records it into the group that is current then (normally the history
// root of its document):
//
//     ScopedUndoGroup cmd("Delete Modules");
//     ... changes ...
//     cmd.commit();                 // close, record into the current group
//
// Opening an unnamed group and destroying it afterwards suppresses
// recording (SuppressUndo). Steps refer to model objects through LiveRef,
// so undoing a step whose objects were destroyed does nothing.
//
// Undoing a step of a history keeps it for Redo: every step knows how to
// make its change again (Redo), and a history holds the steps undone last
// until a new step is recorded, which clears them.
//
// Recording never fails loudly: a step that cannot be made is simply not
// recorded, and recording with no current group does nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "core/undo/live_ref.h"

namespace morvelin {

// A document's history already holding more than this many commands drops
// its oldest before recording, so it never holds more than
// kUndoHistoryLimit + 1. The group of one command has no limit: undoing a
// command gives back all of it, however many steps it recorded.
inline constexpr int kUndoHistoryLimit = 100;

class UndoStep {
public:
    explicit UndoStep(std::string name = std::string());
    virtual ~UndoStep() = default;
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

    // Reverses the change.
    virtual void Undo() {}
    // Makes the change again after Undo, as it was made the first time.
    virtual void Redo() {}
    virtual std::string GetName() const { return m_Name; }
    // Appends `depth` full stops, the name (or "" when empty) and CR LF.
    virtual void Dump(std::string& out, int depth) const;
    // The object is about to be destroyed; a step that would act on it
    // drops its reference. Plain steps ignore it.
    virtual void ForgetObject(const void* /*object*/) {}
    // A number no other step of the run has: tells a history position
    // from another that holds as many steps.
    uint64_t Serial() const { return m_Serial; }

protected:
    std::string m_Name;

private:
    uint64_t m_Serial;
};

class UndoGroup : public UndoStep, public Trackable {
public:
    // A new group; its parent is the group current now, or itself when
    // there is none (then it is a history: a root, the only kind of group
    // the history limit applies to). With makeCurrent it becomes the
    // current group.
    explicit UndoGroup(std::string name = std::string(), bool makeCurrent = true);
    // Destroys every step (newest first), closes the group and leaves the
    // current group pointing at nothing that is gone.
    ~UndoGroup() override;

    // Undoes its steps newest first, every one of them.
    void Undo() override;
    // Does them again, oldest first.
    void Redo() override;
    // Its own name; when that is empty and it holds steps, the name of its
    // newest step.
    std::string GetName() const override;
    void Dump(std::string& out, int depth) const override;
    void ForgetObject(const void* object) override;

    // Makes the parent current again (none when the parent is the group
    // itself); nothing when the group is closed or its parent is gone.
    void Close();
    bool IsOpen() const { return m_HasParent; }
    // The group that was current when this one was opened (itself for a
    // root), or nullptr once closed or when that group is gone.
    UndoGroup* ParentGroup() const {
        if (!m_HasParent) return nullptr;
        return m_ParentIsSelf ? const_cast<UndoGroup*>(this) : m_Parent.get();
    }

    // Applies the history limit (a root only), appends the step, counts
    // it and forgets what could have been redone. Null does nothing.
    void Record(std::unique_ptr<UndoStep> step);
    // Undoes the newest step n times while there are steps; each undone
    // step is kept for RedoSteps. The changes made while undoing are
    // recorded nowhere.
    void UndoSteps(int n);
    // Does the step undone last again, n times while there are such steps,
    // and counts each as recorded again.
    void RedoSteps(int n);

    int16_t RecordedCount() const { return m_RecordedCount; }
    // A discarding group keeps nothing recorded into it (SuppressUndo).
    void SetDiscarding(bool discard) { m_Discarding = discard; }
    bool IsDiscarding() const { return m_Discarding; }
    size_t StepCount() const { return m_Steps.size(); }
    bool HasSteps() const { return !m_Steps.empty(); }
    const UndoStep* StepAt(size_t i) const {
        return i < m_Steps.size() ? m_Steps[i].get() : nullptr;
    }
    const UndoStep* NewestStep() const { return m_Steps.empty() ? nullptr : m_Steps.back().get(); }
    // Where the history stands: the newest step's serial, 0 when empty.
    // Undo and Redo move it back and forth; a new step after an Undo
    // gives a position none before had, even with the same count.
    uint64_t Position() const { return m_Steps.empty() ? 0 : m_Steps.back()->Serial(); }
    bool HasRedo() const { return !m_Redo.empty(); }
    size_t RedoCount() const { return m_Redo.size(); }
    // The name of the step RedoSteps would do next ("" when none).
    std::string RedoName() const {
        return m_Redo.empty() ? std::string() : m_Redo.back()->GetName();
    }
    // Destroys the steps kept for Redo, the one undone first last.
    void ClearRedo();

    // A root opened with no group current: the history of a document.
    bool IsHistory() const { return m_IsHistory; }

    // The saved point: where the history stood when its document's file
    // was read or last written. Undo and Redo may come back to it; a step
    // recorded after undoing past it, or the limit dropping the steps
    // that led there, makes it unreachable.
    void MarkSaved();
    // No position of this history gives the file's program any more (the
    // program was replaced while it differed from its file).
    void ForgetSavedPoint();
    bool AtSavedPoint() const { return m_SavedReachable && Position() == m_SavedAt; }

    // Called after every change of the history's position (a recorded,
    // undone or redone step, a saved point marked), so that its document
    // can show it; nothing while none is set.
    void SetChangeListener(std::function<void()> listener) { m_Listener = std::move(listener); }

    // The menu text of the Undo item: "Undo " followed by GetName and the
    // accelerator text "\tCtl+Z".
    std::string MenuText() const;
    // The menu text of the Redo item: "Redo " followed by RedoName.
    std::string RedoMenuText() const;

private:
    std::deque<std::unique_ptr<UndoStep>> m_Steps;  // oldest first
    std::deque<std::unique_ptr<UndoStep>> m_Redo;   // undone last at the back
    LiveRef<UndoGroup> m_Parent;
    bool m_HasParent = false;
    bool m_ParentIsSelf = false;
    bool m_Discarding = false;
    bool m_IsHistory = false;
    bool m_SavedReachable = true;
    uint64_t m_SavedAt = 0;  // the Position of the saved point
    int16_t m_RecordedCount = 0;
    std::function<void()> m_Listener;

    // Pushes a step onto m_Steps, dropping the oldest first when a history
    // is full; false when it could not be kept.
    bool push(std::unique_ptr<UndoStep> step);
    void changed() const {
        if (m_Listener) m_Listener();
    }
};

// The process-wide group that new steps are recorded into, or nullptr.
UndoGroup* CurrentUndoGroup();
// Sets the current group directly. The groups themselves and the history
// roots use it; a command of a document takes a HistoryScope instead.
void SetCurrentUndoGroup(UndoGroup* group);

// A document's history root: a group of its own (no parent), made without
// changing the current group.
std::unique_ptr<UndoGroup> NewHistoryRoot();

// The guard of a command of one document: while it lives, that document's
// history (`history`; nullptr: none, nothing records) is current, and on
// leaving it the group current before is restored (none when that group
// is gone meanwhile, unless it was this document's own history, whose
// replacement then stays current). Scopes nest. The editor takes one wherever it
// dispatches a command to a document (menu, key, mouse, dialog), so no
// command can record into another document's history.
class HistoryScope {
public:
    explicit HistoryScope(UndoGroup* history);
    ~HistoryScope();
    HistoryScope(const HistoryScope&) = delete;
    HistoryScope& operator=(const HistoryScope&) = delete;

private:
    friend void SetFrontHistory(UndoGroup* history);
    LiveRef<UndoGroup> m_Previous;
    // The previous group was this document's history: when the command
    // replaced that history (a new root), the new one stays current.
    bool m_PreviousIsOwn;
    HistoryScope* m_Outer;
};

// The history of the document in front (the window the user works in):
// current between commands. While a scope is open it takes effect when the
// outermost scope ends, in place of the group that scope would restore.
void SetFrontHistory(UndoGroup* history);

// Records into `group`; nothing when either is null.
void RecordUndo(std::unique_ptr<UndoStep> step, UndoGroup* group);
// Records into the current group.
void RecordUndo(std::unique_ptr<UndoStep> step);
// Whether a step recorded now would be kept (there is a current group);
// lets callers skip building a step nobody keeps.
inline bool UndoRecording() {
    const UndoGroup* g = CurrentUndoGroup();
    return g != nullptr && !g->IsDiscarding();
}
// Undoes n steps of `group` (nothing when null).
void UndoSteps(int n, UndoGroup* group);
// Redoes n steps of `group` (nothing when null).
void RedoSteps(int n, UndoGroup* group);
// Passes the object to every step of the current group and of the groups
// above it, so that none acts on it after it is gone.
void ForgetObject(const void* object);

// A command's group: opened on construction; commit() closes it and
// records it into the group current after closing; without commit() the
// destructor closes and destroys it with everything recorded into it.
class ScopedUndoGroup {
public:
    explicit ScopedUndoGroup(std::string name);
    ~ScopedUndoGroup();
    ScopedUndoGroup(const ScopedUndoGroup&) = delete;
    ScopedUndoGroup& operator=(const ScopedUndoGroup&) = delete;

    UndoGroup* group() const { return m_Group.get(); }
    // Closes the group and records it into `into`, or into the group
    // current after closing when `into` is null.
    void commit(UndoGroup* into = nullptr);

private:
    std::unique_ptr<UndoGroup> m_Group;
};

// Suppresses recording for its lifetime: an unnamed current group that is
// destroyed, with whatever was recorded into it, at the end.
class SuppressUndo {
public:
    SuppressUndo() : m_Group(std::make_unique<UndoGroup>()) { m_Group->SetDiscarding(true); }
    ~SuppressUndo() = default;
    SuppressUndo(const SuppressUndo&) = delete;
    SuppressUndo& operator=(const SuppressUndo&) = delete;

private:
    std::unique_ptr<UndoGroup> m_Group;
};

}  // namespace morvelin
