/*
 * Keeps the selected modules as an ordered list of live references, a map from module address to
 * list index, and at most one field. Selecting calls replace or clear the field, edit the list,
 * and finish in changed(). Listed modules may be destroyed at any time, so readers skip dead
 * references until Prune erases them. List and map have to be edited together, because Contains
 * accepts a module only when both agree. SelectionDescription puts the result into words.
 */
#include "core/textview/module_selection.h"

#include <algorithm>
#include <string>

#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"

namespace morvelin {

ModuleSelection::ModuleSelection() {
    // Only bit 0 counts: a stored 2 reads as off, a stored 3 as on, and a missing setting as off.
    m_ShowOutputs = (ReadIntSetting(kViewsSection, kShowOutputsKey, 0) & 1) != 0;
}

void ModuleSelection::changed() {
    ++m_ChangeCount;
    // The rectangle belongs to the selection that the last hit-test made, so it must not outlive a
    // change.
    m_HitRect = LRect{};
}

void ModuleSelection::append(Module* module) {
    if (!module || !CanSelect(module) || Contains(module)) return;
    // The size before the insertion is the new entry's index. Assigning through the map also
    // overwrites an entry left by a dead module at the same address.
    m_Positions[module] = m_Modules.size();
    m_Modules.emplace_back(module);
}

void ModuleSelection::remove(const Module* module) {
    // Erasing moves later entries down, so the map is rebuilt: with three entries, removing index
    // 1 turns index 2 into 1.
    std::erase_if(m_Modules, [module](const LiveRef<Module>& r) { return r.refersTo(module); });
    reindex();
}

void ModuleSelection::reindex() {
    m_Positions.clear();
    // Dead references get no map entry but still use up an index, since they stay in the list.
    for (size_t i = 0; i < m_Modules.size(); ++i)
        if (Module* m = m_Modules[i].get()) m_Positions[m] = i;
}

std::vector<LiveRef<Module>>::const_iterator ModuleSelection::firstLive() const {
    return std::find_if(m_Modules.begin(), m_Modules.end(),
                        [](const LiveRef<Module>& r) { return bool(r); });
}

std::vector<LiveRef<Module>>::const_iterator ModuleSelection::lastLive() const {
    // The loop steps back inside its test, so end() itself is never dereferenced.
    for (auto it = m_Modules.end(); it != m_Modules.begin();)
        if (*--it) return it;
    return m_Modules.end();
}

void ModuleSelection::Clear() {
    m_Modules.clear();
    m_Positions.clear();
    m_SelectedField = LiveRef<ModuleField>();
    changed();
}

void ModuleSelection::SelectModule(Module* module, unsigned keyFlags) {
    int mode = 0;
    // Ctrl is tested first, so Ctrl with Shift toggles. Shift without a program falls through to
    // selecting the module alone.
    if (keyFlags & kKeyControl)
        mode = 2;
    else if ((keyFlags & kKeyShift) && m_Program)
        mode = 1;
    m_SelectedField = LiveRef<ModuleField>();
    if (!module) {
        m_Modules.clear();
        m_Positions.clear();
        changed();
        return;
    }
    // With no live module selected there is no start for a range, so Shift acts like a plain
    // click.
    if (mode == 1 && !First()) mode = 0;
    switch (mode) {
    case 0:
        m_Modules.clear();
        m_Positions.clear();
        append(module);
        break;
    case 2:
        if (Contains(module))
            remove(module);
        else
            append(module);
        break;
    case 1: {
        // The range start and both indices are needed before the list is emptied, as First() reads
        // that list.
        Module* first = First();
        const int a = m_Program->IndexOf(first);
        const int b = m_Program->IndexOf(module);
        m_Modules.clear();
        m_Positions.clear();
        if (a < 0 || b < 0) {
            // One end is not a module of this program: select the module alone.
            append(module);
            break;
        }
        const int from = std::min(a, b), to = std::max(a, b);
        // Entries go in by program order, whichever end was clicked. With module 5 selected, Shift
        // on module 2 lists 2 to 5, and First() is then module 2 if it may be selected, so the
        // next range starts there.
        for (int i = from; i <= to; ++i) append(m_Program->At(static_cast<size_t>(i)));
        break;
    }
    }
    // With more than one module selected, an end that may not be selected
    // goes (looked up at the ends only: a range or an area adds modules
    // one at a time).
    const auto front = firstLive(), back = lastLive();
    if (front != m_Modules.end() && front != back) {
        // Both pointers are fetched before any removal, because erasing from the vector
        // invalidates the two iterators. At most one end is removed per call.
        Module* first = front->get();
        Module* last = back->get();
        if (!CanSelect(first))
            remove(first);
        else if (!CanSelect(last))
            remove(last);
    }
    changed();
}

void ModuleSelection::SelectField(ModuleField* field) {
    m_Modules.clear();
    m_Positions.clear();
    m_SelectedField = LiveRef<ModuleField>(field);
    if (field && field->owner()) {
        // The owner may sit inside a SuperModule, while the list holds top-level modules. Index 0
        // is right because the list was just emptied.
        Module* top = TopModule(field->owner());
        if (top) {
            m_Positions[top] = 0;
            m_Modules.emplace_back(top);
        }
    }
    changed();
}

void ModuleSelection::SelectAll(NdrFile* program) {
    m_Modules.clear();
    m_Positions.clear();
    m_SelectedField = LiveRef<ModuleField>();
    if (program) {
        // Reserving for the whole program avoids repeated growth; append may still turn modules
        // down through CanSelect.
        m_Modules.reserve(program->Count());
        m_Positions.reserve(program->Count());
        for (const auto& m : program->modules()) append(m.get());
    }
    changed();
}

Module* ModuleSelection::First() const {
    const auto it = firstLive();
    return it == m_Modules.end() ? nullptr : it->get();
}

bool ModuleSelection::Contains(const Module* module) const {
    if (!module) return false;
    const auto it = m_Positions.find(module);
    return it != m_Positions.end() && it->second < m_Modules.size() &&
           m_Modules[it->second].refersTo(module);
}

int ModuleSelection::Count() const {
    // Dead entries are not counted, so the result can be smaller than the list.
    return static_cast<int>(std::count_if(m_Modules.begin(), m_Modules.end(),
                                          [](const LiveRef<Module>& r) { return bool(r); }));
}

std::vector<Module*> ModuleSelection::Modules() const {
    std::vector<Module*> out;
    for (const LiveRef<Module>& r : m_Modules)
        if (Module* m = r.get()) out.push_back(m);
    return out;
}

void ModuleSelection::Prune() {
    // The old size shows afterwards whether anything was erased, which decides both the reindexing
    // and the change count.
    const size_t before = m_Modules.size();
    std::erase_if(m_Modules, [this](const LiveRef<Module>& r) {
        Module* m = r.get();
        // Without a program only destroyed modules are dropped; membership cannot be tested.
        return !m || (m_Program && !m_Program->Contains(m));
    });
    if (before != m_Modules.size()) reindex();
    bool fieldDropped = false;
    if (ModuleField* f = m_SelectedField.get()) {
        Module* top = f->owner() ? TopModule(f->owner()) : nullptr;
        // This runs after the list was pruned and reindexed, so Contains already gives the final
        // answer for the field's module.
        if (!top || !Contains(top)) {
            m_SelectedField = LiveRef<ModuleField>();
            fieldDropped = true;
        }
    }
    if (before != m_Modules.size() || fieldDropped) changed();
}

std::string SelectionDescription(const ModuleSelection& selection) {
    auto named = [](const Module& m) {
        const std::string type = m.TypeName();
        const std::string instance = InstanceName(m);
        return instance.empty() ? type : type + " " + instance;
    };
    // A field takes precedence and is described by its direct owner, which may be an inner module
    // rather than the selected top-level one.
    if (const ModuleField* f = selection.SelectedField(); f && f->owner()) {
        std::string text = named(*f->owner());
        const std::string field = FieldAttribute(*f, AttributeCode::NAME);
        if (!field.empty()) text += ", field " + field;
        return text;
    }
    const std::vector<Module*> modules = selection.Modules();
    if (modules.empty()) return std::string();
    if (modules.size() == 1) return named(*modules.front());
    return std::to_string(modules.size()) + " modules";
}

}  // namespace morvelin
