// The editing commands of a program view with their dialogs: one call to
// run a command by id and one to fill its menu state, so a view wires them
// in its OnCommand / OnUpdateCommand. The rules live in core/edit; this
// file only adds the dialogs.
#pragma once

#include <functional>

#include "core/edit/edit_context.h"

class QWidget;

namespace morvelin {

class ModuleField;
struct CommandState;

// What a command needs from the view besides the context.
struct EditHost {
    QWidget* parent = nullptr;              // owner of the dialogs
    std::function<void(int)> scrollToLine;  // Find: the line to show at the top
    std::function<void()> repaint;          // after every command that changed something
};

// Whether `id` is one of the editing commands handled here.
bool IsEditCommand(int id);
// Runs the command; false when `id` is not an editing command.
bool RunEditCommand(int id, EditContext& ctx, const EditHost& host);
// Fills the command's menu state; false when `id` is not one of them.
bool UpdateEditCommand(int id, const EditContext& ctx, CommandState& state);

// The dialog-driven commands on their own.
int RunAddModule(EditContext& ctx, QWidget* parent);
bool RunEditInput(NdrFile& program, ModuleField& field, QWidget* parent);
bool RunSetTitleAuthor(EditContext& ctx, QWidget* parent);
void RunUndoTree(const EditContext& ctx, QWidget* parent);
bool RunEditRemote(Module& module, QWidget* parent);
// "on Modules" / "Module Info": the help window of the first selected module.
void RunModuleHelp(EditContext& ctx, QWidget* parent);

}  // namespace morvelin
