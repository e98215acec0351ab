// Operations that move many modules at once: re-Position (lay the program
// out again from its connections), OffsetAll (shift the whole program, one
// undo step) and the arithmetic of zoom to fit; and the undo step of a
// module moved by the mouse.
#pragma once

#include <cstdint>
#include <vector>

#include "core/program/rect16.h"

namespace morvelin {

class Module;
class NdrFile;

inline constexpr const char* kRepositionCaption = "Reposition";
inline constexpr const char* kRepositionText =
    "Every module is laid out again from its connections.\r\nContinue ?";
inline constexpr const char* kRepositionGroup = "re-Position";
inline constexpr const char* kRepositionStep = "Reposition";
inline constexpr const char* kAlignGroup = "Align";
inline constexpr const char* kOffsetAllStep = "OffsetAll";
inline constexpr const char* kMoveGroup = "Move";
inline constexpr const char* kMoveModuleStep = "MoveModule";

// The shape (width / height) of the page a layout is made for when no
// window says otherwise: 4:3.
inline constexpr double kPageAspect = 4.0 / 3.0;

// Throws every position away and lays the program out again: the signal
// path from the inputs to the outputs as one row at y = 100, x = 100 +
// 150 n, the other modules beside and below the modules they exchange
// values with, and the rest in a row below everything. A long row wraps
// into bands, one under another, so that the layout has about the shape
// `aspect` (width / height) of the window that shows it: a row stays
// whole while it is short or no more than twice as wide as that shape;
// otherwise it is cut into even bands of at least 12 modules, in the row's
// order within each band, as many as bring the layout's shape nearest to
// `aspect`. An aspect of 0 cuts a row only where it would leave the 16-bit
// space. Connections are not changed. Records "Reposition", which gives
// every box back.
void Reposition(NdrFile& program, double aspect = kPageAspect);

// Records "OffsetAll" (undoing shifts back), then moves every module whose
// box has a width by (dx, dy) with width 100 and snaps it to the grid.
// Boxes are held inside the 16-bit space.
void OffsetAll(int dx, int dy, NdrFile& program);

// Records "MoveModule": undoing puts the module's box back as it is now.
void RecordMoveModule(Module& module);

// The arithmetic of ZoomToFit.
struct FitInput {
    Rect16 bounds;             // ModulesBounds of the modules to fit
    bool fitAll = true;        // "to Fit": move the program to the margins
    bool topLevel = true;      // the window shows the program's I/O boxes
    int rightColumnWidth = 0;  // how far the I/O boxes reach right of the modules
    int clientWidth = 0;       // window client size, device units
    int clientHeight = 0;
};
struct FitResult {
    int offsetX = 0, offsetY = 0;  // OffsetAll to apply (fitAll only)
    float ratio = 1.0f;
    int scrollX = 0, scrollY = 0;
    bool checkFailed = false;  // the rectangle had no right or bottom
};
FitResult ComputeZoomToFit(const FitInput& in);
// Runs the fit on the program: OffsetAll when fitAll asks for it, reports
// the internal check, stores the ratio. The scroll position is the
// caller's.
FitResult ApplyZoomToFit(NdrFile& program, const std::vector<Module*>& modules, bool fitAll,
                         bool topLevel, int rightColumnWidth, int clientWidth, int clientHeight);

}  // namespace morvelin
