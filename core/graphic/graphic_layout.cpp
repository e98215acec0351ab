/*
 * Turns the program into the picture the graphic view paints and hit-tests. Build places and lays
 * out the modules, puts the I/O boxes in columns at both sides, and then makes the wires, which
 * need the connector rectangles of both. Modules and wires are entered by index into a grid of
 * cells, so the queries for a rectangle look at few of them. ModulesMoved updates only the moved
 * modules and their wires; other changes need a new Build. The free functions at the end use these
 * queries or the boxes themselves for clicks and area selections.
 */
#include "core/graphic/graphic_layout.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "core/dbase/ndr_dbase.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/textview/module_selection.h"

namespace morvelin {

namespace {

// Rounds down for negative values too, so cells left of or above 0 are as large as the others:
// with b = 10, -1 and -10 give -1 and -11 gives -2, where plain division would put -1 into cell 0.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

std::string FieldName(const ModuleField& f) {
    return f.m_Entry ? f.m_Entry->FieldText(AttributeCode::NAME) : std::string();
}

// The name as the user reads it: a repeated field's index filled in.
std::string ShownName(const ModuleField& f) { return FieldAttribute(f, AttributeCode::NAME); }

// Only the field's own name is folded, so `name` has to be passed in folded form. A field without
// an entry has an empty name and matches none of the names used here.
bool NamedIgnoringCase(const ModuleField& f, const char* name) {
    return FoldCase(FieldName(f)) == name;
}

}  // namespace

std::string SinkLabel(const std::string& name) {
    // Cuts at the first "in", wherever it stands: "leftin" becomes "> left". A name that begins
    // with it, such as "input", stays whole, as the label would otherwise be empty.
    const size_t at = name.find("in");
    return "> " + (at != std::string::npos && at != 0 ? name.substr(0, at) : name);
}

std::vector<IoBox> LayOutProgramIo(Module& head, std::array<int16_t, 64>& saved, int columnX,
                                   int& rightEdge) {
    std::vector<IoBox> boxes;
    int iSrc = 0, iSnk = 0, iMisc = 0;
    int srcBottom = 0, snkBottom = 0;
    // The value -1 stands for "nothing saved", also for an index outside the array; boxes beyond
    // its end are laid out but not remembered.
    auto savedAt = [&](int idx) -> int {
        return idx >= 0 && idx < int(saved.size()) ? saved[size_t(idx)] : -1;
    };
    auto save = [&](int idx, int top) {
        if (idx >= 0 && idx < int(saved.size())) saved[size_t(idx)] = int16_t(top);
    };
    // Sources and sinks keep their saved tops in separate halves of the
    // array, so moving a sink never moves the source of the same number.
    constexpr int kSinkBase = kIoPositionCount / 2;
    for (ModuleField* f : head.fields()) {
        const FieldType t = f->Type();
        Rect16& r = f->m_ConnRect;
        // The text view keeps the field's place on its line in the same
        // rectangle: only one of a box's size was placed here.
        const bool placed = r.width() == kIoBoxWidth && r.height() == kIoBoxHeight;
        if (t == FieldType::SIGNAL && !NamedIgnoringCase(*f, "null")) {
            int i = iSrc;
            // Swaps the places within a pair: "left" as source 0 gets place 1 and top 36, "right"
            // as source 1 gets place 0 and top 0. The saved position still goes by iSrc, the order
            // of the fields.
            if (NamedIgnoringCase(*f, "left") || NamedIgnoringCase(*f, "right")) i = iSrc ^ 1;
            const int idx = iSrc;
            if (!placed) {
                const int top = savedAt(idx) != -1 ? savedAt(idx) : kIoPitch * i;
                r = Rect16{0, int16_t(top), int16_t(kIoBoxWidth), int16_t(top + kIoBoxHeight)};
            } else {
                // A box that already has its place, perhaps after a drag, writes its top back, so
                // a later layout finds it once the rectangle has been used for something else.
                save(idx, r.top);
            }
            boxes.push_back(IoBox{f, r, ShownName(*f) + " >", ConnKind::Signal});
            ++iSrc;
            srcBottom = std::max(srcBottom, int(r.bottom));
            rightEdge = std::max(rightEdge, int(r.right));
        } else if (t == FieldType::ED_SIGNAL) {
            const int idx = kSinkBase + iSnk;
            if (placed && r.left == columnX) {
                save(idx, r.top);
            } else {
                // A box keeps its place in the column when the column moves.
                const int top = placed               ? r.top
                                : savedAt(idx) != -1 ? savedAt(idx)
                                                     : kIoPitch * iSnk;
                r = Rect16{int16_t(columnX), int16_t(top), int16_t(columnX + kIoBoxWidth),
                           int16_t(top + kIoBoxHeight)};
            }
            boxes.push_back(IoBox{f, r, SinkLabel(ShownName(*f)), ConnKind::Signal});
            ++iSnk;
            snkBottom = std::max(snkBottom, int(r.bottom));
            rightEdge = std::max(rightEdge, int(r.right));
        } else if (t == FieldType::ED_USEROBJ) {
            // These boxes are stacked anew on each layout and have no saved place. Counting from 1
            // leaves one box height free below the sinks: with snkBottom 60 the first starts at
            // 84.
            ++iMisc;
            const int left = columnX + kSmallIoOffset;
            const int top = snkBottom + kSmallIoSize * iMisc;
            r = Rect16{int16_t(left), int16_t(top), int16_t(left + kSmallIoSize),
                       int16_t(top + kSmallIoSize)};
            boxes.push_back(IoBox{f, r, std::to_string(iMisc), ConnKind::Misc});
            rightEdge = std::max(rightEdge, int(r.right));
        }
    }
    // The controls need a second pass: they stand below the lowest source, and srcBottom is final
    // only after the loop above.
    int iCtl = 0;
    for (ModuleField* f : head.fields()) {
        if (f->Type() != FieldType::CONTROL || NamedIgnoringCase(*f, "zero")) continue;
        ++iCtl;
        const int top = srcBottom + kSmallIoSize * iCtl;
        f->m_ConnRect = Rect16{int16_t(kSmallIoOffset), int16_t(top),
                               int16_t(kSmallIoOffset + kSmallIoSize), int16_t(top + kSmallIoSize)};
        boxes.push_back(IoBox{f, f->m_ConnRect, std::to_string(iCtl), ConnKind::Control});
    }
    return boxes;
}

void GraphicLayout::Clear() {
    m_Built = false;
    m_Modules.clear();
    m_IoBoxes.clear();
    m_Wires.clear();
    m_ModuleCells.clear();
    m_WireCells.clear();
    m_LongWires.clear();
    m_ModuleSpans.clear();
    m_WireSpans.clear();
    m_ModuleIndex.clear();
    m_WiresOf.clear();
    m_WireModules.clear();
    m_WiresOfMade = false;
    m_ExtentX = m_ExtentY = m_RightColumnX = m_RightColumnWidth = 0;
    // A default CellSpan has right < left, which the cell functions read as empty.
    m_CellsUsed = CellSpan{};
}

void GraphicLayout::Build(NdrFile& program, const GraphicOptions& o) {
    Clear();
    SetGlobalVisibilityLevel(o.level);
    // Where the next module without a place goes: one placement step to the right of the module
    // before it. In a new program the first comes to (25, 25) and the second to (150, 25).
    int nextX = kS / 4, nextY = kS / 4;
    int extentX = 0, extentY = 0;
    for (Module* m : program.modules()) {
        if (m == program.m_Head || m == program.m_Tail) continue;
        // A box as wide as kS counts as placed and is laid out only when needed. Any other is laid
        // out first and moved only if that gave a result other than 0.
        if (m->m_Box.width() == kS) {
            if (m->m_LayoutDirty || o.redoLayout) LayoutModule(o.showFlags, *m);
        } else if (LayoutModule(o.showFlags, *m) != 0) {
            MoveBoxTo(*m, nextX, nextY);
        }
        nextX = m->m_Box.left + kPlacementStep;
        nextY = m->m_Box.top;
        // A row that reaches the end of the 16-bit space goes on below.
        if (nextX > kMaxCoord - kS) {
            nextX = kS / 4;
            nextY = ClampTop(long(m->m_Box.bottom) + kGridStep, kS);
        }
        // A module without rows still sets the place of the next one, but it is not shown, found
        // or counted in the extent.
        if (m->m_Rows == 0) continue;
        // The connectors are derived from the box, so this has to follow both the layout and the
        // move.
        PlaceConnectors(*m);
        m_Modules.push_back(m);
        extentX = std::max(extentX, int(m->m_Box.right));
        extentY = std::max(extentY, int(m->m_Box.bottom));
    }
    // The right column stands 24 units beyond the rightmost module, and at least as far out as the
    // left column is wide: modules ending at 125 put it at 149, no modules at 82.
    if (extentX < kIoBoxWidth) extentX = kIoBoxWidth;
    extentX += kIoBoxHeight;
    m_RightColumnX = extentX;
    if (Module* head = program.m_Head) {
        if (head->m_LayoutDirty) LayoutModule(o.showFlags, *head);
        if (o.topLevel) {
            int right = extentX;
            m_IoBoxes = LayOutProgramIo(*head, program.m_IoPositions, extentX, right);
            for (const IoBox& b : m_IoBoxes) extentY = std::max(extentY, int(b.rect.bottom));
            m_RightColumnWidth = right - extentX;
            extentX = right;
        }
    }
    m_ExtentX = extentX;
    m_ExtentY = extentY;
    indexModules();
    // Comes after the I/O boxes, because their rectangles are the ends of the wires to and from
    // the program's head.
    BuildWires(program, o);
    m_Built = true;
}

int LayOutProgramIoBeside(NdrFile& program, const GraphicOptions& o) {
    // Finds the right column by the same rule as Build but places no modules: those without a box
    // or without rows are left out. The result is the width of the column, 0 without a head or
    // when its boxes are not shown.
    int extentX = 0;
    for (const Module* m : program.modules()) {
        if (m == program.m_Head || m == program.m_Tail) continue;
        if (m->m_Box.width() == kS && m->m_Rows != 0)
            extentX = std::max(extentX, int(m->m_Box.right));
    }
    if (extentX < kIoBoxWidth) extentX = kIoBoxWidth;
    extentX += kIoBoxHeight;
    Module* head = program.m_Head;
    if (!head || !o.topLevel) return 0;
    SetGlobalVisibilityLevel(o.level);
    if (head->m_LayoutDirty) LayoutModule(o.showFlags, *head);
    int right = extentX;
    LayOutProgramIo(*head, program.m_IoPositions, extentX, right);
    return right - extentX;
}

GraphicLayout::CellSpan GraphicLayout::spanOf(int left, int top, int right, int bottom) {
    // Both ends are inclusive, so a rectangle within one cell gives a span whose left and right
    // are equal.
    return CellSpan{FloorDiv(left, kCell), FloorDiv(top, kCell), FloorDiv(right, kCell),
                    FloorDiv(bottom, kCell)};
}

bool GraphicLayout::Covers(const LRect& q, const CellSpan& used) {
    // True when the cells of q take in the whole used span, so that looking them up would save
    // nothing; an empty span is never covered.
    return used.right >= used.left && FloorDiv(q.left, kCell) <= used.left &&
           FloorDiv(q.top, kCell) <= used.top && FloorDiv(q.right, kCell) >= used.right &&
           FloorDiv(q.bottom, kCell) >= used.bottom;
}

void GraphicLayout::addToCells(std::unordered_map<int64_t, std::vector<uint32_t>>& cells,
                               const CellSpan& c, uint32_t index) {
    if (c.right >= c.left && c.bottom >= c.top) {
        // The used span only grows: removeFromCells does not shrink it. A span that is too large
        // merely makes Covers true less often, and the queries then go through the cells with the
        // same result.
        if (m_CellsUsed.right < m_CellsUsed.left) {
            m_CellsUsed = c;
        } else {
            m_CellsUsed.left = std::min(m_CellsUsed.left, c.left);
            m_CellsUsed.top = std::min(m_CellsUsed.top, c.top);
            m_CellsUsed.right = std::max(m_CellsUsed.right, c.right);
            m_CellsUsed.bottom = std::max(m_CellsUsed.bottom, c.bottom);
        }
    }
    for (int cx = c.left; cx <= c.right; ++cx)
        for (int cy = c.top; cy <= c.bottom; ++cy) cells[cellKey(cx, cy)].push_back(index);
}

void GraphicLayout::removeFromCells(std::unordered_map<int64_t, std::vector<uint32_t>>& cells,
                                    const CellSpan& c, uint32_t index) {
    // The span has to be the one the index was added with, or entries stay behind in other cells.
    // That is why the spans are kept per module and per wire.
    for (int cx = c.left; cx <= c.right; ++cx)
        for (int cy = c.top; cy <= c.bottom; ++cy) {
            auto it = cells.find(cellKey(cx, cy));
            if (it == cells.end()) continue;
            std::vector<uint32_t>& v = it->second;
            v.erase(std::remove(v.begin(), v.end(), index), v.end());
        }
}

GraphicLayout::CellSpan GraphicLayout::moduleSpan(const Module& m) const {
    // The margin has to match the one in ModulesMeeting (100 / 12 = 8); with a smaller one, a
    // module reaching into a cell by its margin alone would be missed there.
    const int r = kS / 12;
    const Rect16& b = m.m_Box;
    return spanOf(b.left - r, b.top - r, b.right + r, b.bottom + r);
}

void GraphicLayout::indexModules() {
    m_ModuleCells.clear();
    m_ModuleSpans.assign(m_Modules.size(), CellSpan{});
    m_ModuleIndex.clear();
    // The position in m_Modules is the key throughout: the spans, the cells and m_ModuleIndex all
    // use it, so the list must keep its order until the next indexing.
    for (uint32_t i = 0; i < m_Modules.size(); ++i) {
        m_ModuleSpans[i] = moduleSpan(*m_Modules[i]);
        m_ModuleIndex[m_Modules[i]] = i;
        addToCells(m_ModuleCells, m_ModuleSpans[i], i);
    }
}

void GraphicLayout::makeWiresOf() {
    // Made at the first move after the wires were built, and kept for the rest of the drag.
    if (m_WiresOfMade) return;
    m_WiresOf.clear();
    for (uint32_t i = 0; i < m_Wires.size(); ++i) {
        const Module* m = m_WireModules[i];
        m_WiresOf[m].push_back(i);
        // A wire is listed under the modules at both ends, since either can move it, but once only
        // when both ends belong to the same module.
        if (const Module* from = TopModule(m_Wires[i].source->owner()); from && from != m)
            m_WiresOf[from].push_back(i);
    }
    m_WiresOfMade = true;
}

void GraphicLayout::ModulesMoved(const std::vector<Module*>& moved, const GraphicOptions& o) {
    if (!m_Built) return;
    SetGlobalVisibilityLevel(o.level);
    makeWiresOf();
    std::vector<uint32_t> wires;
    for (Module* m : moved) {
        auto at = m_ModuleIndex.find(m);
        if (at == m_ModuleIndex.end()) continue;
        const uint32_t i = at->second;
        PlaceConnectors(*m);
        // The old span is needed to find the old entries, so the removal comes before the new span
        // is stored.
        removeFromCells(m_ModuleCells, m_ModuleSpans[i], i);
        m_ModuleSpans[i] = moduleSpan(*m);
        addToCells(m_ModuleCells, m_ModuleSpans[i], i);
        // The extent only grows here, and the I/O boxes keep their column; both are worked out
        // again by Build.
        m_ExtentX = std::max(m_ExtentX, int(m->m_Box.right));
        m_ExtentY = std::max(m_ExtentY, int(m->m_Box.bottom));
        if (auto w = m_WiresOf.find(m); w != m_WiresOf.end())
            wires.insert(wires.end(), w->second.begin(), w->second.end());
    }
    // A wire between two moved modules was collected from each of them and should be remade once.
    std::sort(wires.begin(), wires.end());
    wires.erase(std::unique(wires.begin(), wires.end()), wires.end());
    for (uint32_t i : wires) {
        Wire& w = m_Wires[i];
        // Takes the wire out by its old span, which indexWire then replaces with one for the new
        // bounds.
        unindexWire(i);
        // The wire stays drawn: the fields and their visibility are as
        // they were, only the connectors moved.
        if (!makeWire(*w.input, o, w)) continue;
        indexWire(i);
    }
}

std::vector<Module*> GraphicLayout::ModulesMeeting(const LRect& q) const {
    std::vector<Module*> out;
    const int r = kS / 12;
    auto meets = [&](const Module* m) {
        const Rect16& b = m->m_Box;
        return b.left - r < q.right && q.left < b.right + r && b.top - r < q.bottom &&
               q.top < b.bottom + r;
    };
    const long cellsX = long(FloorDiv(q.right, kCell)) - FloorDiv(q.left, kCell) + 1;
    const long cellsY = long(FloorDiv(q.bottom, kCell)) - FloorDiv(q.top, kCell) + 1;
    // Over many cells, or over every cell that holds a box (the whole
    // program in the window), a walk of the list costs less than the cells.
    if (cellsX * cellsY > long(m_Modules.size()) || Covers(q, m_CellsUsed)) {
        for (Module* m : m_Modules)
            if (meets(m)) out.push_back(m);
        return out;
    }
    std::vector<uint32_t> idx;
    for (int cx = FloorDiv(q.left, kCell); cx <= FloorDiv(q.right, kCell); ++cx)
        for (int cy = FloorDiv(q.top, kCell); cy <= FloorDiv(q.bottom, kCell); ++cy) {
            auto it = m_ModuleCells.find(cellKey(cx, cy));
            if (it != m_ModuleCells.end())
                idx.insert(idx.end(), it->second.begin(), it->second.end());
        }
    // Brings the modules back into list order and drops the repeats of those lying in several
    // cells, so both ways through this function give the same result.
    std::sort(idx.begin(), idx.end());
    idx.erase(std::unique(idx.begin(), idx.end()), idx.end());
    for (uint32_t i : idx)
        if (meets(m_Modules[i])) out.push_back(m_Modules[i]);
    return out;
}

bool GraphicLayout::makeWire(ModuleField& f, const GraphicOptions& o, Wire& w) const {
    ModuleField* src = f.source();
    // These returns come before w is touched, so a wire that cannot be drawn leaves the caller's w
    // as it was.
    if (!src || f.m_Slot == 0) return false;
    if (src == m_Constants[0] || src == m_Constants[1] || src == m_Constants[2]) return false;
    if (IsFieldHidden(f) || IsFieldHidden(*src)) return false;
    // A connection inside a SuperModule is seen in its editing window, not
    // as a loop from the SuperModule's own output to its own input.
    if (const Module* fo = f.owner(); fo && src->owner() && fo != src->owner()) {
        const Module* top = TopModule(fo);
        if (top && top != fo && top == TopModule(src->owner())) return false;
    }
    w = Wire{};
    w.input = &f;
    w.source = src;
    w.kind = KindOf(f);
    w.dotted = o.level > 0 && o.level == f.m_Level;
    const Rect16& in = f.m_ConnRect;
    const int y = (in.top + in.bottom) / 2;
    // Runs from the input back to the source. An input circle with left 200 and rows 40 to 56
    // gives (200, 48) and (196, 48); a source with right 108 and rows 20 to 36 adds (113, 28) and
    // (107, 28).
    w.points[0] = LPoint{in.left, y};
    w.points[1] = LPoint{in.left - kWireStub, y};
    w.pointCount = 2;
    const Rect16& s = src->m_ConnRect;
    // A source whose rectangle has no width has no place in the picture, and only the short stub
    // at the input is drawn.
    if (s.left != s.right) {
        const int y2 = (s.top + s.bottom) / 2;
        w.points[2] = LPoint{s.right + 5, y2};
        w.points[3] = LPoint{s.right - 1, y2};
        w.pointCount = 4;
        // An output feeding several inputs gets a disc around the point where its wires part: for
        // right 108 and y2 28 it covers 111 to 115 by 26 to 30.
        if (src->m_FanOut > 1) {
            w.disc = true;
            w.discRect = Rect16{int16_t(s.right + 3), int16_t(y2 - 2), int16_t(s.right + 7),
                                int16_t(y2 + 2)};
        }
    }
    LRect b{w.points[0].x, w.points[0].y, w.points[0].x, w.points[0].y};
    for (int i = 1; i < w.pointCount; ++i) {
        b.left = std::min(b.left, w.points[i].x);
        b.top = std::min(b.top, w.points[i].y);
        b.right = std::max(b.right, w.points[i].x);
        b.bottom = std::max(b.bottom, w.points[i].y);
    }
    // The margin takes in the disc and gives a level wire some height; without it the strict
    // comparisons in WiresMeeting could miss one lying on the edge of the area.
    b.left -= 3;
    b.top -= 3;
    b.right += 3;
    b.bottom += 3;
    w.bounds = b;
    return true;
}

void GraphicLayout::indexWire(uint32_t i) {
    const LRect& b = m_Wires[i].bounds;
    const CellSpan c = spanOf(b.left, b.top, b.right, b.bottom);
    // A wire over more than 64 cells goes into a list that each cell lookup takes in whole, which
    // saves entering it in all those cells. Its empty span marks it as such.
    if (long(c.right - c.left + 1) * (c.bottom - c.top + 1) > 64) {
        m_LongWires.push_back(i);
        m_WireSpans[i] = CellSpan{};
        return;
    }
    m_WireSpans[i] = c;
    addToCells(m_WireCells, c, i);
}

void GraphicLayout::unindexWire(uint32_t i) {
    const CellSpan& c = m_WireSpans[i];
    // An empty span means the wire is in the long list. The span is reset last, because c refers
    // to it.
    if (c.right < c.left)
        m_LongWires.erase(std::remove(m_LongWires.begin(), m_LongWires.end(), i),
                          m_LongWires.end());
    else
        removeFromCells(m_WireCells, c, i);
    m_WireSpans[i] = CellSpan{};
}

void GraphicLayout::BuildWires(NdrFile& program, const GraphicOptions& o) {
    m_Wires.clear();
    m_WireCells.clear();
    m_LongWires.clear();
    m_WireModules.clear();
    m_WiresOf.clear();
    m_WiresOfMade = false;
    SetGlobalVisibilityLevel(o.level);
    // These have to be known before the first makeWire, which draws no wire from the constants
    // "zero", "null" and "nullobj".
    m_Constants[0] = m_Constants[1] = m_Constants[2] = nullptr;
    if (Module* head = program.m_Head)
        for (ModuleField* f : head->fields()) {
            if (NamedIgnoringCase(*f, "zero")) m_Constants[0] = f;
            if (NamedIgnoringCase(*f, "null")) m_Constants[1] = f;
            if (NamedIgnoringCase(*f, "nullobj")) m_Constants[2] = f;
        }
    for (Module* m : program.modules()) {
        // The head is not left out here as it is in Build: the program's sinks are inputs among
        // its fields, and their wires start from it.
        if (m->m_Rows == 0) continue;
        for (ModuleField* f : m->fields()) {
            Wire w;
            if (!makeWire(*f, o, w)) continue;
            m_Wires.push_back(w);
            // Pushed together with the wire, so the same index serves both lists; makeWiresOf
            // relies on that.
            m_WireModules.push_back(m);
        }
    }
    m_WireSpans.assign(m_Wires.size(), CellSpan{});
    for (uint32_t i = 0; i < m_Wires.size(); ++i) indexWire(i);
}

std::vector<const Wire*> GraphicLayout::WiresMeeting(const LRect& q) const {
    // The pointers lead into m_Wires and hold only until the wires are built again or cleared.
    std::vector<const Wire*> out;
    auto meets = [&](const Wire& w) {
        return w.bounds.left < q.right && q.left < w.bounds.right && w.bounds.top < q.bottom &&
               q.top < w.bounds.bottom;
    };
    const long cellsX = long(FloorDiv(q.right, kCell)) - FloorDiv(q.left, kCell) + 1;
    const long cellsY = long(FloorDiv(q.bottom, kCell)) - FloorDiv(q.top, kCell) + 1;
    if (cellsX * cellsY > long(m_Wires.size()) || Covers(q, m_CellsUsed)) {
        for (const Wire& w : m_Wires)
            if (meets(w)) out.push_back(&w);
        return out;
    }
    // Long wires are in no cell, so they join the candidates here; the test of the bounds below
    // still sorts them out.
    std::vector<uint32_t> idx = m_LongWires;
    for (int cx = FloorDiv(q.left, kCell); cx <= FloorDiv(q.right, kCell); ++cx)
        for (int cy = FloorDiv(q.top, kCell); cy <= FloorDiv(q.bottom, kCell); ++cy) {
            auto it = m_WireCells.find(cellKey(cx, cy));
            if (it != m_WireCells.end())
                idx.insert(idx.end(), it->second.begin(), it->second.end());
        }
    std::sort(idx.begin(), idx.end());
    idx.erase(std::unique(idx.begin(), idx.end()), idx.end());
    for (uint32_t i : idx)
        if (meets(m_Wires[i])) out.push_back(&m_Wires[i]);
    return out;
}

bool HitTestGraphic(const GraphicLayout& layout, NdrFile& program, ModuleSelection& sel, LPoint p,
                    unsigned keyFlags) {
    // Shift works like Ctrl here, so SelectModule sees a single modifier.
    if (keyFlags & kKeyShift) keyFlags = (keyFlags & ~kKeyShift) | kKeyControl;
    bool hit = false;
    // The head comes first in program order; its box is not a box of the
    // picture, only its I/O boxes are.
    for (const IoBox& b : layout.IoBoxes())
        if (RectContains(b.field->m_ConnRect, p.x, p.y)) {
            // The test reads the field's own rectangle, which moves with a drag of the box, while
            // b.rect is a copy from the last layout.
            sel.SelectField(b.field);
            const Rect16& r = b.field->m_ConnRect;
            sel.m_HitRect = LRect{r.left, r.top, r.right, r.bottom};
            hit = true;
        }
    // The query needs an area, as its comparisons are strict, so the point is widened by one unit
    // each way; the exact tests follow in the loop.
    for (Module* m : layout.ModulesMeeting(LRect{p.x - 1, p.y - 1, p.x + 1, p.y + 1})) {
        if (m == program.m_Head || m == program.m_Tail) continue;
        const Rect16& box = m->m_Box;
        if (RectContains(box, p.x, p.y)) {
            sel.SelectModule(m, keyFlags);
            sel.m_HitRect = LRect{box.left, box.top, box.right, box.bottom};
            hit = true;
        }
        // The fields come after the box, so where a connector overlaps it, m_HitRect ends up with
        // the connector's rectangle.
        for (ModuleField* f : m->fields()) {
            if (!RectContains(f->m_ConnRect, p.x, p.y)) continue;
            sel.SelectField(f);
            const Rect16& r = f->m_ConnRect;
            sel.m_HitRect = LRect{r.left, r.top, r.right, r.bottom};
            hit = true;
        }
    }
    return hit;
}

std::vector<Module*> ModulesInside(const GraphicLayout& layout, const LRect& a) {
    std::vector<Module*> out;
    for (Module* m : layout.ModulesMeeting(a)) {
        const Rect16& b = m->m_Box;
        if (b.height() == 0) continue;
        auto in = [&](int x, int y) {
            return x >= a.left && x <= a.right && y >= a.top && y <= a.bottom;
        };
        // Two opposite corners are enough to show that the whole box is inside; a box touching the
        // border of the area counts.
        if (in(b.left, b.top) && in(b.right, b.bottom)) out.push_back(m);
    }
    return out;
}

Rect16 ModulesBounds(const std::vector<Module*>& modules, uint16_t showFlags, const Module* head) {
    Rect16 r;
    bool any = false;
    for (Module* m : modules) {
        // The head adds only the rectangles of its fields, since its own box is not part of the
        // picture.
        if (m != head) {
            // An unplaced module has no box yet (the paint places it).
            if (m->m_Box.width() != kS || LayoutModule(showFlags, *m) == 0) continue;
            PlaceConnectors(*m);
            Unite(r, any, m->m_Box);
        }
        // A module can list fields owned by another; those are left out, as they would stretch the
        // bounds to a module that is not in the list.
        for (const ModuleField* f : m->fields())
            if (f->owner() == m) Unite(r, any, f->m_ConnRect);
    }
    return r;
}

}  // namespace morvelin
