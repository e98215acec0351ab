/*
 * Applies the graphic view's editing actions straight to the selection, the module boxes and the
 * field sources. The plain functions change the program and leave the undo group to the caller,
 * while DisconnectCommand and AlignCommand wrap one of them in a group that they commit only if
 * something changed. During a drag DragSelectionTo runs for each pointer move and FinishModuleDrag
 * once at the end; ConnectDropped and AddRepetitionForDrop serve the drop of a connection.
 */
#include "core/graphic/graphic_edit.h"

#include <algorithm>
#include <unordered_set>

#include "core/dbase/ndr_dbase.h"
#include "core/edit/edit_commands.h"
#include "core/graphic/graphic_geometry.h"
#include "core/graphic/placement.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/textview/module_selection.h"
#include "core/ui/ui.h"
#include "core/undo/undo.h"

namespace morvelin {

ModuleField* ApplyPress(ModuleSelection& sel, ModuleSelection& scratch, unsigned keyFlags,
                        bool area) {
    // Mode 0 replaces the old selection with what was hit; any other value adds to it.
    int mode = int(keyFlags & (kKeyShift | kKeyControl));
    ModuleField* pending = nullptr;
    const std::vector<Module*> hit = scratch.Modules();
    if (!area && !hit.empty()) {
        ModuleField* f = scratch.SelectedField();
        if (hit.size() == 1 && f && f == InstanceNameField(*hit.front()) &&
            f->owner() == hit.front()) {
            // A click on the instance name counts as a click on its module; the field goes back to
            // the caller separately.
            pending = f;
            scratch.SelectModule(hit.front(), 0);
        }
        // A connector replaces the selection even with Shift or Ctrl held. Pressing a module that
        // is already selected keeps the whole selection, so that all of it can be dragged.
        if (scratch.SelectedField())
            mode = 0;
        else if (sel.Count() > 0 && sel.Contains(scratch.First()))
            mode = 1;
    }
    if (mode == 0) {
        sel.Clear();
        if (ModuleField* f = scratch.SelectedField()) {
            sel.SelectField(f);
        } else {
            for (Module* m : scratch.Modules()) sel.SelectModule(m, kKeyControl);
        }
        return pending;
    }
    if (sel.SelectedField()) sel.Clear();
    // Without a key, a press on a selected module arrives here with mode 1 and changes nothing;
    // with one, a single module that was hit is taken out again.
    const bool toggle = (keyFlags & (kKeyShift | kKeyControl)) != 0;
    const std::vector<Module*> mods = scratch.Modules();
    for (Module* m : mods) {
        if (!sel.Contains(m))
            sel.SelectModule(m, kKeyControl);
        else if (toggle && mods.size() == 1)
            sel.SelectModule(m, kKeyControl);  // removes it
    }
    return pending;
}

void DragSelectionTo(const std::vector<Module*>& modules, int left, int top) {
    if (modules.empty()) return;
    // The distance is taken before the loop, since the loop moves the first module too. With boxes
    // at (100, 50) and (200, 80) and a target of (130, 60), the second comes to (230, 90).
    const long dx = long(left) - modules.front()->m_Box.left;
    const long dy = long(top) - modules.front()->m_Box.top;
    for (Module* m : modules) MoveBoxTo(*m, m->m_Box.left + dx, m->m_Box.top + dy);
}

bool FinishModuleDrag(const std::vector<Module*>& modules, NdrFile& program) {
    // Starting at 0 lets only negative corners count: lefts of -50 and 75 give -50, and the whole
    // program moves right by 50. The snap comes first because it can change these corners.
    int minLeft = 0, minTop = 0;
    for (Module* m : modules) {
        SnapToGrid(0, *m);
        minLeft = std::min(minLeft, int(m->m_Box.left));
        minTop = std::min(minTop, int(m->m_Box.top));
    }
    if (minLeft >= 0 && minTop >= 0) return false;
    OffsetAll(-minLeft, -minTop, program);
    return true;
}

bool InIoGrip(const Rect16& r, int x) {
    // For a box 58 wide the third is 19: at left 0 the grip is x 0 to 18, at left 200 it is x 239
    // to 257.
    const int third = r.width() / 3;
    if (r.left < 10) return x >= r.left && x < r.left + third;
    return x >= r.right - third && x < r.right;
}

int IoDragTop(int y, int height) {
    const int g = kIoGrip;
    // The pointer holds the middle of the box: y 63 snaps to 65, and with height 24 the top
    // becomes 53.
    const int snapped = g * ((y + g / 2) / g);
    return snapped - height / 2;
}

bool ConnectDropped(ModuleField& dragged, ModuleField& target, NdrFile& program) {
    const int want = ComplementType(int(dragged.Type()));
    if (want < 0 || int(target.Type()) != want) return false;
    // A wanted type of 11 to 13 is an output, so the dragged field is the input: dragging from
    // type 22 wants 11, and the target becomes the source.
    if (want >= 11 && want <= 13)
        SetSource(dragged, &target, false, program);
    else
        SetSource(target, &dragged, false, program);
    return true;
}

ModuleField* AddRepetitionForDrop(ModuleField& target, NdrFile& program) {
    Module* owner = target.owner();
    if (!owner || !target.m_RepeatField) return nullptr;
    ModuleField* made = nullptr;
    // A literal count belongs to the description: it cannot change.
    if (!(target.m_RepeatField->m_Flags & kFieldRepeatCount) &&
        AdjustCount(+1, true, *target.m_RepeatField)) {
        std::vector<ModuleField*> added;
        if (AddRepetition(target, &added, *owner)) {
            for (ModuleField* f : added) {
                if (f->IsInput()) SetSource(*f, nullptr, true, program);
                // The field of the new repetition that shares the target's entry is its
                // counterpart there.
                if (f->m_Entry == target.m_Entry) made = f;
            }
            // The owner may lie inside a SuperModule, so the top module is marked as well;
            // GraphicLayout::Build lays out marked modules again.
            owner->m_LayoutDirty = 1;
            if (Module* top = TopModule(owner)) top->m_LayoutDirty = 1;
        }
    }
    if (!made) messageBox(kNoMoreRepeatsText);
    return made;
}

std::vector<ModuleField*> InputsToDisconnect(ModuleField& field, NdrFile& program) {
    std::vector<ModuleField*> list;
    if (field.IsInput()) {
        if (field.source()) list.push_back(&field);
        return list;
    }
    std::unordered_set<ModuleField*> seen;
    for (Module* m : program.modules())
        for (ModuleField* f : m->fields())
            if (f->source() == &field && seen.insert(f).second) list.push_back(f);
    return list;
}

bool DeleteConnections(ModuleField& field, NdrFile& program) {
    // The list is complete before the first SetSource, which changes the very sources the search
    // reads.
    const std::vector<ModuleField*> list = InputsToDisconnect(field, program);
    if (list.empty()) return false;
    if (list.size() >= 2 &&
        messageBox(kDeleteThemAllText, kMultipleConnectionsCaption, BoxIcon::Question,
                   BoxButtons::OkCancel) == BoxAnswer::Cancel)
        return false;
    bool any = false;
    for (ModuleField* f : list) {
        if (f->m_Flags & kFieldOutsideConnected) continue;
        SetSource(*f, nullptr, true, program);
        any = true;
    }
    return any;
}

bool DisconnectCommand(ModuleField& field, NdrFile& program, UndoGroup* history) {
    HistoryScope scope(history);
    ScopedUndoGroup group(kDisconnectGroup);
    if (!DeleteConnections(field, program)) return false;
    group.commit();
    return true;
}

void AlignModules(const std::vector<Module*>& modules, bool left) {
    if (modules.empty()) return;
    const Rect16 first = modules.front()->m_Box;
    for (Module* m : modules) {
        // Modules already in line are skipped and get no step, so AlignCommand can tell from
        // HasSteps whether one moved.
        if ((left ? m->m_Box.left : m->m_Box.top) == (left ? first.left : first.top)) continue;
        RecordMoveModule(*m);
        if (left)
            MoveBoxTo(*m, first.left, m->m_Box.top);
        else
            MoveBoxTo(*m, m->m_Box.left, first.top);
    }
}

bool AlignCommand(const std::vector<Module*>& modules, bool left, UndoGroup* history) {
    HistoryScope scope(history);
    ScopedUndoGroup group(kAlignGroup);
    AlignModules(modules, left);
    if (!group.group()->HasSteps()) return false;
    group.commit();
    return true;
}

}  // namespace morvelin
