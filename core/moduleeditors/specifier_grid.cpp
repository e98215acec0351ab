/*
 * Presents the first selected module as a grid, with a header in row 0 and one listed field in
 * each further row. Refresh binds the grid to that module and recounts the rows. GetCellText
 * yields the text of the current cell and also leaves references to the fields that the cell can
 * edit, point at or count. ActivateCell works from those references, so GetCellText must have run
 * for the same cell before it. Typed text is checked in SetCellText, while ApplyToSelection puts
 * one undo group around the whole entry.
 */
#include "core/moduleeditors/specifier_grid.h"

#include <cstdlib>

#include "core/commands/commands.h"
#include "core/edit/edit_commands.h"
#include "core/library/library.h"
#include "core/nodrel/field_text.h"
#include "core/prefs/colours.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/supermod/smodule.h"
#include "core/textview/module_selection.h"
#include "core/ui/ui.h"
#include "core/undo/undo.h"

namespace morvelin {

namespace {

// Indexed by column, in the order of the switch in GetCellText. Column 1 has no caption because
// row 0 shows the module's type name there.
const char* const kHeaders[kSpecColumnCount] = {"type", "",        "description", "min",
                                                "max",  "visible", "default"};

// SetCellText applies its number and range checks to these types alone; text for other types skips
// both.
bool IsNumberType(FieldType t) {
    return t == FieldType::ED_INT || t == FieldType::ED_LONG || t == FieldType::ED_FIXED ||
           t == FieldType::ED_FLOAT || t == FieldType::ED_CONTROL;
}

// The module itself or a module nested inside it.
bool Inside(const Module* candidate, const Module* module) {
    for (int depth = 0; candidate && depth < 64; ++depth) {
        if (candidate == module) return true;
        // A top-level module is its own parent, so the climb has to stop here. The limit of 64
        // steps also ends it if the parent links form a longer loop.
        if (candidate->m_Parent == candidate) return false;
        candidate = candidate->m_Parent;
    }
    return false;
}

// Renaming a SuperModule from the display, kept for Undo.
class SuperModuleNameStep : public UndoStep {
public:
    SuperModuleNameStep(Module& module, std::string old)
        : UndoStep("SModule::SetName"), m_Module(&module), m_Old(std::move(old)) {}
    void Undo() override {
        if (Module* m = m_Module.get()) {
            // The new name is picked up here because the step is recorded before SetName runs and
            // knows just the old name. Redo therefore depends on an earlier Undo.
            m_New = m->TypeName();
            m->SetName(m_Old);
        }
    }
    void Redo() override {
        if (Module* m = m_Module.get()) m->SetName(m_New);
    }

private:
    LiveRef<Module> m_Module;
    std::string m_Old;
    std::string m_New;
};

}  // namespace

std::vector<ModuleField*> ListedFields(const Module& module) {
    std::vector<ModuleField*> out;
    for (ModuleField* f : module.fields()) {
        if (f->m_Flags & kFieldAlwaysHidden) continue;
        if (f->m_Flags & kFieldRepeatCount) continue;
        out.push_back(f);
    }
    return out;
}

std::string SpecFieldName(const ModuleField& field) {
    std::string name = FieldAttribute(field, AttributeCode::NAME);
    if (name == "obj_desription") name = "obj_description";
    const Module* owner = field.owner();
    if (owner && owner->m_Parent != owner) {
        std::string q = QualifiedName(*owner);
        const Module* top = TopModule(owner);
        const std::string topName = top ? QualifiedName(*top) + "/" : std::string();
        // Cuts the top-level module's part off the front. If the qualified names are "Top/Inner"
        // and "Top", the prefix is "Top/", "Inner" remains, and a field "freq" is listed as
        // "freq/Inner". A name without that prefix stays whole.
        if (q.compare(0, topName.size(), topName) == 0) q.erase(0, topName.size());
        name += "/" + q;
    }
    return name;
}

ModuleField* SpecGrid::FieldOfRow(int row) const {
    const Module* m = m_Module.get();
    if (!m || row < 1) return nullptr;
    int r = 0;
    for (ModuleField* f : m->fields()) {
        // Must skip the same flags as ListedFields, since Recount sizes the grid from that list.
        // With fields A, B (always hidden) and C, row 1 is A, row 2 is C and row 3 gives null.
        if ((f->m_Flags & kFieldAlwaysHidden) || (f->m_Flags & kFieldRepeatCount)) continue;
        if (++r == row) return f;
    }
    return nullptr;
}

void SpecGrid::Recount() {
    const Module* m = m_Module.get();
    // The header row counts even when no module is shown, so the count never drops below 1.
    m_RowCount = m ? 1 + int(ListedFields(*m).size()) : 1;
}

void SpecGrid::Refresh(const ModuleSelection& selection, NdrFile* program) {
    if (m_Host) m_Host->ShowCountButtons(false, false);
    m_Program = program;
    // An open edit has to end before m_Module is rebound: SetCellText finds its field through
    // m_Module, and the same row number could mean another field in the new module.
    EndEdit(true);
    Module* m = selection.First();
    if (m != m_Module.get()) {
        m_Module = LiveRef<Module>(m);
        ClearSelection();
        invalidateAll();
        if (!m && m_Host) m_Host->HideDisplay();
    }
    // The same module may have gained or lost fields (an undo, a command of
    // the view): the rows always follow it.
    Recount();
    // The columns take the widths of the texts shown now.
    FitColumns();
    if (m) invalidateAll();
}

uint32_t SpecGrid::SelectedTextColour() const {
    const uint32_t c = ViewInkColour(ViewInk::SpecSelectedText, m_Dark);
    return GridRgb(int(RedOf(c)), int(GreenOf(c)), int(BlueOf(c)));
}

uint32_t SpecGrid::CellTextColour(int16_t state) const {
    return state ? m_TextColour : m_FixedTextColour;
}

bool SpecGrid::valueEditable(const ModuleField& f) const {
    if (f.m_Users != 0 || (f.m_Flags & kFieldExternal) || f.IsOutput()) return false;
    // An unconnected input holds its own value and can be typed into. A connected one is refused
    // here and becomes the target in GetCellText instead.
    if (f.IsInput() && f.source()) return false;
    return true;
}

bool SpecGrid::visibilityEditable(const ModuleField& f, bool& target) const {
    target = false;
    if (f.m_Flags & kFieldExternal) return false;
    const Module* m = m_Module.get();
    if (f.IsOutput()) {
        if (f.m_Flags & kFieldOutsideConnected) return false;
        // An output can be toggled when each field that depends on it belongs to the shown module.
        // One dependent elsewhere refuses it; an output without dependents passes.
        for (const ModuleField* user : f.dependents()) {
            bool listed = false;
            if (m)
                for (const ModuleField* g : m->fields())
                    if (g == user) {
                        listed = true;
                        break;
                    }
            if (!listed) return false;
        }
        target = true;
        return true;
    }
    if (f.IsInput()) {
        const ModuleField* src = f.source();
        if (!src) return true;
        // A connected input can be toggled if its source lies within the shown module or is the
        // null source.
        if (Inside(src->owner(), m)) return true;
        return IsNullSource(f);
    }
    return true;
}

void SpecGrid::GetCellText(std::string& text, int16_t& state) {
    // Cleared before any early return, so that a header or empty cell can't keep the fields of the
    // cell queried before it.
    m_Editable = LiveRef<ModuleField>();
    m_Target = LiveRef<ModuleField>();
    m_Count = LiveRef<ModuleField>();
    state = 0;
    text.clear();
    const int row = CurrentRow(), column = CurrentColumn();
    if (column < 0 || column >= kSpecColumnCount) return;
    Module* m = m_Module.get();
    if (row == 0) {
        text = column == 1 ? (m ? m->TypeName() : std::string()) : kHeaders[column];
        return;
    }
    ModuleField* f = FieldOfRow(row);
    if (!f) return;
    switch (column) {
    case 0: text = SpecFieldName(*f); break;
    case 1: {
        text = FieldText(*f, FieldTextOptions{false, true, false, false});
        m_Count = LiveRef<ModuleField>(f->m_RepeatField);
        // In this column a field is either editable or a target, never both, so a press on a
        // connected input points at it in the view.
        if (valueEditable(*f))
            m_Editable = LiveRef<ModuleField>(f);
        else if (f->IsInput() && f->source() && f->m_Users == 0 && !(f->m_Flags & kFieldExternal))
            m_Target = LiveRef<ModuleField>(f);
        break;
    }
    case 2: {
        switch (f->Type()) {
        case FieldType::CONTROL: text = "control"; break;
        case FieldType::SIGNAL: text = "signal"; break;
        case FieldType::USEROBJ: text = "userobj"; break;
        default: {
            text = FieldAttribute(*f, AttributeCode::DESCRIPTION);
            // A description that merely repeats the name is left blank, as column 0 already shows
            // it.
            if (text == FieldAttribute(*f, AttributeCode::NAME)) text.clear();
        }
        }
        break;
    }
    case 3: text = FieldAttributeValue(*f, AttributeCode::MINIMUM); break;
    case 4: text = FieldAttributeValue(*f, AttributeCode::MAXIMUM); break;
    case 5: {
        text = IsFieldHidden(*f) ? "no" : "yes";
        bool target = false;
        if (visibilityEditable(*f, target)) {
            m_Editable = LiveRef<ModuleField>(f);
            if (target) m_Target = LiveRef<ModuleField>(f);
        }
        break;
    }
    case 6: text = FieldAttribute(*f, AttributeCode::DEFAULT); break;
    default: break;
    }
    if (m_Editable || m_Target) state = 1;
}

void SpecGrid::updateButtons() {
    const ModuleField* c = m_Count.get();
    const bool plus = c && !(c->m_Flags & kFieldRepeatCount);
    // The last repetition can't be removed: a count of "3" shows both buttons, "1" just the plus.
    // Text that is no number reads as 0 and hides the minus too.
    const bool minus = plus && std::atoi(c->value().c_str()) > 1;
    if (m_Host) m_Host->ShowCountButtons(plus, minus);
}

void SpecGrid::ActivateCell(unsigned keyFlags, int mode) {
    updateButtons();
    if (Surface()) Surface()->TakeFocus();
    ModuleField* editable = m_Editable.get();
    ModuleField* target = m_Target.get();
    int action = mode;
    if (CurrentColumn() == 5 && editable) {
        {
            ScopedUndoGroup group(kHideRevealGroup);
            RevealField(IsFieldHidden(*editable) ? 1 : 0, *editable);
            group.commit();
        }
        invalidate(CellRect(CurrentRow(), CurrentColumn()));
        if (Module* m = m_Module.get()) m->m_LayoutDirty = 1;
        // Whatever the mode, a press here reaches PointAt as 1, so a double click toggles the
        // visibility without also acting as a double click in the view.
        action = 1;
        // The visibility is kept in the extended form: the program changed.
        if (m_Host) m_Host->ValueChanged(true);
    } else {
        GridModel::ActivateCell(keyFlags, editable ? mode : 0);
        invalidate(CellRect(CurrentRow(), CurrentColumn()));
    }
    if (!m_Host) return;
    // The target goes first because it passes the caller's mode on, letting a double click on a
    // connected input arrive as 3. A plain editable field is just selected.
    if (target)
        m_Host->PointAt(action, target);
    else if (editable)
        m_Host->PointAt(1, editable);
    else
        m_Host->ValueChanged(false);
}

void SpecGrid::ApplyToSelection(const std::string& text) {
    ScopedUndoGroup group(kSpecEntryGroup);
    GridModel::ApplyToSelection(text);
    // If every cell refused the text, no step was recorded and the group is not committed.
    if (group.group()->HasSteps()) group.commit();
}

bool SpecGrid::SetCellText(const std::string& text, int column, int row) {
    Module* m = m_Module.get();
    if (!m || column != 1) return false;
    if (row == 0) {
        if (!m_Program) return false;
        const auto* smod = dynamic_cast<const SModule*>(m);
        if (IsNameFree(text, *m_Program, smod, LibraryIndex::Global())) {
            if (smod && m->TypeName() != text) {
                RecordUndo(std::make_unique<SuperModuleNameStep>(*m, m->TypeName()));
                m->SetName(text);
            }
            if (m_Host) m_Host->ValueChanged(true);
            return true;
        }
        messageBox(text, kSuperModuleNameUsedCaption, BoxIcon::Warning, BoxButtons::Ok);
        return false;
    }
    ModuleField* f = FieldOfRow(row);
    // Rows of a range that cannot take a value (outputs, connected inputs,
    // counts that other fields depend on) are passed over, so a typed
    // value never breaks a connection or a repeated group.
    if (!f || !valueEditable(*f)) return false;
    // All checks come before ChangeText, so a refused value leaves the field and the undo history
    // untouched.
    if (IsNumberType(f->Type())) {
        if (!IsNumericLooking(text)) {
            messageBox(kInvalidNumberText + text, kDataEntryErrorCaption, BoxIcon::Warning,
                       BoxButtons::Ok);
            return false;
        }
        if (!CheckRange(*f, text)) return false;
    }
    if (m_Program && !m_Program->InstanceNameIsFree(*f, text)) {
        messageBox(text, kModuleNameUsedCaption, BoxIcon::Warning, BoxButtons::Ok);
        return false;
    }
    ChangeText(*f, text);
    if (m_Host) m_Host->ValueChanged(true);
    return true;
}

void SpecGrid::CountButton(bool plus) {
    EndEdit(true);
    if (ModuleField* f = FieldOfRow(SelFirstRow())) {
        // Taken afresh from the first selected row, since m_Count may still belong to another
        // cell. The command below is handed no field, so the view is pointed at this one first.
        m_Count = LiveRef<ModuleField>(f->m_RepeatField);
        if (m_Host) m_Host->PointAt(1, f);
    }
    if (m_Host) m_Host->RunViewCommand(plus ? cmd::kAddRepeatingField : cmd::kDeleteRepeatingField);
    // The command may have changed the number of fields, so the rows are recounted before the
    // buttons follow the new count: going from 2 to 1 hides the minus.
    Recount();
    updateButtons();
    FitColumns();
}

}  // namespace morvelin
