// The geometry of the graphic view that belongs to one module: the lengths
// derived from the module size, connection kinds, connector rectangles,
// the title and instance-name bands and snapping to the grid. Slots and
// rows come from core/layout (LayoutModule), which the Nodrel reader uses
// too; this library builds the picture around them.
#pragma once

#include <cstdint>
#include <string>

#include "core/dbase/operator_field.h"
#include "core/layout/module_layout.h"
#include "core/program/rect16.h"

namespace morvelin {

class Module;
class ModuleField;

// Lengths derived from the module size S = 100 (integer arithmetic).
inline constexpr int kS = kModuleSize;
inline constexpr int kGridStep = kS / 4;                                   // 25
inline constexpr int kIoBoxWidth = kS / 12 + kS / 2;                       // 58
inline constexpr int kIoBoxHeight = (kS / 4) & ~1;                         // 24
inline constexpr int kIoPitch = kIoBoxHeight + kIoBoxHeight / 2;           // 36
inline constexpr int kSmallIoSize = kIoBoxHeight;                          // 24
inline constexpr int kSmallIoOffset = kIoBoxWidth / 2 - kIoBoxHeight / 2;  // 17
inline constexpr int kPlacementStep = kS * 5 / 4;                          // 125
inline constexpr int kWireStub = kS / 8 - kS / 12;                         // 4
inline constexpr int kIoGrip = (kS / 4) / 5;                               // 5: I/O drag grid
// Boxes are kept inside the 16-bit coordinate space whole: a box whose left
// edge is held at 32767 would lose its width and count as unplaced.
inline constexpr int kMinCoord = -32768;
inline constexpr int kMaxCoord = 32767;

// The field marks the graphic view keeps in ModuleField::m_ViewFlags.
inline constexpr uint16_t kLabelMark = 0x0400;  // bit 2 of the second flag byte

enum class ConnKind : int { None = -1, Signal = 0, Control = 1, Misc = 2 };

ConnKind KindOfType(FieldType type);
ConnKind KindOf(const ModuleField& field);
// The show-flag bit of a kind (0 for None).
uint16_t ShowBitOf(ConnKind kind);
// The type a connection target must have: 11 <-> 22, 12 <-> 23, 13 <-> 24;
// -1 for every other type.
int ComplementType(int type);
// The kind's entry of the colour table; 255 (pure red) for other types.
uint32_t KindColour(const ModuleField& field);

// The circle's bounding rectangle for the field's slot on the box.
Rect16 ConnectorRect(const Rect16& box, const ModuleField& field);
// The title band and the instance-name band of a box.
Rect16 TitleBand(const Rect16& box);
Rect16 NameBand(const Rect16& box);
// The text shown in the title band: the type name (a SuperModule's name).
std::string TitleText(const Module& module);

// After LayoutModule: every field gets its connector rectangle; the
// instance-name field of a module that shows it ("opstart_name" on a
// SuperModule) gets the name band and the label mark; a field without
// slot and label collapses to its top-left corner.
void PlaceConnectors(Module& module);

// Snaps the box to the grid (0: box width / 4), keeping its size; with a
// grid of 0 units the module is only marked layout-dirty.
void SnapToGrid(int grid, Module& module);

// Holds a box origin so that a box of the given size stays wholly inside
// the 16-bit space.
int ClampLeft(long left, int width);
int ClampTop(long top, int height);
// Moves the box to (left, top) with width S, held inside the space.
void MoveBoxTo(Module& module, long left, long top);

// Whether a point lies in a rectangle (left and top inclusive).
inline bool RectContains(const Rect16& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
inline bool RectsMeet(const Rect16& a, int l, int t, int r, int b) {
    return a.left < r && l < a.right && a.top < b && t < a.bottom;
}

}  // namespace morvelin
