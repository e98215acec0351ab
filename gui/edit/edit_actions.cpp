/*
 * Binds the ids of the editing commands to the functions that carry them out, adding modal dialogs
 * where a command needs input from the user. Running a command and filling its menu state are
 * separate calls that first test the id against one shared list and report an unlisted id as not
 * theirs. Once accepted, an id goes through a switch that works on the caller's edit context and
 * selection. The dialog helpers return before changing the program when the user cancels, and a
 * run ends with the view's repaint callback if it has one.
 */
#include "gui/edit/edit_actions.h"

#include "core/commands/commands.h"
#include "core/edit/clipboard.h"
#include "core/edit/edit_commands.h"
#include "core/edit/external_control.h"
#include "core/edit/reorder.h"
#include "core/program/module.h"
#include "core/textview/module_selection.h"
#include "core/undo/undo.h"
#include "gui/app/command_target.h"
#include "gui/app/qt_ui.h"
#include "gui/dialogs/external_control_dialog.h"
#include "gui/dialogs/input_dialog.h"
#include "gui/dialogs/module_help_window.h"
#include "gui/dialogs/op_dialog.h"
#include "gui/dialogs/program_name_dialog.h"
#include "gui/dialogs/undo_tree_dialog.h"

namespace morvelin {

namespace {

// Gate for both switches below: an id with a case but no entry here never reaches its case, and an
// id listed here without a case counts as handled and only repaints.
const int kEditIds[] = {
    cmd::kAddModule,
    cmd::kDeleteModule,
    cmd::kAddRepeatingField,
    cmd::kDeleteRepeatingField,
    cmd::kEditCut,
    cmd::kEditCopy,
    cmd::kEditPaste,
    cmd::kEditUndo,
    cmd::kEditRedo,
    cmd::kUndoTree,
    cmd::kSelectAll,
    cmd::kHideField,
    cmd::kOnModules,
    cmd::kDeleteKey,
    cmd::kCtrlA,
    cmd::kAddComment,
    cmd::kRemoveComments,
    cmd::kRemoveCommentsToo,
    cmd::kFind,
    cmd::kFindNext,
    cmd::kToggleConnection,
    cmd::kSetTitleAuthor,
    cmd::kRemoveConstants,
    cmd::kReOrder,
    cmd::kAddRemote,
    cmd::kEditRemote,
    cmd::kHighSampleRates,
    cmd::kNormalSampleRates,
};

// Does nothing when the search gave no line or when the view supplied no scroll callback.
void scrollTo(const EditHost& host, const std::optional<int>& line) {
    if (line && host.scrollToLine) host.scrollToLine(*line);
}

}  // namespace

bool IsEditCommand(int id) {
    for (int e : kEditIds)
        if (e == id) return true;
    return false;
}

// Returns 0 on cancel, otherwise what AddModules returns. The callback holds the dialog by
// reference, so the dialog has to stay alive until AddModules is done.
int RunAddModule(EditContext& ctx, QWidget* parent) {
    OpDialog dlg(ctx.db, parent);
    if (dlg.exec() != QDialog::Accepted) return 0;
    return AddModules(
        ctx, [&dlg] { return dlg.CreateModule(); }, dlg.Number());
}

bool RunEditInput(NdrFile& program, ModuleField& field, QWidget* parent) {
    InputDlg dlg(program, field, parent);
    return dlg.exec() == QDialog::Accepted;
}

// The present names prefill the dialog. Accepting calls SetProgramName even when neither text was
// edited; cancelling leaves the program alone.
bool RunSetTitleAuthor(EditContext& ctx, QWidget* parent) {
    const ProgramName now = GetProgramName(ctx.program());
    ProgramNameDialog dlg(now.title, now.author, parent);
    if (dlg.exec() != QDialog::Accepted) return false;
    SetProgramName(ctx, ProgramName{dlg.Title(), dlg.Author()});
    return true;
}

// The text is built once, before the dialog opens, and the dialog's result is ignored because
// there is nothing to apply.
void RunUndoTree(const EditContext& ctx, QWidget* parent) {
    UndoTreeDialog dlg(UndoTreeText(ctx), parent);
    dlg.exec();
}

bool RunEditRemote(Module& module, QWidget* parent) {
    ExternalControlDialog dlg(module, parent);
    return dlg.exec() == QDialog::Accepted;
}

void RunModuleHelp(EditContext& ctx, QWidget* parent) {
    if (Module* m = ctx.selection.First()) ModuleHelpWindow::ShowModule(*m, parent);
}

// True means that the id was recognised, not that anything changed: a cancelled dialog or a
// refused delete also returns true.
bool RunEditCommand(int id, EditContext& ctx, const EditHost& host) {
    if (!IsEditCommand(id)) return false;
    QWidget* parent = host.parent;
    switch (id) {
    case cmd::kAddModule: RunAddModule(ctx, parent); break;
    case cmd::kCtrlA:
        // CtrlA cannot open the dialog itself, so it returns RunAddModule to ask for it here.
        if (CtrlA(ctx) == CtrlAResult::RunAddModule) RunAddModule(ctx, parent);
        break;
    case cmd::kDeleteModule:
        // The menu state comes from a separate call, so the condition is tested again against the
        // selection as it is now.
        if (CanDeleteModule(ctx)) DeleteSelectedModules(ctx);
        break;
    case cmd::kDeleteKey: DeleteKey(ctx); break;
    case cmd::kAddComment: AddComment(ctx); break;
    case cmd::kRemoveComments:
    case cmd::kRemoveCommentsToo: RemoveAllComments(ctx); break;
    case cmd::kFind: scrollTo(host, Find(ctx)); break;
    case cmd::kFindNext: scrollTo(host, FindNext(ctx)); break;
    case cmd::kAddRepeatingField: AddRepeatingField(ctx); break;
    case cmd::kDeleteRepeatingField: DeleteRepeatingField(ctx); break;
    case cmd::kEditCut: Cut(ctx); break;
    case cmd::kEditCopy: Copy(ctx); break;
    case cmd::kEditPaste: Paste(ctx); break;
    case cmd::kEditUndo: UndoLast(ctx); break;
    case cmd::kEditRedo: RedoLast(ctx); break;
    case cmd::kUndoTree: RunUndoTree(ctx, parent); break;
    case cmd::kSelectAll: SelectAllModules(ctx); break;
    case cmd::kHideField: HideField(ctx); break;
    case cmd::kToggleConnection: ToggleConnection(ctx); break;
    case cmd::kSetTitleAuthor: RunSetTitleAuthor(ctx, parent); break;
    case cmd::kRemoveConstants: RemoveConstants(ctx); break;
    case cmd::kReOrder: ReOrder(ctx); break;
    case cmd::kAddRemote:
        // Hands AddRemote the dialog as a callback, whose result is true for accepted and false
        // for cancelled.
        AddRemote(ctx, [parent](Module& m) { return RunEditRemote(m, parent); });
        break;
    case cmd::kEditRemote:
        // The selection may be empty, so the pointer is tested before it is dereferenced.
        if (Module* m = ctx.selection.First(); m && CanEditRemote(ctx)) RunEditRemote(*m, parent);
        break;
    case cmd::kOnModules: RunModuleHelp(ctx, parent); break;
    case cmd::kHighSampleRates: SetHighSampleRates(true); break;
    case cmd::kNormalSampleRates: SetHighSampleRates(false); break;
    default: break;
    }
    if (host.repaint) host.repaint();
    return true;
}

// Commands without a case stay enabled. Text and check marks are written only by the cases that
// need them; otherwise the caller's values remain.
bool UpdateEditCommand(int id, const EditContext& ctx, CommandState& st) {
    if (!IsEditCommand(id)) return false;
    st.enabled = true;
    switch (id) {
    case cmd::kDeleteModule: st.enabled = CanDeleteModule(ctx); break;
    case cmd::kFind: st.enabled = CanFind(ctx); break;
    case cmd::kFindNext: st.enabled = CanFindNext(ctx); break;
    case cmd::kAddRepeatingField: st.enabled = CanAddRepeatingField(ctx); break;
    case cmd::kDeleteRepeatingField: st.enabled = CanDeleteRepeatingField(ctx); break;
    case cmd::kEditCut: st.enabled = CanCut(ctx); break;
    case cmd::kEditCopy: st.enabled = CanCopy(ctx); break;
    case cmd::kEditPaste: st.enabled = CanPaste(ctx); break;
    case cmd::kEditUndo:
        st.enabled = CanUndo(ctx);
        // Without a history the caller's menu text is kept.
        if (ctx.history()) st.text = toQ(UndoMenuText(ctx));
        break;
    case cmd::kEditRedo:
        st.enabled = CanRedo(ctx);
        // Qt menus show the part after the tab as the shortcut.
        st.text = toQ(RedoMenuText(ctx)) + QStringLiteral("\tCtrl+Y");
        break;
    case cmd::kHideField:
        st.enabled = CanHideField(ctx);
        st.text = toQ(HideFieldMenuText(ctx));
        break;
    // Stricter than RunModuleHelp, which would take the first of several selected modules.
    case cmd::kOnModules: st.enabled = ctx.selection.Count() == 1; break;
    case cmd::kAddRemote: st.enabled = CanAddRemote(ctx); break;
    case cmd::kEditRemote: st.enabled = CanEditRemote(ctx); break;
    case cmd::kHighSampleRates:
    case cmd::kNormalSampleRates:
        st.enabled = CanChooseSampleRates(ctx.db);
        st.checkable = true;
        // Checks exactly one of the pair: with high rates on, the high item compares true with
        // true and is checked, the normal item true with false and is not.
        st.checked = HighSampleRates() == (id == cmd::kHighSampleRates);
        break;
    default: break;
    }
    return true;
}

}  // namespace morvelin
