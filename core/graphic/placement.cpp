#include "core/graphic/placement.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <map>
#include <unordered_map>

#include "core/dbase/ndr_dbase.h"
#include "core/graphic/graphic_geometry.h"
#include "core/graphic/graphic_layout.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/ui/ui.h"
#include "core/undo/undo.h"

namespace morvelin {

namespace {

// Keeps every box as it was: offsetting snaps to the grid, so moving
// back by the same amount would not give the old places again, and
// re-Position throws every place away.
class AllBoxesStep : public UndoStep {
public:
    AllBoxesStep(NdrFile& p, const char* name) : UndoStep(name) {
        for (Module* m : p.modules()) m_Boxes.push_back({LiveRef<Module>(m), m->m_Box, Rect16{}});
    }
    void Undo() override {
        for (Place& b : m_Boxes)
            if (Module* m = b.module.get()) {
                b.after = m->m_Box;
                Put(*m, b.before);
            }
    }
    void Redo() override {
        for (const Place& b : m_Boxes)
            if (Module* m = b.module.get()) Put(*m, b.after);
    }

private:
    static void Put(Module& m, const Rect16& box) {
        m.m_Box = box;
        m.m_LayoutDirty = 1;
    }
    struct Place {
        LiveRef<Module> module;
        Rect16 before;
        Rect16 after;
    };
    std::vector<Place> m_Boxes;
};

class MoveModuleStep : public UndoStep {
public:
    // Copies the box at construction, so the caller creates the step while the module is still at
    // its old place.
    explicit MoveModuleStep(Module& m) : UndoStep(kMoveModuleStep), m_Module(&m), m_Box(m.m_Box) {}
    void Undo() override {
        if (Module* m = m_Module.get()) {
            m_Moved = m->m_Box;  // where Redo puts it again
            m->m_Box = m_Box;
            m->m_LayoutDirty = 1;
        }
    }
    void Redo() override {
        if (Module* m = m_Module.get()) {
            m->m_Box = m_Moved;
            m->m_LayoutDirty = 1;
        }
    }

private:
    LiveRef<Module> m_Module;
    Rect16 m_Box;
    Rect16 m_Moved;
};

// Only the field's text is folded, so the name passed in must already be lower case. A field
// without an entry matches nothing.
bool NamedIgnoringCase(const ModuleField& f, const char* name) {
    return f.m_Entry && FoldCase(f.m_Entry->FieldText(AttributeCode::NAME)) == name;
}

// The program's modules by their place in program order, so that a
// run's lists and marks are arrays and not tables of its own.
class ModuleIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;
    explicit ModuleIndex(NdrFile& p) {
        m_Modules.reserve(p.Count());
        m_Place.reserve(p.Count());
        for (Module* m : p.modules()) {
            m_Place.emplace(m, uint32_t(m_Modules.size()));
            m_Modules.push_back(m);
        }
    }
    uint32_t Of(const Module* m) const {
        auto it = m_Place.find(m);
        return it == m_Place.end() ? kNone : it->second;
    }
    Module* At(uint32_t i) const { return m_Modules[i]; }
    uint32_t Size() const { return uint32_t(m_Modules.size()); }

private:
    std::vector<Module*> m_Modules;
    std::unordered_map<const Module*, uint32_t> m_Place;
};

// For each module a list of modules, in the order they were found, kept
// in one array.
class Adjacency {
public:
    // Lists from (key, value) pairs, each key's values in the pairs' order.
    Adjacency(uint32_t n, const std::vector<std::pair<uint32_t, uint32_t>>& pairs)
        : m_Start(n + 1, 0), m_Items(pairs.size()) {
        for (const auto& [k, v] : pairs) ++m_Start[k + 1];
        for (uint32_t i = 0; i < n; ++i) m_Start[i + 1] += m_Start[i];
        std::vector<uint32_t> next(m_Start.begin(), m_Start.end() - 1);
        for (const auto& [k, v] : pairs) m_Items[next[k]++] = v;
    }
    const uint32_t* begin(uint32_t i) const { return m_Items.data() + m_Start[i]; }
    const uint32_t* end(uint32_t i) const { return m_Items.data() + m_Start[i + 1]; }
    bool Empty(uint32_t i) const { return m_Start[i] == m_Start[i + 1]; }

private:
    std::vector<uint32_t> m_Start;
    std::vector<uint32_t> m_Items;
};

// The relations re-Position asks about, computed once per run, by module
// index: for each connection kind the top-level modules a module feeds and
// those that feed it, and the marks of outside-connected inputs and
// outputs.
struct Relations {
    std::vector<Adjacency> feeds, fedBy;
    std::vector<uint8_t> outsideIn, outsideOut;  // bit k: kind k
};

Relations BuildRelations(NdrFile& p, const ModuleIndex& index) {
    const ModuleField* constants[3] = {nullptr, nullptr, nullptr};
    if (Module* h = p.m_Head)
        for (ModuleField* f : h->fields()) {
            if (NamedIgnoringCase(*f, "zero")) constants[0] = f;
            if (NamedIgnoringCase(*f, "null")) constants[1] = f;
            if (NamedIgnoringCase(*f, "nullobj")) constants[2] = f;
        }
    const uint32_t n = index.Size();
    Relations rel;
    rel.outsideIn.assign(n, 0);
    rel.outsideOut.assign(n, 0);
    std::vector<std::pair<uint32_t, uint32_t>> fedBy[3], feeds[3];
    // The first walk over a program just read: ask for memory ahead.
    const std::vector<ModuleSlot>& all = p.modules();
    for (uint32_t mi = 0; mi < n; ++mi) {
        if (all.size() == n) PrefetchAhead(all, mi, 8);
        Module* m = index.At(mi);
        for (ModuleField* f : m->fields()) {
            const ConnKind k = KindOf(*f);
            if (k == ConnKind::None) continue;
            const int ki = int(k);
            if (f->m_Flags & kFieldOutsideConnected) {
                if (f->IsInput()) rel.outsideIn[mi] |= uint8_t(1u << ki);
                if (f->IsOutput()) rel.outsideOut[mi] |= uint8_t(1u << ki);
            }
            if (!f->IsInput()) continue;
            ModuleField* src = f->source();
            if (!src || !src->owner()) continue;
            if (src == constants[0] || src == constants[1] || src == constants[2]) continue;
            const uint32_t ai = index.Of(TopModule(src->owner()));
            if (ai == ModuleIndex::kNone) continue;
            fedBy[ki].emplace_back(mi, ai);
            feeds[ki].emplace_back(ai, mi);
        }
    }
    for (int k = 0; k < 3; ++k) {
        rel.fedBy.emplace_back(n, fedBy[k]);
        rel.feeds.emplace_back(n, feeds[k]);
    }
    return rel;
}

// The forward list with order labels, so that "the first module of
// forward" among a few candidates needs no walk of the list.
class OrderedList {
public:
    explicit OrderedList(uint32_t n) : m_Label(n, 0.0), m_In(n, 0) {}
    void PushBack(uint32_t m) {
        const double l = m_ByLabel.empty() ? 0.0 : m_ByLabel.rbegin()->first + 1.0;
        put(m, l);
    }
    void InsertBefore(uint32_t anchor, uint32_t m) { insert(anchor, m, false); }
    void InsertAfter(uint32_t anchor, uint32_t m) { insert(anchor, m, true); }
    bool Contains(uint32_t m) const { return m_In[m] != 0; }
    // The candidate that comes first in the list, or kNone.
    uint32_t FirstOf(const uint32_t* begin, const uint32_t* end) const {
        uint32_t best = ModuleIndex::kNone;
        double bl = 0;
        for (const uint32_t* c = begin; c != end; ++c) {
            if (!m_In[*c]) continue;
            if (best == ModuleIndex::kNone || m_Label[*c] < bl) {
                best = *c;
                bl = m_Label[*c];
            }
        }
        return best;
    }

private:
    void put(uint32_t m, double l) {
        m_Label[m] = l;
        m_In[m] = 1;
        m_ByLabel[l] = m;
    }
    void insert(uint32_t anchor, uint32_t m, bool after) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!m_In[anchor]) return PushBack(m);
            const double at = m_Label[anchor];
            auto pos = m_ByLabel.find(at);
            double lo, hi;
            if (after) {
                lo = at;
                hi = std::next(pos) == m_ByLabel.end() ? lo + 2.0 : std::next(pos)->first;
            } else {
                hi = at;
                lo = pos == m_ByLabel.begin() ? hi - 2.0 : std::prev(pos)->first;
            }
            const double mid = (lo + hi) / 2;
            if (mid > lo && mid < hi) return put(m, mid);
            relabel();  // the labels ran out of room here: spread them out
        }
        PushBack(m);
    }
    void relabel() {
        std::map<double, uint32_t> old;
        old.swap(m_ByLabel);
        double l = 0;
        for (const auto& [k, v] : old) put(v, l += 1024.0);
    }
    std::vector<double> m_Label;
    std::vector<uint8_t> m_In;
    std::map<double, uint32_t> m_ByLabel;
};

}  // namespace

// Call it before the box changes, because the step copies the box as it stands.
void RecordMoveModule(Module& module) {
    if (UndoRecording()) RecordUndo(std::make_unique<MoveModuleStep>(module));
}

void OffsetAll(int dx, int dy, NdrFile& program) {
    if (UndoRecording()) RecordUndo(std::make_unique<AllBoxesStep>(program, kOffsetAllStep));
    for (Module* m : program.modules()) {
        if (m->m_Box.width() == 0) continue;
        MoveBoxTo(*m, long(m->m_Box.left) + dx, long(m->m_Box.top) + dy);
        SnapToGrid(0, *m);
        m->m_LayoutDirty = 1;
    }
}

namespace {

// The horizontal pitch of the signal row and the most boxes a row holds
// inside the 16-bit space.
constexpr int kStep = kS + kS / 2;
constexpr int kPerBand = (kMaxCoord - 2 * kS) / kStep + 1;
// Between one band and the next there is room for the wires that run back
// to the left; the rows of unconnected modules need less.
constexpr int kBandGap = 2 * kS;
constexpr int kLeftoverGap = kS / 2;
// A band holds at least this many boxes: a short row is better read whole
// than cut into stubs.
constexpr long kMinBand = 12;
// What the fit adds around the boxes (the input and output columns and the
// margins), for comparing a layout's shape with the window's.
constexpr int kPageMarginX = 3 * kS;
constexpr int kPageMarginY = kS;

int BoxHeight(const Module& m) { return (kS / 4) * int(m.m_Rows); }

long FloorDiv(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The size of the boxes' area of a layout and whether it fits the space.
struct Extent {
    long width = 0, height = 0;
    bool fits = true;
};

double Shape(const Extent& e) {
    return double(e.width + kPageMarginX) / double(e.height + kPageMarginY);
}

// How many boxes of a row of `count` one band holds, given `measure(n)`,
// the extent with bands of n. The row stays whole while it is short (under
// two bands of kMinBand) or at most twice as wide as the page's shape;
// otherwise the bands are as many as bring the layout's shape nearest to
// the page's, evenly filled, each with at least kMinBand boxes. Without a
// shape (0) a row is cut only where it would leave the 16-bit space.
template <class Measure>
long ChooseBandLength(long count, double aspect, Measure measure) {
    if (count <= 1) return 1;
    const bool paged = aspect > 0 && std::isfinite(aspect);
    const Extent whole = measure(count);
    if (whole.fits && (!paged || count < 2 * kMinBand || Shape(whole) <= 2 * aspect)) return count;
    if (!paged || count < 2 * kMinBand) return kPerBand;
    auto lengthFor = [count](long bands) { return (count + bands - 1) / bands; };
    // More bands make the layout narrower: the fewest whose shape is no
    // wider than the page's, or the one before it, whichever is nearer.
    long lo = 2, hi = count / kMinBand;
    while (lo < hi) {
        const long mid = (lo + hi) / 2;
        if (Shape(measure(lengthFor(mid))) <= aspect)
            hi = mid;
        else
            lo = mid + 1;
    }
    long best = 0;
    double nearest = 0;
    for (long bands : {lo - 1, lo}) {
        const Extent e = measure(lengthFor(bands));
        if (!e.fits) continue;
        const double d = std::fabs(std::log(Shape(e) / aspect));
        if (best == 0 || d < nearest) {
            best = bands;
            nearest = d;
        }
    }
    return best != 0 ? lengthFor(best) : kPerBand;
}

template <class Pred>
bool AnyIn(const Adjacency& lists, uint32_t m, Pred pred) {
    return std::any_of(lists.begin(m), lists.end(m), pred);
}

// One run of re-Position: its lists and the steps that fill them, in the
// order Reposition calls them.
struct RepositionRun {
    // 1. Everything unplaced, every box at (0, 0). The rows are those of a
    // layout with the program's show flags, as a paint leaves them.
    // 2. The forward list and the backward list hold the head.
    explicit RepositionRun(NdrFile& program)
        : index(program),
          n(index.Size()),
          h(index.Of(program.m_Head)),
          rel(BuildRelations(program, index)),
          forward(n),
          inBackward(n, 0),
          inUnplaced(n, 1),
          spots(n),
          placed(n, 0),
          columnBottom(size_t(2 * n + 1), kNoBottom) {
        unplaced.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            Module* m = index.At(i);
            unplaced.push_back(i);
            LayoutModule(program.m_ShowFlags, *m);
            SetBox(0, 0, kS, *m);
        }
        // The head is a module of the program (Reposition does nothing
        // without one).
        if (h == ModuleIndex::kNone) return;
        forward.PushBack(h);
        backward.push_back(h);
        inBackward[h] = 1;
    }

    // 3. Classify by signal flow; the number of modules moved.
    int Classify() {
        int movedTotal = 0;
        for (;;) {
            int moved = 0;
            size_t kept = 0;
            for (size_t i = 0; i < unplaced.size(); ++i) {
                const uint32_t m = unplaced[i];
                if (m == h) {
                    unplaced[kept++] = m;
                    continue;
                }
                int where = 0;  // 1 forward, -1 backward
                if (AnyIn(rel.fedBy[kSig], m, [&](uint32_t a) { return forward.Contains(a); }))
                    where = 1;
                else if (AnyIn(rel.feeds[kSig], m, [&](uint32_t b) { return inBackward[b] != 0; }))
                    where = -1;
                else if (rel.outsideIn[m] & kSigBit)
                    where = 1;
                else if (rel.outsideOut[m] & kSigBit)
                    where = -1;
                if (where == 0) {
                    unplaced[kept++] = m;
                    continue;
                }
                if (where == 1) {
                    forward.PushBack(m);
                    forwardOrder.push_back(m);
                } else {
                    backward.push_front(m);
                    inBackward[m] = 1;
                }
                inUnplaced[m] = 0;
                ++moved;
            }
            unplaced.resize(kept);
            movedTotal += moved;
            if (moved == 0) break;
        }
        return movedTotal;
    }

    // 4. Fallback when nothing flowed: the upstream module of the first
    // connected pair starts the row, then the flow is classified again.
    void Fallback() {
        for (const uint32_t m : unplaced) {
            if (m == h) continue;
            // The first signal input (in field order) with a real source
            // whose top-level module is unplaced.
            uint32_t x = ModuleIndex::kNone;
            for (const uint32_t* a = rel.fedBy[kSig].begin(m); a != rel.fedBy[kSig].end(m); ++a)
                if (inUnplaced[*a] && *a != h) {
                    x = *a;
                    break;
                }
            if (x == ModuleIndex::kNone) continue;
            std::erase(unplaced, x);
            inUnplaced[x] = 0;
            forward.PushBack(x);
            forwardOrder.push_back(x);
            Classify();
            break;
        }
    }

    // 5. forward = H, the forward modules, the backward ones (ending with H).
    void AppendBackward() {
        for (const uint32_t m : backward) {
            if (m == h) continue;
            forward.PushBack(m);
            forwardOrder.push_back(m);
        }
    }

    // 6. The signal row, as one long strip: the n-th module in column n.
    // A module's place is kept as a column (x = S + 150 column) and a top
    // until the strip is cut into bands, so the strip can be longer than
    // the 16-bit space.
    void PlaceSignalRow() {
        for (size_t c = 0; c < forwardOrder.size(); ++c) Put(forwardOrder[c], long(c), kS);
    }

    // 7. Attach the rest of connection kind k beside what they feed or are
    // fed by, until no more can be attached: one column left (-1) or right
    // (+1) of the anchor, below whatever that column already holds. The
    // head has no place in the strip: nothing hangs beside it.
    void Attach(int k) {
        for (;;) {
            int placedNow = 0;
            size_t kept = 0;
            for (size_t i = 0; i < unplaced.size(); ++i) {
                const uint32_t m = unplaced[i];
                if (m == h) {
                    unplaced[kept++] = m;
                    continue;
                }
                int dir = -1;
                uint32_t anchor = forward.FirstOf(rel.feeds[k].begin(m), rel.feeds[k].end(m));
                if (anchor == ModuleIndex::kNone) {
                    anchor = forward.FirstOf(rel.fedBy[k].begin(m), rel.fedBy[k].end(m));
                    dir = 1;
                }
                if (anchor == ModuleIndex::kNone || !placed[anchor]) {
                    unplaced[kept++] = m;
                    continue;
                }
                inUnplaced[m] = 0;
                if (dir < 0)
                    forward.InsertBefore(anchor, m);
                else
                    forward.InsertAfter(anchor, m);
                const long column = spots[anchor].column + dir;
                long top = spots[anchor].top;
                if (const long b = bottomOf(column); b != kNoBottom && b >= top) top = b + kS / 4;
                Put(m, column, top);
                ++placedNow;
            }
            unplaced.resize(kept);
            if (placedNow == 0) break;
        }
    }

    // The strip's extent when it is cut into bands of n row columns.
    Extent MeasureBands(long length) const {
        const long rowColumns = long(forwardOrder.size());
        const long bands = (rowColumns + length - 1) / length;
        std::vector<long> height(size_t(bands), 0);
        long minLocal = 0, maxLocal = 0;
        for (long c = firstColumn; c <= lastColumn; ++c) {
            const long b = std::clamp(FloorDiv(c, length), 0L, bands - 1);
            const long local = c - b * length;
            minLocal = std::min(minLocal, local);
            maxLocal = std::max(maxLocal, local);
            height[size_t(b)] = std::max(height[size_t(b)], columnHeight[size_t(c - firstColumn)]);
        }
        Extent e;
        for (long hb : height) e.height += hb;
        e.height += (bands - 1) * kBandGap;
        e.width = (maxLocal - minLocal) * kStep + kS;
        e.fits = kS + kStep * minLocal >= kMinCoord && kS + kStep * maxLocal + kS <= kMaxCoord &&
                 kS + e.height <= kMaxCoord;
        return e;
    }

    // The strip cut into bands of the chosen length, each below the one
    // before it with room for what hangs below its row; the order within a
    // band is the strip's. Columns left of the row's first stay with the
    // first band, those right of its last with the last band.
    void PlaceBands(double aspect) {
        if (placedOrder.empty()) return;
        const long rowColumns = long(forwardOrder.size());
        columnHeight.assign(size_t(lastColumn - firstColumn + 1), 0);
        for (long c = firstColumn; c <= lastColumn; ++c)
            if (const long b = bottomOf(c); b != kNoBottom)
                columnHeight[size_t(c - firstColumn)] = b - kS;
        const long length = std::max(
            1L, ChooseBandLength(rowColumns, aspect, [this](long l) { return MeasureBands(l); }));
        const long bands = std::max(1L, (rowColumns + length - 1) / length);
        auto bandOf = [&](long c) { return std::clamp(FloorDiv(c, length), 0L, bands - 1); };
        std::vector<long> bottom(size_t(bands), kS);
        for (long c = firstColumn; c <= lastColumn; ++c)
            if (const long b = bottomOf(c); b != kNoBottom)
                bottom[size_t(bandOf(c))] = std::max(bottom[size_t(bandOf(c))], b);
        std::vector<long> rowTop(size_t(bands), kS);
        for (long b = 1; b < bands; ++b)
            rowTop[size_t(b)] = rowTop[size_t(b - 1)] + (bottom[size_t(b - 1)] - kS) + kBandGap;
        for (const uint32_t m : placedOrder) {
            const Spot& spot = spots[m];
            const long b = bandOf(spot.column);
            Module& mod = *index.At(m);
            MoveBoxTo(mod, kS + kStep * (spot.column - b * length),
                      rowTop[size_t(b)] + spot.top - kS);
            blockLeft = std::min(blockLeft, long(mod.m_Box.left));
            blockRight = std::max(blockRight, long(mod.m_Box.right));
            blockBottom = std::max(blockBottom, long(mod.m_Box.bottom));
        }
    }

    // 8. Leftovers in rows below everything (from the row's origin when
    // nothing else has a place), cut as a long row is.
    void PlaceLeftovers(double aspect) {
        std::vector<Module*> rest;
        int tallest = 0;
        for (const uint32_t m : unplaced)
            if (m != h) {
                rest.push_back(index.At(m));
                tallest = std::max(tallest, BoxHeight(*rest.back()));
            }
        if (rest.empty()) return;
        const bool below = blockBottom > 0;
        const long top = below ? blockBottom + kS / 4 : kS;
        const long count = long(rest.size());
        const long blockWidth = below ? blockRight - blockLeft : 0;
        const long blockHeight = below ? blockBottom - kS + kS / 4 : 0;
        auto measure = [&](long length) {
            const long rows = (count + length - 1) / length;
            Extent e;
            e.width = std::max(blockWidth, (length - 1) * kStep + kS);
            e.height = blockHeight + rows * tallest + (rows - 1) * kLeftoverGap;
            e.fits = (length - 1) * kStep + 2 * kS <= kMaxCoord && kS + e.height <= kMaxCoord;
            return e;
        };
        const long length = std::max(1L, ChooseBandLength(count, aspect, measure));
        long y = top;
        int rowTallest = 0;
        for (long i = 0; i < count; ++i) {
            if (i > 0 && i % length == 0) {
                y += rowTallest + kLeftoverGap;
                rowTallest = 0;
            }
            MoveBoxTo(*rest[size_t(i)], kS + kStep * (i % length), y);
            rowTallest = std::max(rowTallest, BoxHeight(*rest[size_t(i)]));
        }
    }

    // Columns lie within n of the row's first: each is one column beside
    // a module placed before.
    long bottomOf(long column) const { return columnBottom[size_t(column + long(n))]; }
    void Put(uint32_t m, long column, long top) {
        spots[m] = Spot{column, top};
        placed[m] = 1;
        placedOrder.push_back(m);
        const long bottom = top + BoxHeight(*index.At(m));
        long& b = columnBottom[size_t(column + long(n))];
        b = std::max(b, bottom);
        firstColumn = std::min(firstColumn, column);
        lastColumn = std::max(lastColumn, column);
    }

    static constexpr int kSig = int(ConnKind::Signal);
    static constexpr uint8_t kSigBit = 1u << kSig;
    static constexpr long kNoBottom = LONG_MIN;

    const ModuleIndex index;
    const uint32_t n;
    const uint32_t h;
    const Relations rel;
    // In program order; taking modules out keeps the order of the rest
    // (a contiguous list: the passes walk it again and again).
    std::vector<uint32_t> unplaced;
    OrderedList forward;
    std::deque<uint32_t> backward;
    std::vector<uint8_t> inBackward;
    std::vector<uint8_t> inUnplaced;
    std::vector<uint32_t> forwardOrder;  // forward's own modules in order reached
    // Places in the strip, and the lowest bottom of each of its columns.
    struct Spot {
        long column = 0;
        long top = 0;
    };
    std::vector<Spot> spots;
    std::vector<uint8_t> placed;
    std::vector<uint32_t> placedOrder;
    std::vector<long> columnBottom;  // by column + n
    long firstColumn = 0, lastColumn = 0;
    std::vector<long> columnHeight;  // by column - firstColumn, below the row's top
    // The boxes of the bands once placed.
    long blockLeft = kMaxCoord, blockRight = 0, blockBottom = 0;
};

}  // namespace

void Reposition(NdrFile& program, double aspect) {
    if (!program.m_Head) return;
    if (UndoRecording()) RecordUndo(std::make_unique<AllBoxesStep>(program, kRepositionStep));
    RepositionRun run(program);
    if (run.Classify() == 0) run.Fallback();
    run.AppendBackward();
    run.PlaceSignalRow();
    for (int k = 0; k < 3; ++k) run.Attach(k);
    run.PlaceBands(aspect);
    run.PlaceLeftovers(aspect);
    for (Module* m : program.modules()) m->m_LayoutDirty = 1;
}

// Pure arithmetic on the input. A full fit returns the shift that brings the bounds to the
// margins; otherwise the result holds a scroll position that centres them.
FitResult ComputeZoomToFit(const FitInput& in) {
    FitResult out;
    int l = in.bounds.left, t = in.bounds.top, r = in.bounds.right, b = in.bounds.bottom;
    if (in.fitAll) {
        int mx = kS / 4, my = kS / 4;
        if (in.topLevel) {
            mx += (kIoBoxWidth * 3) / 2;
            // Widens the rectangle by the room for the I/O boxes on both sides, so that the ratio
            // leaves space for them. Only the size counts for the ratio, so l need not move.
            r += in.rightColumnWidth + mx - kIoBoxWidth / 2;
        }
        out.offsetX = mx - l;
        out.offsetY = my - t;
    }
    l -= kS / 4;
    t -= kS / 4;
    r += kS / 4;
    b += kS / 4;
    out.checkFailed = !(b != 0 && r != 0);
    const int w = r - l, h = b - t;
    const float rx = w != 0 ? float(in.clientWidth) / float(w) : 1.0f;
    const float ry = h != 0 ? float(in.clientHeight) / float(h) : 1.0f;
    out.ratio = std::min(rx, ry);
    // A client area of zero size gives ratio 0, which would be a divisor below. The negated test
    // also catches NaN.
    if (!(out.ratio > 0.0f)) out.ratio = 1.0f;
    if (!in.fitAll) {
        const int cw = int(float(in.clientWidth) / out.ratio);
        const int ch = int(float(in.clientHeight) / out.ratio);
        // Bounds of 100 to 500 by 100 to 300 grow to 75 to 525 by 75 to 325. A client of 900 by
        // 1000 gives ratio 2 and shows 450 by 500 units, so the scroll position is (75, -50),
        // centred on (300, 200).
        out.scrollX = (r + l) / 2 - cw / 2;
        out.scrollY = (t + b) / 2 - ch / 2;
    }
    return out;
}

FitResult ApplyZoomToFit(NdrFile& program, const std::vector<Module*>& modules, bool fitAll,
                         bool topLevel, int rightColumnWidth, int clientWidth, int clientHeight) {
    FitInput in;
    in.bounds = ModulesBounds(modules, program.m_ShowFlags, program.m_Head);
    in.fitAll = fitAll;
    in.topLevel = topLevel;
    in.rightColumnWidth = rightColumnWidth;
    in.clientWidth = clientWidth;
    in.clientHeight = clientHeight;
    const FitResult r = ComputeZoomToFit(in);
    // The bounds were measured before this shift. The ratio still holds, as it depends on their
    // size and not on their place.
    if (fitAll) OffsetAll(r.offsetX, r.offsetY, program);
    if (r.checkFailed) assertionFailed("rect.bottom && rect.right", __LINE__, __FILE__);
    program.m_ZoomRatio = r.ratio;
    return r;
}

}  // namespace morvelin
