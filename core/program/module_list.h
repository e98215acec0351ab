// An ordered list of owned modules.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/archive/object_archive.h"
#include "core/program/module.h"
#include "core/program/rect16.h"
#include "core/undo/live_ref.h"

namespace morvelin {

// An entry of a module list: a plain pointer to a module the list owns,
// usable like the owning pointer (get, ->, *). Being trivially copyable,
// entries move as one block when the list inserts or erases.
class ModuleSlot {
public:
    ModuleSlot() = default;
    ModuleSlot(Module* m) : m_Module(m) {}  // NOLINT: implicit on purpose
    Module* get() const { return m_Module; }
    Module* operator->() const { return m_Module; }
    Module& operator*() const { return *m_Module; }
    operator Module*() const { return m_Module; }  // NOLINT
    explicit operator bool() const { return m_Module != nullptr; }

private:
    Module* m_Module = nullptr;
};

// For walks over every module of a large list (a program just read lies
// beyond the caches, and each module's fields are reached through two
// other places): asks for module i + 32, the field list of i + 16 and the
// first fields of i + 8, so that the walk at i seldom waits for memory.
// `fields` says how many of those first fields the walk reads.
inline void PrefetchAhead(const std::vector<ModuleSlot>& modules, size_t i, size_t fields = 1) {
    const size_t n = modules.size();
    if (i + 32 < n) __builtin_prefetch(modules[i + 32].get());
    if (i + 16 < n) __builtin_prefetch(modules[i + 16]->fields().data());
    if (i + 8 < n) {
        const auto& f = modules[i + 8]->fields();
        for (size_t k = 0; k < fields && k < f.size(); ++k) __builtin_prefetch(f[k]);
    }
}

class ModuleList : public Persistent, public Trackable {
public:
    ModuleList() = default;
    ~ModuleList() override;
    ModuleList(const ModuleList&) = delete;
    ModuleList& operator=(const ModuleList&) = delete;

    const char* ClassName() const override { return "ModuleList"; }

    // Modules handed over or back as owned objects.
    using List = std::vector<std::unique_ptr<Module>>;
    // The modules in order (owned by the list).
    const std::vector<ModuleSlot>& modules() const {
        Compact();
        return m_Modules;
    }
    size_t Count() const { return m_Modules.size() - m_Holes; }
    bool Empty() const { return Count() == 0; }
    Module* At(size_t i) const {
        Compact();
        return i < m_Modules.size() ? m_Modules[i].get() : nullptr;
    }
    Module* First() const { return At(0); }
    Module* Last() const {
        Compact();
        return m_Modules.empty() ? nullptr : m_Modules.back().get();
    }
    // Position of a module held by this list, or -1.
    int IndexOf(const Module* module) const;
    bool Contains(const Module* module) const { return module && module->container() == this; }

    // Takes the module over at the end / at `pos` (at the end when past it).
    Module* Append(std::unique_ptr<Module> module);
    Module* InsertAt(size_t pos, std::unique_ptr<Module> module);
    // Inserts directly after `after` (which must be in the list).
    Module* InsertAfter(const Module* after, std::unique_ptr<Module> module);
    // Hands the module back to the caller; nullptr when it is not here.
    std::unique_ptr<Module> Take(Module* module);
    // Deletes every module.
    void DeleteAll();
    // Hands every module to the caller, in order.
    List TakeAll();

    // Grows whenever the list changes; lets indexes built over the list
    // tell whether they are still current.
    uint64_t Generation() const { return m_Generation; }

protected:
    void Touch();
    // A module has just left the list (Take, TakeAll); a program clears
    // its references to it.
    virtual void Taken(Module& module);

private:
    // Taking a module out leaves an empty slot (so that taking many out,
    // as deleting a selection does, costs nothing per module for the rest
    // of the list); the slots are closed up before the list is next read
    // by position or walked. m_HoleTree counts the empty slots before a
    // position (a Fenwick tree over the slots).
    void Compact() const;
    void AddHole(size_t slot) const;
    size_t HolesBefore(size_t slot) const;
    // The slot holding the module, or SIZE_MAX.
    size_t SlotOf(const Module* module) const;

    // Owned; plain pointers, so that inserting and erasing move them as one
    // block of memory.
    mutable std::vector<ModuleSlot> m_Modules;
    mutable size_t m_Holes = 0;
    mutable std::vector<uint32_t> m_HoleTree;
    uint64_t m_Generation = 0;
};

}  // namespace morvelin
