// re-Order.
#include "core/edit/reorder.h"

#include <algorithm>
#include <deque>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/textview/module_selection.h"
#include "core/undo/undo.h"

namespace morvelin {

namespace {

// Whether `b` feeds a module of `reached` in the class whose output type is
// `outType`: an input of that class, connected to a field of b (or of a
// module nested in b), not from a null source of the head.
bool Feeds(Module* b, FieldType outType, const std::unordered_set<const Module*>& reached) {
    const FieldType inType = InputTypeOf(outType);
    std::vector<Module*> nested;
    b->CollectModules(nested);
    for (Module* x : nested)
        for (const ModuleField* out : x->fields()) {
            if (out->owner() != x) continue;
            for (const ModuleField* d : out->dependents()) {
                if (d->Type() != inType || IsNullSource(*d)) continue;
                if (reached.count(TopModule(d->owner()))) return true;
            }
        }
    return false;
}

// Puts the program's modules in `order` (every module of the program
// exactly once), without recording anything.
void Rearrange(NdrFile& p, const std::vector<Module*>& order) {
    std::unordered_map<Module*, std::unique_ptr<Module>> pool;
    std::vector<Module*> before;
    for (auto& m : p.TakeAll()) {
        before.push_back(m.get());
        pool[m.get()] = std::move(m);
    }
    for (Module* m : order)
        if (auto it = pool.find(m); it != pool.end() && it->second) p.Append(std::move(it->second));
    // Anything the order did not name keeps its relative place at the end.
    for (Module* m : before)
        if (pool[m]) p.Append(std::move(pool[m]));
    p.FindHeadTail();
}

// Undoing puts the previous order back: the modules still in the program,
// in their old order, then any the step does not know.
class ReorderStep : public UndoStep {
public:
    ReorderStep(NdrFile& p, const std::vector<Module*>& previous)
        : UndoStep(kReorderGroup), m_Program(&p) {
        for (Module* m : previous) m_Order.emplace_back(m);
    }
    void Undo() override {
        NdrFile* p = m_Program.get();
        if (!p) return;
        // The order undoing replaces is the one Redo puts back.
        m_Redone.clear();
        for (const auto& m : p->modules()) m_Redone.emplace_back(m.get());
        Rearrange(*p, Alive(*p, m_Order));
    }
    void Redo() override {
        if (NdrFile* p = m_Program.get()) Rearrange(*p, Alive(*p, m_Redone));
    }

private:
    static std::vector<Module*> Alive(NdrFile& p, const std::vector<LiveRef<Module>>& refs) {
        std::vector<Module*> order;
        for (const auto& r : refs)
            if (Module* m = r.get(); m && p.Contains(m)) order.push_back(m);
        return order;
    }
    LiveRef<NdrFile> m_Program;
    std::vector<LiveRef<Module>> m_Order;
    std::vector<LiveRef<Module>> m_Redone;
};

}  // namespace

std::vector<Module*> SignalFlowOrder(NdrFile& p) {
    p.FindHeadTail();
    Module* head = p.m_Head;
    if (!head) return {};
    std::list<Module*> remaining;
    for (const auto& m : p.modules()) remaining.push_back(m.get());
    std::deque<Module*> ordered{head};
    std::unordered_set<const Module*> reached{head};
    for (FieldType cls : {FieldType::SIGNAL, FieldType::CONTROL, FieldType::USEROBJ}) {
        bool moved = true;
        while (moved) {
            moved = false;
            for (auto it = remaining.begin(); it != remaining.end();) {
                Module* b = *it;
                if (b != head && Feeds(b, cls, reached)) {
                    it = remaining.erase(it);
                    ordered.push_front(b);
                    reached.insert(b);
                    moved = true;
                } else {
                    ++it;
                }
            }
        }
    }
    remaining.remove(head);
    Module* tail = p.m_Tail;
    const bool tailLeft =
        tail && std::find(remaining.begin(), remaining.end(), tail) != remaining.end();
    if (tailLeft) remaining.remove(tail);
    for (auto it = remaining.rbegin(); it != remaining.rend(); ++it) ordered.push_front(*it);
    ordered.pop_back();  // the head
    std::vector<Module*> out{head};
    out.insert(out.end(), ordered.begin(), ordered.end());
    if (tailLeft) out.push_back(tail);
    return out;
}

bool ReOrder(EditContext& ctx) {
    HistoryScope scope(ctx.history());
    NdrFile& p = ctx.program();
    const std::vector<Module*> order = SignalFlowOrder(p);
    std::vector<Module*> previous;
    for (const auto& m : p.modules()) previous.push_back(m.get());
    if (order.empty() || order == previous) return false;
    ScopedUndoGroup group(kReorderGroup);
    {
        SuppressUndo quiet;
        Rearrange(p, order);
    }
    RecordUndo(std::make_unique<ReorderStep>(p, previous));
    group.commit();
    return true;
}

}  // namespace morvelin
