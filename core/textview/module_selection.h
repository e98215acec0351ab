// The selection shared by all program views: the selected top-level
// modules in selection order, and at most one selected field.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/program/module.h"
#include "core/textview/scroll_geometry.h"
#include "core/undo/live_ref.h"

namespace morvelin {

class Module;
class ModuleField;
class NdrFile;

// Key flags of a mouse event, as the selection reads them.
inline constexpr unsigned kKeyShift = 0x04;
inline constexpr unsigned kKeyControl = 0x08;

class ModuleSelection {
public:
    ModuleSelection();
    virtual ~ModuleSelection() = default;
    ModuleSelection(const ModuleSelection&) = delete;
    ModuleSelection& operator=(const ModuleSelection&) = delete;

    // Whether a module may be selected; this class accepts every module.
    virtual bool CanSelect(const Module* module) const { return module != nullptr; }

    // Ctrl toggles the module, Shift selects the range from the first
    // selected module to it in program order, otherwise the module alone.
    // A null module clears the list. Clears the selected field.
    void SelectModule(Module* module, unsigned keyFlags);
    // The field and the top-level module that contains it.
    void SelectField(ModuleField* field);
    // Every module of the program.
    void SelectAll(NdrFile* program);
    // Empties the list and the selected field.
    void Clear();

    Module* First() const;
    bool Contains(const Module* module) const;
    int Count() const;
    // The selected modules, in selection order (modules that were destroyed
    // meanwhile are left out).
    std::vector<Module*> Modules() const;
    ModuleField* SelectedField() const { return m_SelectedField.get(); }

    // Drops modules that are gone or no longer belong to the program, and
    // the field when its module is no longer selected.
    void Prune();

    // Sets the program the selection refers to.
    void SetProgram(NdrFile* program) { m_Program = program; }
    NdrFile* Program() const { return m_Program; }

    // Grows with every change; hit-testing starts it afresh.
    uint16_t ChangeCount() const { return m_ChangeCount; }
    void ResetChangeCount() { m_ChangeCount = 0; }

    bool m_ShowOutputs = false;  // [Views] outs, bit 0
    LRect m_HitRect;             // what the last hit-test selected

private:
    void changed();
    void append(Module* module);
    void remove(const Module* module);
    void reindex();
    // The first and the last entry that still refers to a module (end()
    // when none does).
    std::vector<LiveRef<Module>>::const_iterator firstLive() const;
    std::vector<LiveRef<Module>>::const_iterator lastLive() const;

    std::vector<LiveRef<Module>> m_Modules;
    // Module -> its entry in m_Modules, so that Contains costs the same
    // however many modules are selected. A module that died leaves its
    // address here; the entry's reference tells it from a newcomer at the
    // same address.
    std::unordered_map<const Module*, size_t> m_Positions;
    LiveRef<ModuleField> m_SelectedField;
    NdrFile* m_Program = nullptr;
    uint16_t m_ChangeCount = 0;
};

// What the selection holds, in words, for assistive technology: "DELAY
// dly, field time" for a selected field, "DELAY dly" for one module,
// "3 modules" for more, the empty text for none.
std::string SelectionDescription(const ModuleSelection& selection);

}  // namespace morvelin
