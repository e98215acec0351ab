#include "core/graphic/free_place.h"

#include <algorithm>
#include <unordered_set>

#include "core/graphic/graphic_geometry.h"
#include "core/graphic/graphic_layout.h"
#include "core/graphic/placement.h"
#include "core/layout/module_layout.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"

namespace morvelin {

namespace {

// A module's box with its connectors and labels, laid out if it has to be.
Rect16 Footprint(Module& m, uint16_t showFlags) {
    if (m.m_LayoutDirty || m.m_Rows == 0) return ModulesBounds({&m}, showFlags, nullptr);
    Rect16 r = m.m_Box;
    for (const ModuleField* f : m.fields()) {
        if (f->owner() != &m || f->m_ConnRect.width() <= 0) continue;
        const Rect16& c = f->m_ConnRect;
        r.left = std::min(r.left, c.left);
        r.top = std::min(r.top, c.top);
        r.right = std::max(r.right, c.right);
        r.bottom = std::max(r.bottom, c.bottom);
    }
    return r;
}

bool Meets(const Rect16& o, long l, long t, long r, long b) {
    return o.left < r + kFreeGap && l < o.right + kFreeGap && o.top < b + kFreeGap &&
           t < o.bottom + kFreeGap;
}

long GridUp(long v) {
    const long g = kGridStep;
    return v >= 0 ? (v + g - 1) / g * g : -((-v) / g * g);
}

void Shift(Module& m, long dx, long dy) {
    if (dx == 0 && dy == 0) return;
    RecordMoveModule(m);
    MoveBoxTo(m, long(m.m_Box.left) + dx, long(m.m_Box.top) + dy);
    m.m_LayoutDirty = 1;
}

}  // namespace

int InputColumnRight() { return (kIoBoxWidth * 3) / 2 + kGridStep; }

std::optional<LPoint> FindFreeSpot(const std::vector<Rect16>& occupied, const LRect& visible,
                                   int width, int height) {
    // Only what comes near the area can be in the way.
    std::vector<Rect16> near;
    for (const Rect16& o : occupied)
        if (o.width() > 0 && Meets(o, visible.left, visible.top, visible.right, visible.bottom))
            near.push_back(o);
    for (long y = GridUp(visible.top); y + height <= visible.bottom; y += kGridStep) {
        for (long x = GridUp(visible.left); x + width <= visible.right; x += kGridStep) {
            const Rect16* hit = nullptr;
            for (const Rect16& o : near)
                if (Meets(o, x, y, x + width, y + height)) {
                    hit = &o;
                    break;
                }
            if (!hit) return LPoint{int(x), int(y)};
            // Nothing left of the obstacle's right edge can be free on this row.
            x = std::max(x, GridUp(long(hit->right) + kFreeGap) - kGridStep);
        }
    }
    return std::nullopt;
}

Rect16 PlaceInFreeSpace(NdrFile& program, const std::vector<Module*>& added, const LRect& visible,
                        bool topLevel, bool keepArrangement) {
    Rect16 covered;
    if (added.empty()) return covered;
    const uint16_t flags = program.m_ShowFlags;
    const std::unordered_set<const Module*> isNew(added.begin(), added.end());
    std::vector<Rect16> occupied;
    long lowest = 0;
    for (Module* m : program.modules()) {
        if (isNew.count(m)) continue;
        if (m == program.m_Head) {
            for (const ModuleField* f : m->fields())
                if (f->m_ConnRect.width() > 0) occupied.push_back(f->m_ConnRect);
            continue;
        }
        if (m->m_Box.width() == 0) continue;
        const Rect16 r = Footprint(*m, flags);
        if (r.width() <= 0) continue;
        occupied.push_back(r);
        lowest = std::max(lowest, long(r.bottom));
    }
    LRect area = visible;
    if (topLevel) area.left = std::max(area.left, InputColumnRight());
    area.top = std::max(area.top, kGridStep);

    auto place = [&](const std::vector<Module*>& group) {
        for (Module* m : group)
            if (m->m_Box.width() == 0) MoveBoxTo(*m, area.left, area.top);
        Rect16 b = ModulesBounds(group, flags, nullptr);
        const Module& lead = *group.front();
        // The lead module's box lands on the grid; the footprint reaches
        // this far left of and above it.
        const long padL = long(lead.m_Box.left) - b.left, padT = long(lead.m_Box.top) - b.top;
        LRect inner = area;
        inner.left = int(area.left + padL);
        inner.top = int(area.top + padT);
        inner.right = int(area.right + padL);
        inner.bottom = int(area.bottom + padT);
        // The spot is that of the lead box; the footprint is shifted by its pads.
        std::vector<Rect16> shifted;
        shifted.reserve(occupied.size());
        for (Rect16 o : occupied) {
            o.left = int16_t(std::clamp<long>(o.left + padL, -32768, 32767));
            o.right = int16_t(std::clamp<long>(o.right + padL, -32768, 32767));
            o.top = int16_t(std::clamp<long>(o.top + padT, -32768, 32767));
            o.bottom = int16_t(std::clamp<long>(o.bottom + padT, -32768, 32767));
            shifted.push_back(o);
        }
        std::optional<LPoint> spot = FindFreeSpot(shifted, inner, b.width(), b.height());
        long x, y;
        if (spot) {
            x = spot->x;
            y = spot->y;
        } else {
            x = GridUp(inner.left);
            y = GridUp(std::max<long>(inner.top, lowest + kFreeGap + padT));
        }
        const long dx = x - lead.m_Box.left, dy = y - lead.m_Box.top;
        for (Module* m : group) Shift(*m, dx, dy);
        b = ModulesBounds(group, flags, nullptr);
        occupied.push_back(b);
        lowest = std::max(lowest, long(b.bottom));
        if (covered.width() <= 0) {
            covered = b;
        } else {
            covered.left = std::min(covered.left, b.left);
            covered.top = std::min(covered.top, b.top);
            covered.right = std::max(covered.right, b.right);
            covered.bottom = std::max(covered.bottom, b.bottom);
        }
    };
    if (keepArrangement) {
        place(added);
    } else {
        for (Module* m : added) place({m});
    }
    return covered;
}

void FreeSpacePlacer::PlaceAdded(NdrFile& program, const std::vector<Module*>& added,
                                 bool keepArrangement) const {
    placed = PlaceInFreeSpace(program, added, visible, topLevel, keepArrangement);
}

}  // namespace morvelin
