/*
 * Computes where the parts of one module lie, from its box, its row count and the slots of its
 * fields. PlaceConnectors writes the results into each field's m_ConnRect, which drawing, wires
 * and hit tests then read, so it has to run again after a layout or a move. Coordinates are worked
 * out in int or long and clamped before they are narrowed to 16 bits.
 */
#include "core/graphic/graphic_geometry.h"

#include <algorithm>
#include <cstdlib>

#include "core/prefs/colours.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"

namespace morvelin {

// An output type and its matching input type share one kind, so both ends of a connection get the
// same colour and show bit.
ConnKind KindOfType(FieldType t) {
    switch (t) {
    case FieldType::SIGNAL:
    case FieldType::ED_SIGNAL: return ConnKind::Signal;
    case FieldType::CONTROL:
    case FieldType::ED_CONTROL: return ConnKind::Control;
    case FieldType::USEROBJ:
    case FieldType::ED_USEROBJ: return ConnKind::Misc;
    default: return ConnKind::None;
    }
}

ConnKind KindOf(const ModuleField& field) { return KindOfType(field.Type()); }

uint16_t ShowBitOf(ConnKind kind) {
    switch (kind) {
    case ConnKind::Signal: return kShowSignal;
    case ConnKind::Control: return kShowControl;
    case ConnKind::Misc: return kShowMisc;
    default: return 0;
    }
}

int ComplementType(int type) {
    switch (type) {
    case 11: return 22;
    case 12: return 23;
    case 13: return 24;
    case 22: return 11;
    case 23: return 12;
    case 24: return 13;
    default: return -1;
    }
}

uint32_t KindColour(const ModuleField& field) {
    switch (KindOf(field)) {
    case ConnKind::Signal: return DrawColour(kSignalColour);
    case ConnKind::Control: return DrawColour(kControlColour);
    case ConnKind::Misc: return DrawColour(kMiscColour);
    default: return 255;
    }
}

// The sign of the slot picks the edge, positive for left and negative for right, and its size
// counts quarter widths down from the top. For a box at left 200, top 100, width 100, slot -2
// gives the centre (300, 150) and, with radius 100 / 12 = 8, the rectangle 292 to 308 by 142 to
// 158.
Rect16 ConnectorRect(const Rect16& box, const ModuleField& field) {
    const int w = box.width();
    const int r = w / 12;
    const int s = field.m_Slot;
    const int x = s > 0 ? box.left : box.right;
    const int y = box.top + std::abs((w * s) / 4);
    Rect16 out;
    out.left = int16_t(std::clamp(x - r, kMinCoord, kMaxCoord));
    out.top = int16_t(std::clamp(y - r, kMinCoord, kMaxCoord));
    out.right = int16_t(std::clamp(x + r, kMinCoord, kMaxCoord));
    out.bottom = int16_t(std::clamp(y + r, kMinCoord, kMaxCoord));
    return out;
}

// The title lies directly above the middle of the box and the name directly below it: a box from 0
// to 100 has bands 30 to 50 and 50 to 70.
Rect16 TitleBand(const Rect16& box) {
    const int m = (box.top + box.bottom) / 2;
    const int l = box.width() / 5;
    return Rect16{box.left, int16_t(m - l), box.right, int16_t(m)};
}

Rect16 NameBand(const Rect16& box) {
    const int m = (box.top + box.bottom) / 2;
    const int l = box.width() / 5;
    return Rect16{box.left, int16_t(m), box.right, int16_t(m + l)};
}

std::string TitleText(const Module& module) { return module.TypeName(); }

void PlaceConnectors(Module& module) {
    ModuleField* name = InstanceNameField(module);
    // A hidden name field is handled like the others below, which also takes away a label mark
    // left from an earlier call.
    if (name && IsFieldHidden(*name)) name = nullptr;
    for (ModuleField* f : module.fields()) {
        if (f == name) continue;
        f->m_ViewFlags &= ~kLabelMark;
        if (f->m_Slot != 0) {
            f->m_ConnRect = ConnectorRect(module.m_Box, *f);
        } else {
            // Zero width is the sign BuildWires looks for to leave out the source end of a wire.
            f->m_ConnRect.right = f->m_ConnRect.left;
            f->m_ConnRect.bottom = f->m_ConnRect.top;
        }
    }
    if (name) {
        name->m_ConnRect = NameBand(module.m_Box);
        name->m_ViewFlags |= kLabelMark;
    }
}

// The far edge is what limits the value: left 40000 with width 100 becomes 32667, so the right
// edge is exactly 32767.
int ClampLeft(long left, int width) {
    return int(std::clamp<long>(left, kMinCoord, long(kMaxCoord) - std::max(width, 0)));
}

int ClampTop(long top, int height) {
    return int(std::clamp<long>(top, kMinCoord, long(kMaxCoord) - std::max(height, 0)));
}

void MoveBoxTo(Module& module, long left, long top) {
    // Used for the clamp only: three rows make 75 units, so the top can be at most 32692.
    const int h = (kS / 4) * module.m_Rows;
    SetBox(ClampLeft(left, kS), ClampTop(top, h), kS, module);
}

void SnapToGrid(int grid, Module& module) {
    Rect16& b = module.m_Box;
    // A box narrower than 4 units also yields 0 here, and the return below keeps it from dividing
    // by zero.
    const int g = grid == 0 ? b.width() / 4 : grid;
    if (g == 0) {
        module.m_LayoutDirty = 1;
        return;
    }
    // Rounds to the nearest multiple, halves away from zero on the positive
    // side (integer division truncates towards zero).
    const int left = g * ((b.left + g / 2) / g);
    // With a step of 25, 37 becomes 49 / 25 = 1 step, or 25, while 38 becomes 50 / 25 = 2 steps,
    // or 50.
    const int top = g * ((b.top + g / 2) / g);
    // The size is read before the edges are overwritten, and the corner is clamped after rounding,
    // which may have carried it past the limit.
    const int w = b.width(), h = b.height();
    const int l = ClampLeft(left, w), t = ClampTop(top, h);
    b.left = int16_t(l);
    b.top = int16_t(t);
    b.right = int16_t(l + w);
    b.bottom = int16_t(t + h);
}

}  // namespace morvelin
