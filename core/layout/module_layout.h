// The graphic layout of one module: connector slots, rows and the box.
#pragma once

#include <cstdint>

#include "core/program/module_box.h"
#include "core/program/rect16.h"

namespace morvelin {

class Module;
class ModuleField;
class ModuleList;
class NdrFile;

// Show flags: bit 0 control, bit 1 signal, bit 2 misc, bit 3 unconnected.
inline constexpr uint16_t kShowControl = 0x1;
inline constexpr uint16_t kShowSignal = 0x2;
inline constexpr uint16_t kShowMisc = 0x4;
inline constexpr uint16_t kShowUnconnected = 0x8;
inline constexpr uint16_t kShowAll = 0xFFFF;

// Computes every field's slot and the module's rows; returns the rows.
int LayoutModule(uint16_t showFlags, Module& module);
// The union of the boxes of every module the layout gives rows and of
// their fields' connector rectangles (laid out first with `showFlags`); a
// program's leaves out its head and tail.
Rect16 ContentExtent(ModuleList& list, uint16_t showFlags);
Rect16 ContentExtent(NdrFile& program, uint16_t showFlags);
// True when the program has modules besides its head and tail and none of
// them has a place (a box S wide): a program written without layout items,
// which the graphic shows only once re-Position has laid it out.
bool HasNoPlaces(const NdrFile& program);
// A layout item of a Nodrel line (";=x,y,width[,...][ f= i,v,...]"):
// false unless the token begins with ";=" and holds at least three items;
// then the module is laid out with all show flags and its box set.
bool ParseLayout(const char* token, Module& module);

}  // namespace morvelin
