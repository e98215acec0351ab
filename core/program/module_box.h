// A module's box in the graphic view's logical units: the model places a
// module it adds (NdrFile::AddModule) before any layout is computed.
#pragma once

#include "core/program/rect16.h"

namespace morvelin {

class Module;

// The module size S in logical units; every graphic length derives from it.
inline constexpr int kModuleSize = 100;
inline constexpr int kRowHeight = kModuleSize / 4;

// Sets the box to (left, top, left + width, top + width / 4 * rows); a
// negative width means 100. Returns the box.
Rect16 SetBox(int left, int top, int width, Module& module);

}  // namespace morvelin
