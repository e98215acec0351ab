// re-Order: arranges the modules so that every module stands before the
// modules it feeds, working backwards from the head module (whose inputs
// are the program's audio outputs). The head stays first, the tail last.
#pragma once

#include <vector>

#include "core/edit/edit_context.h"

namespace morvelin {

class Module;

inline constexpr const char* kReorderGroup = "re-Order";

// The new order of the program's modules (the program is not changed).
// Empty when the program has no head module.
std::vector<Module*> SignalFlowOrder(NdrFile& program);

// Puts the modules in signal-flow order, recorded as one group "re-Order"
// that restores the previous order; the document is marked modified when
// the order changed. Whether it changed.
bool ReOrder(EditContext& ctx);

}  // namespace morvelin
