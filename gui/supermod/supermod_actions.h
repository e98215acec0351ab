// The SuperModule commands of a program view with their dialogs: Combine
// Modules, Break Apart, Create from File, Save to File, Add to Library,
// Rename, Edit and Hide Internals. The rules live in core/edit.
#pragma once

#include "core/edit/edit_context.h"

namespace morvelin {

class ProgramView;
struct CommandState;

bool IsSuperModCommand(int id);
// Runs the command for the view; false when `id` is not one of them.
bool RunSuperModCommand(int id, EditContext& ctx, ProgramView* view);
bool UpdateSuperModCommand(int id, const EditContext& ctx, CommandState& state);

}  // namespace morvelin
