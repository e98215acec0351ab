/*
 * Finds out which editor a module's type calls for, names the command in the menu and runs the
 * editor as a modal dialog. Both functions ask ModuleSpecificIndex first and give up at
 * kNoModuleSpecific or above. Running reports true after the values were stored and the undo group
 * committed, in that order.
 */
#include "gui/moduleeditors/module_editor.h"

#include "core/moduleeditors/point_table.h"
#include "core/moduleeditors/text_block.h"
#include "core/program/module.h"
#include "core/textview/module_selection.h"
#include "core/undo/live_ref.h"
#include "core/undo/undo.h"
#include "gui/moduleeditors/point_editor.h"
#include "gui/moduleeditors/text_block_editor.h"

namespace morvelin {

std::string ModuleSpecificMenuText(const ModuleSelection& selection) {
    if (selection.Count() != 1) return std::string();
    Module* m = selection.First();
    // A null module gets the "none" index, so the next check turns it away before m is
    // dereferenced.
    const int index = m ? ModuleSpecificIndex(*m) : kNoModuleSpecific;
    if (index >= kNoModuleSpecific) return std::string();
    std::string text = "edit " + m->TypeName();
    if (index == 6 || index == 8)
        text += "(" + MakePointSource(*m, selection.SelectedField()).Suffix() + ")";
    return text;
}

bool RunModuleSpecific(Module& module, const ModuleField* selected, QWidget* parent) {
    const int index = ModuleSpecificIndex(module);
    if (index >= kNoModuleSpecific) return false;
    // The dialogs run their own event loop: a program received from the
    // device meanwhile replaces the module, and then nothing is stored.
    const LiveRef<Module> alive(&module);
    if (index == kTextBlockIndex) {
        ScopedUndoGroup group(kChangeTextblockGroup);
        TextBlockEditor dialog(module, parent);
        // The order counts: Store() must not run after Cancel or on a replaced module. Each early
        // return leaves the group uncommitted.
        if (dialog.exec() != QDialog::Accepted || !alive.get() || !dialog.Store()) return false;
        group.commit();
        return true;
    }
    const PointSource source = MakePointSource(module, selected);
    ScopedUndoGroup group(kEditGroupPrefix + source.EditorName());
    PointEditor dialog(source, parent);
    if (dialog.exec() != QDialog::Accepted || !alive.get()) return false;
    dialog.Table().Store();
    group.commit();
    return true;
}

}  // namespace morvelin
