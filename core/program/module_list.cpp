// ModuleList: the owned, ordered list of modules.
#include "program/module_list.h"

#include <algorithm>

#include "layout/module_layout.h"
#include "program/ndr_file.h"

namespace morvelin {

ModuleList::~ModuleList() {
    ForgetIdentity();
    DeleteAll();
}

void ModuleList::Touch() {
    ++m_Generation;
    TouchModel();
}

int ModuleList::IndexOf(const Module* module) const {
    if (!Contains(module)) return -1;
    const size_t n = m_Modules.size();
    const size_t hint = module->m_ListHint;
    if (hint < n && m_Modules[hint] == module) return int(hint);
    // Modules move only by insertions and erasures before them: search
    // outwards from the last known position.
    for (size_t d = 1; d <= n; ++d) {
        bool inside = false;
        if (hint >= d && hint - d < n) {
            inside = true;
            if (m_Modules[hint - d] == module) return int(module->m_ListHint = hint - d);
        }
        if (hint + d < n) {
            inside = true;
            if (m_Modules[hint + d] == module) return int(module->m_ListHint = hint + d);
        }
        if (!inside) break;
    }
    return -1;
}

Module* ModuleList::Append(std::unique_ptr<Module> module) {
    return InsertAt(m_Modules.size(), std::move(module));
}

Module* ModuleList::InsertAt(size_t pos, std::unique_ptr<Module> module) {
    if (!module) return nullptr;
    if (module->m_Container && module->m_Container != this) {
        // Already held elsewhere: never hold it twice.
        return nullptr;
    }
    if (pos > m_Modules.size()) pos = m_Modules.size();
    Module* m = module.release();
    m->m_Container = this;
    m->m_HeldByStep = false;
    m->m_ListHint = pos;
    m_Modules.insert(m_Modules.begin() + long(pos), m);
    Touch();
    TouchInputs();
    return m;
}

Module* ModuleList::InsertAfter(const Module* after, std::unique_ptr<Module> module) {
    const int pos = IndexOf(after);
    if (pos < 0) return nullptr;
    return InsertAt(size_t(pos) + 1, std::move(module));
}

std::unique_ptr<Module> ModuleList::Take(Module* module) {
    const int pos = IndexOf(module);
    if (pos < 0) return nullptr;
    std::unique_ptr<Module> m(m_Modules[size_t(pos)]);
    m_Modules.erase(m_Modules.begin() + pos);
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
    for (Module* m : m_Modules) {
        if (LayoutModule(showFlags, *m) == 0) continue;
        unite(m->m_Box);
        for (const ModuleField* f : m->fields()) unite(f->m_ConnRect);
    }
    return r;
}

}  // namespace morvelin
