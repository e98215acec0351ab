// Undo groups and the process-wide current group.
#include "core/undo/undo.h"

#include <cstdint>
#include <new>

namespace morvelin {

namespace {
UndoGroup* g_Current = nullptr;
HistoryScope* g_Scope = nullptr;  // the innermost open scope
}  // namespace

namespace {
uint64_t g_NextSerial = 1;
}  // namespace

UndoStep::UndoStep(std::string name) : m_Name(std::move(name)), m_Serial(g_NextSerial++) {}

void UndoStep::Dump(std::string& out, int depth) const {
    out.append(size_t(depth > 0 ? depth : 0), '.');
    const std::string name = GetName();
    out += name.empty() ? std::string("\"\"") : name;
    out += "\r\n";
}

UndoGroup::UndoGroup(std::string name, bool makeCurrent) : UndoStep(std::move(name)) {
    m_HasParent = true;
    if (g_Current) {
        m_Parent = g_Current;
    } else {
        m_ParentIsSelf = true;
        m_IsHistory = true;
    }
    if (makeCurrent) g_Current = this;
}

UndoGroup::~UndoGroup() {
    ForgetIdentity();
    ClearRedo();
    while (!m_Steps.empty()) m_Steps.pop_back();  // newest first
    Close();
    if (g_Current == this) g_Current = nullptr;
}

void UndoGroup::Undo() {
    for (auto it = m_Steps.rbegin(); it != m_Steps.rend(); ++it) (*it)->Undo();
}

void UndoGroup::Redo() {
    for (auto& s : m_Steps) s->Redo();
}

void UndoGroup::ClearRedo() {
    // The step undone first was made last: it goes first, as Record's
    // oldest-first order would have it when it was still on the history.
    while (!m_Redo.empty()) m_Redo.pop_front();
}

std::string UndoGroup::GetName() const {
    if (m_Name.empty() && !m_Steps.empty()) return m_Steps.back()->GetName();
    return m_Name;
}

void UndoGroup::Dump(std::string& out, int depth) const {
    // The group's own name: the unnamed root shows as "".
    out.append(size_t(depth > 0 ? depth : 0), '.');
    out += m_Name.empty() ? std::string("\"\"") : m_Name;
    out += "\r\n";
    for (const auto& s : m_Steps) s->Dump(out, depth + 1);
}

void UndoGroup::ForgetObject(const void* object) {
    for (auto& s : m_Steps) s->ForgetObject(object);
    for (auto& s : m_Redo) s->ForgetObject(object);
}

void UndoGroup::Close() {
    if (!m_HasParent) return;
    if (m_ParentIsSelf) {
        // A root closes to "no current group" only while it is the current
        // one; closing (or destroying) the history of one document leaves
        // another document's current history alone.
        if (g_Current == this) g_Current = nullptr;
    } else if (UndoGroup* parent = m_Parent.get()) {
        g_Current = parent;
    } else {
        // The parent is gone: nothing changes.
    }
    m_HasParent = false;
    m_ParentIsSelf = false;
    m_Parent.reset();
}

bool UndoGroup::push(std::unique_ptr<UndoStep> step) {
    if (m_IsHistory && m_Steps.size() > size_t(kUndoHistoryLimit)) {
        // The oldest command goes. Undoing everything now stops at the
        // program as it was after it: that is the saved point when the
        // file was written there, and the file's program can no longer be
        // reached when it was written before.
        const uint64_t dropped = m_Steps.front()->Serial();
        m_Steps.pop_front();
        if (m_SavedAt == dropped)
            m_SavedAt = 0;
        else if (m_SavedAt == 0)
            m_SavedReachable = false;
    }
    try {
        m_Steps.push_back(std::move(step));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void UndoGroup::Record(std::unique_ptr<UndoStep> step) {
    if (!step || m_Discarding) return;
    // A new change makes what was undone unreachable.
    ClearRedo();
    if (!push(std::move(step))) return;  // not recorded; the change stands
    // The count stays at its 16-bit limit rather than wrapping round: a
    // wrapped count could reach 0 by undoing. (A history holds at most 101
    // commands, so a count this high never returns to 0 anyway.)
    if (m_RecordedCount < INT16_MAX) ++m_RecordedCount;
    changed();
}

void UndoGroup::MarkSaved() {
    m_SavedAt = Position();
    m_SavedReachable = true;
    changed();
}

void UndoGroup::ForgetSavedPoint() {
    m_SavedReachable = false;
    changed();
}

void UndoGroup::UndoSteps(int n) {
    if (n <= 0 || m_Steps.empty()) return;
    // This group is current meanwhile, so that objects destroyed while
    // undoing are forgotten by its steps too.
    HistoryScope here(this);
    for (int i = 0; i < n && !m_Steps.empty(); ++i) {
        std::unique_ptr<UndoStep> step = std::move(m_Steps.back());
        m_Steps.pop_back();
        {
            // Changes made while undoing are recorded into this group and
            // thrown away with it.
            UndoGroup scratch;
            step->Undo();
        }
        try {
            m_Redo.push_back(std::move(step));
        } catch (const std::bad_alloc&) {
            step.reset();  // undone all the same; it just cannot be redone
        }
        if (m_RecordedCount > INT16_MIN) --m_RecordedCount;
    }
    changed();
}

void UndoGroup::RedoSteps(int n) {
    if (n <= 0 || m_Redo.empty()) return;
    HistoryScope here(this);
    for (int i = 0; i < n && !m_Redo.empty(); ++i) {
        std::unique_ptr<UndoStep> step = std::move(m_Redo.back());
        m_Redo.pop_back();
        {
            UndoGroup scratch;
            step->Redo();
        }
        // Done again either way; one that cannot be kept just cannot be
        // undone.
        (void)push(std::move(step));
        if (m_RecordedCount < INT16_MAX) ++m_RecordedCount;
    }
    changed();
}

std::string UndoGroup::MenuText() const { return "Undo " + GetName() + "\tCtl+Z"; }
std::string UndoGroup::RedoMenuText() const { return "Redo " + RedoName(); }

UndoGroup* CurrentUndoGroup() { return g_Current; }
void SetCurrentUndoGroup(UndoGroup* group) { g_Current = group; }

std::unique_ptr<UndoGroup> NewHistoryRoot() {
    UndoGroup* previous = g_Current;
    g_Current = nullptr;  // a group made while none is current is its own parent
    auto root = std::make_unique<UndoGroup>(std::string(), false);
    g_Current = previous;
    return root;
}

HistoryScope::HistoryScope(UndoGroup* history)
    : m_Previous(g_Current), m_PreviousIsOwn(history && history == g_Current), m_Outer(g_Scope) {
    g_Scope = this;
    g_Current = history;
}

HistoryScope::~HistoryScope() {
    g_Scope = m_Outer;
    UndoGroup* previous = m_Previous.get();
    if (previous || !m_PreviousIsOwn) g_Current = previous;
}

void SetFrontHistory(UndoGroup* history) {
    HistoryScope* outermost = g_Scope;
    while (outermost && outermost->m_Outer) outermost = outermost->m_Outer;
    if (outermost) {
        outermost->m_Previous = LiveRef<UndoGroup>(history);
        outermost->m_PreviousIsOwn = false;
    } else
        g_Current = history;
}

void RecordUndo(std::unique_ptr<UndoStep> step, UndoGroup* group) {
    if (step && group) group->Record(std::move(step));
}
void RecordUndo(std::unique_ptr<UndoStep> step) { RecordUndo(std::move(step), g_Current); }

void UndoSteps(int n, UndoGroup* group) {
    if (group) group->UndoSteps(n);
}

void RedoSteps(int n, UndoGroup* group) {
    if (group) group->RedoSteps(n);
}

void ForgetObject(const void* object) {
    // The current group and the groups it was opened in.
    for (UndoGroup* g = g_Current; g;) {
        g->ForgetObject(object);
        UndoGroup* next = g->ParentGroup();
        if (next == g) break;
        g = next;
    }
}

ScopedUndoGroup::ScopedUndoGroup(std::string name)
    : m_Group(std::make_unique<UndoGroup>(std::move(name))) {}

ScopedUndoGroup::~ScopedUndoGroup() { m_Group.reset(); }

void ScopedUndoGroup::commit(UndoGroup* into) {
    if (!m_Group) return;
    m_Group->Close();
    UndoGroup* target = into ? into : CurrentUndoGroup();
    if (target && target != m_Group.get())
        target->Record(std::move(m_Group));
    else
        m_Group.reset();
}

}  // namespace morvelin
