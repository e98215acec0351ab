// Where new modules go in the graphic view: onto free space inside the
// part of the program the window shows, never on another module, its
// connectors and labels, or the columns of the program's input and output
// boxes.
#pragma once

#include <optional>
#include <vector>

#include "core/edit/edit_context.h"
#include "core/program/rect16.h"
#include "core/textview/scroll_geometry.h"

namespace morvelin {

class Module;
class NdrFile;

// Room kept between a placed module and everything else.
inline constexpr int kFreeGap = 25;

// The first top-left corner, scanning the visible area row by row on the
// 25-unit grid from its top-left, where a rectangle of `width` × `height`
// stays inside the area and keeps kFreeGap from every occupied rectangle.
// None when nothing that large is free there.
std::optional<LPoint> FindFreeSpot(const std::vector<Rect16>& occupied, const LRect& visible,
                                   int width, int height);

// How far the column of the program's input boxes reaches from x = 0.
int InputColumnRight();

// Moves the added modules (already in the program) onto free space in
// `visible`: with keepArrangement the block as a whole, keeping the
// modules' places relative to each other, else each module in turn.
// What does not fit in the visible area goes below everything, at the
// area's left. Records "MoveModule" for each module moved. `topLevel`:
// the window shows the program's I/O boxes. Returns the rectangle the
// placed modules cover (connectors included), to scroll it into view.
Rect16 PlaceInFreeSpace(NdrFile& program, const std::vector<Module*>& added, const LRect& visible,
                        bool topLevel, bool keepArrangement);

// The graphic window's placer of new modules.
class FreeSpacePlacer : public ModulePlacer {
public:
    LRect visible;
    bool topLevel = true;
    void PlaceAdded(NdrFile& program, const std::vector<Module*>& added,
                    bool keepArrangement) const override;
    // The rectangle the last placement covered (empty before any).
    mutable Rect16 placed;
};

}  // namespace morvelin
