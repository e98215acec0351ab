// ModuleList: the owned, ordered list of modules.
#include "core/program/module_list.h"

#include <algorithm>

#include "core/layout/module_layout.h"
#include "core/program/ndr_file.h"

namespace morvelin {

// Virtual calls made here reach ModuleList::Taken, not an override, so a derived list that relies
// on Taken must empty itself in its own destructor, as NdrFile does.
ModuleList::~ModuleList() {
    ForgetIdentity();
    DeleteAll();
}

// NdrFile::RefreshNameIndex compares the model generation before reusing its names, so a change of
// membership that skipped this call would leave them stale.
void ModuleList::Touch() {
    ++m_Generation;
    TouchModel();
}

// Slots count the empty ones too, unlike the positions IndexOf returns. Insertions push modules
// back without updating the hint, while Compact rewrites it. With hint 5 and two insertions before
// it, slots 4 and 6, then 3 and 7 are tried, and 7 becomes the new hint.
size_t ModuleList::SlotOf(const Module* module) const {
    const size_t n = m_Modules.size();
    const size_t hint = module->m_ListHint;
    if (hint < n && m_Modules[hint].get() == module) return hint;
    // Modules move only by insertions and erasures before them: search
    // outwards from the last known position.
    for (size_t d = 1; d <= n; ++d) {
        bool inside = false;
        if (hint >= d && hint - d < n) {
            inside = true;
            if (m_Modules[hint - d].get() == module) return module->m_ListHint = hint - d;
        }
        if (hint + d < n) {
            inside = true;
            if (m_Modules[hint + d].get() == module) return module->m_ListHint = hint + d;
        }
        if (!inside) break;
    }
    return SIZE_MAX;
}

int ModuleList::IndexOf(const Module* module) const {
    if (!Contains(module)) return -1;
    const size_t slot = SlotOf(module);
    if (slot == SIZE_MAX) return -1;
    // Holes in slots 1 and 3 with the module in slot 4 give position 4 - 2 = 2, without closing
    // the gaps.
    return int(slot - HolesBefore(slot));
}

// The tree is sized when the first hole appears. That size stays right because InsertAt compacts
// before it grows the list and Take pops the end only when there are no holes.
void ModuleList::AddHole(size_t slot) const {
    if (m_Holes == 0) m_HoleTree.assign(m_Modules.size() + 1, 0);
    ++m_Holes;
    // Tree indexes start at 1, and i & (~i + 1) is the lowest set bit: with 8 slots, a hole in
    // slot 2 raises entries 3, 4 and 8.
    for (size_t i = slot + 1; i < m_HoleTree.size(); i += i & (~i + 1)) ++m_HoleTree[i];
}

size_t ModuleList::HolesBefore(size_t slot) const {
    if (m_Holes == 0) return 0;
    size_t sum = 0;
    for (size_t i = slot; i > 0; i -= i & (~i + 1)) sum += m_HoleTree[i];
    return sum;
}

void ModuleList::Compact() const {
    if (m_Holes == 0) return;
    size_t out = 0;
    for (size_t i = 0; i < m_Modules.size(); ++i) {
        if (!m_Modules[i]) continue;
        m_Modules[i]->m_ListHint = out;
        m_Modules[out++] = m_Modules[i];
    }
    m_Modules.resize(out);
    m_Holes = 0;
    m_HoleTree.clear();
}

Module* ModuleList::Append(std::unique_ptr<Module> module) {
    return InsertAt(m_Modules.size(), std::move(module));
}

Module* ModuleList::InsertAt(size_t pos, std::unique_ptr<Module> module) {
    if (!module) return nullptr;
    if (module->m_Container) {
        // Already held by a list: never own it twice. The pointer handed
        // in is not the owning one; let it go without deleting.
        (void)module.release();
        return nullptr;
    }
    // `pos` counts modules, not slots, so the holes must go before it is used as an index.
    Compact();
    if (pos > m_Modules.size()) pos = m_Modules.size();
    Module* m = module.release();
    m->m_Container = this;
    m->m_HeldByStep = false;
    m->m_ListHint = pos;
    m_Modules.insert(m_Modules.begin() + long(pos), m);
    Touch();
    NoteModuleInputs(*m);
    return m;
}

// When `after` is not in this list, the module handed in is destroyed with the parameter.
Module* ModuleList::InsertAfter(const Module* after, std::unique_ptr<Module> module) {
    const int pos = IndexOf(after);
    if (pos < 0) return nullptr;
    return InsertAt(size_t(pos) + 1, std::move(module));
}

std::unique_ptr<Module> ModuleList::Take(Module* module) {
    if (!Contains(module)) return nullptr;
    const size_t slot = SlotOf(module);
    if (slot == SIZE_MAX) return nullptr;
    std::unique_ptr<Module> m(m_Modules[slot].get());
    if (slot + 1 == m_Modules.size() && m_Holes == 0) {
        m_Modules.pop_back();
    } else {
        m_Modules[slot] = ModuleSlot();
        AddHole(slot);
    }
    // Cleared before Taken runs, so an override already sees the module as outside the list.
    m->m_Container = nullptr;
    Taken(*m);
    Touch();
    return m;
}

void ModuleList::DeleteAll() {
    List all = TakeAll();
    // Later modules first, so the head (whose null fields feed the others)
    // goes last.
    while (!all.empty()) all.pop_back();
}

ModuleList::List ModuleList::TakeAll() {
    Compact();
    std::vector<ModuleSlot> raw;
    raw.swap(m_Modules);
    List all;
    all.reserve(raw.size());
    for (Module* m : raw) {
        all.emplace_back(m);
        m->m_Container = nullptr;
        Taken(*m);
    }
    Touch();
    return all;
}

void ModuleList::Taken(Module&) {}

Rect16 ModuleList::ContentExtent(uint16_t showFlags) {
    return ExtentWithout(showFlags, nullptr, nullptr);
}

// A module for which LayoutModule returns 0 adds nothing. Boxes 0,0,10,10 and 20,5,30,8 (left,
// top, right, bottom) unite to 0,0,30,10; with nothing to unite the result is a default Rect16.
Rect16 ModuleList::ExtentWithout(uint16_t showFlags, const Module* skipA, const Module* skipB) {
    bool any = false;
    Rect16 r;
    auto unite = [&](const Rect16& b) {
        if (b.isEmpty()) return;
        if (!any) {
            r = b;
            any = true;
            return;
        }
        r.left = std::min(r.left, b.left);
        r.top = std::min(r.top, b.top);
        r.right = std::max(r.right, b.right);
        r.bottom = std::max(r.bottom, b.bottom);
    };
    for (Module* m : modules()) {
        if (m == skipA || m == skipB) continue;
        if (LayoutModule(showFlags, *m) == 0) continue;
        unite(m->m_Box);
        for (const ModuleField* f : m->fields()) unite(f->m_ConnRect);
    }
    return r;
}

}  // namespace morvelin
