// Paints what core/graphic computed: module boxes with their titles,
// instance names and connectors, the program's I/O boxes and the wires.
// The same code draws on the screen, on a printer and into an exported
// picture; only the area asked for is drawn.
#pragma once

#include <QFont>

#include "core/graphic/graphic_layout.h"

class QPainter;

namespace morvelin {

class ModuleSelection;
class NdrFile;

struct GraphicPaintState {
    const ModuleSelection* selection = nullptr;
    const ModuleField* target = nullptr;  // the connection target while dragging
    bool drawWires = true;                // left out while something is dragged
    bool printing = false;                // printing colours, pens in logical widths
    bool twoColours = false;              // a device of fewer than 3 colours
    bool dark = false;                    // the dark look's boxes (never on paper)
    uint8_t level = 0;                    // the window's visibility level
    bool allDetail = false;               // every connector and text at any scale (paper, files)
    QFont font;                           // the graphics font, logical units
};

// What a paint at a given scale draws. On the screen, texts and
// connectors that would be a few pixels are left out, and boxes too small
// for rounded corners are drawn as plain rectangles in one batch; the
// picture keeps its boxes and wires, so it still reads and hit-testing
// (which works on the layout, not on pixels) is unchanged.
struct GraphicDetail {
    bool texts = true;
    bool connectors = true;
    bool plainBoxes = false;
};
// `scale` is device pixels per logical unit.
GraphicDetail DetailAt(double scale, const GraphicPaintState& state);

// `font`, or a smaller one when `text` in it is wider than `width`: a
// title or instance name longer than the room between a box's connector
// columns would otherwise run under the connectors and out of the box.
QFont FontToFit(const QFont& font, const QString& text, qreal width);

// Draws everything of the layout that meets `area` (logical units); the
// painter already maps logical units to the device.
void PaintGraphic(QPainter& painter, const GraphicLayout& layout, const NdrFile& program,
                  const GraphicPaintState& state, const LRect& area);

// Draws over a picture painted without selection (a cached one) what the
// selection and the connection target change: the outlines of the
// selected modules and the selected or targeted connector.
void PaintGraphicSelection(QPainter& painter, const GraphicLayout& layout,
                           const GraphicPaintState& state, const LRect& area);

}  // namespace morvelin
