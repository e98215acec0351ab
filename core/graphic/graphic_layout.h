// The picture of a whole program in the graphic view, computed without a
// window: modules placed and laid out, the program's input and output
// boxes, the wires, the extents, and an index that answers which boxes
// and wires meet a rectangle, so that a paint or a hit-test only looks at
// what is near. The widget keeps one GraphicLayout and builds it again
// when the program, the show flags or the visibility level change.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/graphic/graphic_geometry.h"
#include "core/textview/scroll_geometry.h"

namespace morvelin {

class Module;
class ModuleField;
class ModuleSelection;
class NdrFile;

struct GraphicOptions {
    uint16_t showFlags = kShowAll;
    uint8_t level = 0;        // the global visibility level of the window
    bool topLevel = true;     // not a SuperModule editing window: I/O boxes shown
    bool redoLayout = false;  // lay every placed module out again
};

// One of the program's input or output boxes (a field of the head module).
struct IoBox {
    ModuleField* field = nullptr;
    Rect16 rect;
    std::string label;
    ConnKind kind = ConnKind::None;
};

// One wire: the stub left of the input, and unless the source has no
// connector, the line to just right of the output and the end into it.
struct Wire {
    ModuleField* input = nullptr;
    ModuleField* source = nullptr;
    ConnKind kind = ConnKind::None;
    bool dotted = false;  // the field is hidden outside the SuperModule being edited
    int pointCount = 0;   // 2: the stub only; 4: the whole wire
    LPoint points[4];
    bool disc = false;  // the output fans out: a disc where the wires part
    Rect16 discRect;
    LRect bounds;
};

class GraphicLayout {
public:
    // Places the unplaced modules, lays out dirty ones (all with
    // redoLayout), computes the extents, the I/O boxes and the wires.
    void Build(NdrFile& program, const GraphicOptions& options);
    bool IsBuilt() const { return m_Built; }
    void Clear();

    // The modules with rows (drawn and hit), in program order.
    const std::vector<Module*>& Modules() const { return m_Modules; }
    // Those whose box (connectors included) meets the rectangle, in program order.
    std::vector<Module*> ModulesMeeting(const LRect& r) const;
    const std::vector<IoBox>& IoBoxes() const { return m_IoBoxes; }
    const std::vector<Wire>& Wires() const { return m_Wires; }
    std::vector<const Wire*> WiresMeeting(const LRect& r) const;

    int ExtentX() const { return m_ExtentX; }
    int ExtentY() const { return m_ExtentY; }
    // Where the right column of I/O boxes starts, and how far it reaches.
    int RightColumnX() const { return m_RightColumnX; }
    int RightColumnWidth() const { return m_RightColumnWidth; }

    // Recomputes the wires only (after a connection changed).
    void BuildWires(NdrFile& program, const GraphicOptions& options);

    // The boxes of `moved` (modules of the picture) were moved: their
    // connectors, their cells, the wires into and out of them and the
    // extents follow, and nothing else is touched, so a drag step costs
    // what the dragged modules cost. The right column of I/O boxes stays
    // where it is until the next Build.
    void ModulesMoved(const std::vector<Module*>& moved, const GraphicOptions& options);

private:
    // The cells a rectangle covers, inclusive.
    struct CellSpan {
        int left = 0, top = 0, right = -1, bottom = -1;
    };
    static CellSpan spanOf(int left, int top, int right, int bottom);
    // Adds the index to the cells; m_CellsUsed grows to hold them.
    void addToCells(std::unordered_map<int64_t, std::vector<uint32_t>>& cells, const CellSpan& span,
                    uint32_t index);
    // Whether the rectangle covers every cell of `used` (a walk of the
    // lists then finds what meets it for less than the cells).
    static bool Covers(const LRect& q, const CellSpan& used);
    static void removeFromCells(std::unordered_map<int64_t, std::vector<uint32_t>>& cells,
                                const CellSpan& span, uint32_t index);
    CellSpan moduleSpan(const Module& m) const;
    // Makes the wire into `input` from its source; false when none is drawn.
    bool makeWire(ModuleField& input, const GraphicOptions& options, Wire& wire) const;
    void indexWire(uint32_t index);
    void unindexWire(uint32_t index);
    void indexModules();
    void layOutIo(NdrFile& program);
    static int64_t cellKey(int cx, int cy) { return (int64_t(cx) << 32) ^ uint32_t(cy); }

    bool m_Built = false;
    std::vector<Module*> m_Modules;
    std::vector<IoBox> m_IoBoxes;
    std::vector<Wire> m_Wires;
    int m_ExtentX = 0, m_ExtentY = 0;
    int m_RightColumnX = 0, m_RightColumnWidth = 0;
    // Cells of kCell × kCell units -> indexes into m_Modules / m_Wires.
    static constexpr int kCell = 512;
    std::unordered_map<int64_t, std::vector<uint32_t>> m_ModuleCells;
    std::unordered_map<int64_t, std::vector<uint32_t>> m_WireCells;
    std::vector<uint32_t> m_LongWires;  // wires too long to index by cell
    CellSpan m_CellsUsed;               // every cell that holds a box or a wire
    // Where each module and wire was indexed, so that a move can take it
    // out of exactly those cells.
    std::vector<CellSpan> m_ModuleSpans;
    std::vector<CellSpan> m_WireSpans;  // empty span: a long wire
    std::unordered_map<const Module*, uint32_t> m_ModuleIndex;
    // The wires into and out of each top-level module.
    // Made on the first move after a build (a build that no drag follows
    // need not pay for it), from the module each wire goes into.
    std::unordered_map<const Module*, std::vector<uint32_t>> m_WiresOf;
    std::vector<const Module*> m_WireModules;  // by wire: the module it goes into
    bool m_WiresOfMade = false;
    void makeWiresOf();
    const ModuleField* m_Constants[3] = {nullptr, nullptr, nullptr};
};

// The layout of DrawProgramIO over the head module's fields: sources in
// the left column (the "left"/"right" pair swapped), sinks in the right
// column at x = columnX, misc sinks numbered below the sinks, control
// sources numbered below the sources. The saved tops are read and
// written; the rectangles are stored in the fields. Returns the boxes;
// `rightEdge` becomes the furthest right edge reached.
std::vector<IoBox> LayOutProgramIo(Module& head, std::array<int16_t, 64>& savedTops, int columnX,
                                   int& rightEdge);
// The program's I/O boxes laid out as Build lays them out beside the
// modules' boxes as they are now, without the rest of the picture (for a
// fit right after every module moved). Returns the width of the output
// column (0 for a window without I/O boxes).
int LayOutProgramIoBeside(NdrFile& program, const GraphicOptions& options);
// The sink label: "> " and the name cut before its first "in" (not at 0).
std::string SinkLabel(const std::string& name);

// Hit-testing by the rules of DrawModule in hit mode: modules in program
// order, their box selects the module, a field rectangle holding the point
// selects the field; later hits win. Shift acts as Ctrl. Whether anything
// was hit.
bool HitTestGraphic(const GraphicLayout& layout, NdrFile& program, ModuleSelection& selection,
                    LPoint point, unsigned keyFlags);

// The modules whose box has a height and lies wholly inside the rectangle
// (area selection), in program order.
std::vector<Module*> ModulesInside(const GraphicLayout& layout, const LRect& area);

// The bounding rectangle of the modules (laid out with the show flags)
// with the rectangles of the fields each owns directly; for the head
// module only its fields. Unplaced modules are left out. Empty (all 0)
// when none has rows.
Rect16 ModulesBounds(const std::vector<Module*>& modules, uint16_t showFlags, const Module* head);

}  // namespace morvelin
