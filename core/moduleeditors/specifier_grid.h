// The table of the specifier display: one row per listed field of the
// first selected module (for a SuperModule, the fields of its inner
// modules too) with the field's name, value, description, limits,
// visibility and default. Values are typed in place with number and range
// checks, the visibility column toggles with a press, and the two count
// buttons grow and shrink repeated groups through the view's commands.
#pragma once

#include <string>
#include <vector>

#include "core/moduleeditors/grid_model.h"
#include "core/undo/live_ref.h"

namespace morvelin {

class Module;
class ModuleField;
class ModuleSelection;
class NdrFile;

inline constexpr const char* kSpecDialogName = "SpecDialog";
inline constexpr const char* kSpecDialogCaption = "Morvelin Specifier Display";
inline constexpr const char* kInvalidNumberText = "Invalid Number: ";
inline constexpr const char* kModuleNameUsedCaption = "Module name already used";
inline constexpr const char* kSuperModuleNameUsedCaption = "SuperModule name already used";
inline constexpr const char* kSpecEntryGroup = "Specifier Display";
inline constexpr int kSpecColumnCount = 7;

// What the display asks of its program view.
class SpecHost {
public:
    virtual ~SpecHost() = default;
    // A value changed (modified true) or nothing changed: the view
    // repaints and selects the module alone.
    virtual void ValueChanged(bool modified) = 0;
    // Select the field in the view; action 3 acts as a double click.
    virtual void PointAt(int action, ModuleField* field) = 0;
    // Runs one of the view's commands (Add / Delete Repeating Field).
    virtual void RunViewCommand(int id) = 0;
    virtual void ShowCountButtons(bool plus, bool minus) = 0;
    virtual void HideDisplay() = 0;
};

// The fields a display lists: every field except the always-hidden ones
// and the hidden repeat-count fields.
std::vector<ModuleField*> ListedFields(const Module& module);
// The text of the name column: NAME (obj_desription shown corrected), and
// for a field of an inner module "/" and the owner's name inside the
// top-level module.
std::string SpecFieldName(const ModuleField& field);

class SpecGrid : public GridModel {
public:
    explicit SpecGrid(SpecHost* host = nullptr) : m_Host(host) {}

    // The selection of the view changed.
    void Refresh(const ModuleSelection& selection, NdrFile* program);
    // "++" (plus) and "--".
    void CountButton(bool plus);
    Module* ShownModule() const { return m_Module.get(); }
    // The listed field of a row (row >= 1), or none.
    ModuleField* FieldOfRow(int row) const;
    void Recount();

    // The fields GetCellText found for the current cell.
    ModuleField* EditableField() const { return m_Editable.get(); }
    ModuleField* TargetField() const { return m_Target.get(); }
    ModuleField* CountField() const { return m_Count.get(); }

    // ---- hooks ----
    bool MultiRowSelect() const override { return true; }
    bool MultiColumnSelect() const override { return false; }
    int ColumnCount() const override { return kSpecColumnCount; }
    int RowCount() const override { return m_RowCount; }
    bool IsFixedRow(int row) const override { return row == 0; }
    bool IsFixedColumn(int column) const override { return column == 0; }
    uint32_t CellTextColour(int16_t state) const override;
    uint32_t SelectedTextColour() const override;
    void GetCellText(std::string& text, int16_t& state) override;
    bool SetCellText(const std::string& text, int column, int row) override;
    void ActivateCell(unsigned keyFlags, int mode) override;
    // All cells of one entry are one step of the history.
    void ApplyToSelection(const std::string& text) override;

private:
    // Whether a value typed into the value column may change the field.
    bool valueEditable(const ModuleField& field) const;
    bool visibilityEditable(const ModuleField& field, bool& target) const;
    void updateButtons();

    SpecHost* m_Host;
    LiveRef<Module> m_Module;
    NdrFile* m_Program = nullptr;
    LiveRef<ModuleField> m_Editable, m_Target, m_Count;
    int m_RowCount = 1;
};

}  // namespace morvelin
