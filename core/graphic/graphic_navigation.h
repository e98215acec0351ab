// Finding one's way in the graphic view without a window: which module an
// arrow key goes to, the order Tab goes through, the step of a keyboard
// move, the zoom at which a found module can be read, and the names the
// "Go to module" box completes and resolves.
#pragma once

#include <string>
#include <vector>

#include "core/textview/scroll_geometry.h"

namespace morvelin {

class Module;
class NdrFile;

enum class StepDirection { Left, Right, Up, Down };

// The modules of the picture (every module but the program's head and
// tail and the comments, which have no box), in program order.
std::vector<Module*> NavigableModules(const NdrFile& program);

// The module an arrow key goes to from `from`: among the modules whose
// box centre lies beyond `from`'s in that direction, the one with the
// smallest distance along the direction plus twice the distance across
// it, so a module straight ahead beats a nearer one far to the side.
// Ties go to the earlier module in program order. Null when none lies
// that way (the selection stays).
Module* NearestInDirection(const std::vector<Module*>& modules, const Module& from,
                           StepDirection direction);

// Tab (forward) and Shift+Tab: the module after or before `from` in
// program order, wrapping round; with no `from` the first or the last.
Module* NextInOrder(const std::vector<Module*>& modules, const Module* from, bool forward);

// One Shift+arrow press: one grid step in the direction.
LPoint KeyboardStep(StepDirection direction);

// The zoom at which a found module is shown: the current one when its
// text can be read, else the lowest one at which it can.
inline constexpr float kReadableRatio = 0.5f;
float ReadableRatio(float current);

// What the "Go to module" box offers while one types: every instance name
// and every operator name, each once, sorted without regard to case.
std::vector<std::string> GoToCompletions(const NdrFile& program);

// What a typed text stands for when the box is confirmed: a name of
// `names` it equals (case aside), else the one name that holds it, else
// the text as typed.
std::string CompleteGoTo(const std::vector<std::string>& names, const std::string& text);

// The module a typed name goes to: the module of that instance name, else
// the next module after `after` (wrapping round) of that operator, so
// going to an operator name again walks through its modules. Case is not
// significant. Null when nothing has the name.
Module* ResolveGoTo(const NdrFile& program, const std::string& text, const Module* after);

}  // namespace morvelin
