#include "core/edit/double_click.h"

#include "core/edit/edit_context.h"
#include "core/edit/external_control.h"
#include "core/program/module_field.h"
#include "core/textview/module_selection.h"
#include "core/textview/text_edit.h"

namespace morvelin {

DoubleClickAction DecideDoubleClick(const EditContext& ctx) {
    const ModuleField* f = ctx.selection.SelectedField();
    if (!f) {
        // A module alone: an external control opens its *remote* dialog,
        // any other module the specifier display.
        if (CanEditRemote(ctx)) return DoubleClickAction::kEditRemote;
        return ctx.selection.First() ? DoubleClickAction::kShowSpecifier
                                     : DoubleClickAction::kNothing;
    }
    if (f->m_Flags & kFieldExternal) return DoubleClickAction::kExternalBox;
    if (IsNumericField(*f))
        return f->m_Users != 0 ? DoubleClickAction::kUseAddRepeating
                               : DoubleClickAction::kEditValue;
    // Strings and comment lines are edited in place as text.
    if (f->Type() == FieldType::ED_STRING || IsCommentText(*f))
        return DoubleClickAction::kEditValue;
    if (f->IsInput()) return DoubleClickAction::kEditInput;
    return DoubleClickAction::kNothing;
}

}  // namespace morvelin
