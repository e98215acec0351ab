// The editing rules of the graphic view without a window: what a left
// click does to the selection, dragging modules and I/O boxes, making a
// connection by dragging between connectors, breaking connections with
// the Delete key, and aligning. The widget turns mouse events into these
// calls and paints the result.
#pragma once

#include <vector>

#include "core/program/rect16.h"
#include "core/textview/scroll_geometry.h"

namespace morvelin {

class Module;
class ModuleField;
class ModuleSelection;
class NdrFile;
class UndoGroup;

inline constexpr const char* kMultipleConnectionsCaption = "Multiple Connections..";
inline constexpr const char* kDeleteThemAllText = "delete them all ?";
inline constexpr const char* kConnectGroup = "Connect";
inline constexpr const char* kDisconnectGroup = "Disconnect";

// Steps 4 to 6 of a left-button press: `scratch` holds what the click hit
// (or what an area selection took, then `area` is true); `keyFlags` the
// Shift and Ctrl bits. Changes `selection`; returns the instance-name
// field clicked (the pending name field), or nullptr.
ModuleField* ApplyPress(ModuleSelection& selection, ModuleSelection& scratch, unsigned keyFlags,
                        bool area);

// Moves every selected module by the same amount so that the first one's
// top-left comes to (left, top); each keeps width S.
void DragSelectionTo(const std::vector<Module*>& modules, int left, int top);
// At the end of a module drag: snaps the modules to the grid; when one of
// them lies at negative coordinates the whole program is moved so that
// the smallest corner comes to 0 (OffsetAll). Whether it was moved.
bool FinishModuleDrag(const std::vector<Module*>& modules, NdrFile& program);

// The grip of an I/O box: its left third in the source column (left < 10),
// its right third otherwise.
bool InIoGrip(const Rect16& box, int x);
// The new top of an I/O box of height h dragged to y (5-unit grid).
int IoDragTop(int y, int height);

// A connection dragged from `dragged` and dropped on `target`, whose type
// is the complement of the dragged one: the input is fed by the output.
// Records into the current group. Whether a connection was made.
bool ConnectDropped(ModuleField& dragged, ModuleField& target, NdrFile& program);
// Ctrl-drop on a repeated group: adds a repetition after the target's and
// returns the field of the new repetition that stands for the target, or
// nullptr after the "Cannot add any more repeating fields" box.
ModuleField* AddRepetitionForDrop(ModuleField& target, NdrFile& program);

// The inputs the Delete key disconnects at a field: the field itself when
// it is an input with a source, else every input fed by it (each once).
std::vector<ModuleField*> InputsToDisconnect(ModuleField& field, NdrFile& program);
// Disconnects them (not those with the outside-connected flag), asking
// "delete them all ?" first when there are two or more. Whether something
// was disconnected.
bool DeleteConnections(ModuleField& field, NdrFile& program);
// The Delete key at a connector as a command: DeleteConnections as one
// "Disconnect" command of `history` (nothing recorded when nothing was
// disconnected).
bool DisconnectCommand(ModuleField& field, NdrFile& program, UndoGroup* history);

// "Left" / "Top": every selected module takes the first one's left (top),
// recording "MoveModule" for each module that moves.
void AlignModules(const std::vector<Module*>& modules, bool left);
// AlignModules as one "Align" command of `history` (nothing recorded when
// no module moved). Whether a module moved.
bool AlignCommand(const std::vector<Module*>& modules, bool left, UndoGroup* history);

}  // namespace morvelin
