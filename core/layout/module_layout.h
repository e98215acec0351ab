// The graphic layout of one module: connector slots, rows and the box.
#pragma once

#include <cstdint>

#include "core/program/rect16.h"

namespace morvelin {

class Module;
class ModuleField;

// The module size S in logical units; every graphic length derives from it.
inline constexpr int kModuleSize = 100;
inline constexpr int kRowHeight = kModuleSize / 4;
// Show flags: bit 0 control, bit 1 signal, bit 2 misc, bit 3 unconnected.
inline constexpr uint16_t kShowControl = 0x1;
inline constexpr uint16_t kShowSignal = 0x2;
inline constexpr uint16_t kShowMisc = 0x4;
inline constexpr uint16_t kShowUnconnected = 0x8;
inline constexpr uint16_t kShowAll = 0xFFFF;

// Computes every field's slot and the module's rows; returns the rows.
int LayoutModule(uint16_t showFlags, Module& module);
// Sets the box to (left, top, left + width, top + width / 4 * rows); a
// negative width means 100. Returns the box.
Rect16 SetBox(int left, int top, int width, Module& module);
// A layout item of a Nodrel line (";=x,y,width[,...][ f= i,v,...]"):
// false unless the token begins with ";=" and holds at least three items;
// then the module is laid out with all show flags and its box set.
bool ParseLayout(const char* token, Module& module);

}  // namespace morvelin
