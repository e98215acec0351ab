#include "core/graphic/placement.h"

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>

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

bool NamedIgnoringCase(const ModuleField& f, const char* name) {
    return f.m_Entry && FoldCase(f.m_Entry->FieldText(AttributeCode::NAME)) == name;
}

// A map from modules to T for one run, read like a hash map (find, end,
// count, []) but held by the modules' positions in the program: the
// passes ask about every module many times, and a position needs no
// hashing and keeps the entries of neighbouring modules together. A
// module that is not in the program has its entry in a side map.
template <class T>
class ByModule {
public:
    struct Entry {
        const Module* first = nullptr;
        T second{};
    };
    void Bind(const ModuleList& program) {
        m_Program = &program;
        m_Slot.assign(program.Count(), -1);
    }
    const Entry* find(const Module* m) const {
        const int pos = Position(m);
        if (pos >= 0) {
            const int32_t slot = m_Slot[size_t(pos)];
            return slot < 0 ? nullptr : &m_Entries[size_t(slot)];
        }
        auto it = m_Others.find(m);
        return it == m_Others.end() ? nullptr : &m_Entries[size_t(it->second)];
    }
    const Entry* end() const { return nullptr; }
    size_t count(const Module* m) const { return find(m) ? 1 : 0; }
    T& operator[](const Module* m) {
        const int pos = Position(m);
        int32_t& slot = pos >= 0 ? m_Slot[size_t(pos)] : m_Others.try_emplace(m, -1).first->second;
        if (slot < 0) {
            slot = int32_t(m_Entries.size());
            m_Entries.push_back(Entry{m, T{}});
        }
        return m_Entries[size_t(slot)].second;
    }
    void insert(const Module* m) { (*this)[m]; }

private:
    int Position(const Module* m) const {
        if (!m_Program || !m_Program->Contains(m)) return -1;
        const int pos = m_Program->IndexOf(m);
        return pos >= 0 && size_t(pos) < m_Slot.size() ? pos : -1;
    }
    const ModuleList* m_Program = nullptr;
    std::vector<int32_t> m_Slot;  // by position: index into m_Entries, or -1
    std::vector<Entry> m_Entries;
    std::unordered_map<const Module*, int32_t> m_Others;
};

// The relations re-Position asks about, computed once per run.
struct Relations {
    // [kind][module] -> the top-level modules it feeds / that feed it.
    ByModule<std::vector<Module*>> feeds[3];
    ByModule<std::vector<Module*>> fedBy[3];
    ByModule<char> outsideIn[3];
    ByModule<char> outsideOut[3];
};

template <class Pred>
bool AnyIn(const ByModule<std::vector<Module*>>& map, const Module* m, Pred pred) {
    const auto* it = map.find(m);
    return it && std::any_of(it->second.begin(), it->second.end(), pred);
}

Relations BuildRelations(NdrFile& p) {
    Relations rel;
    for (int k = 0; k < 3; ++k) {
        rel.feeds[k].Bind(p);
        rel.fedBy[k].Bind(p);
        rel.outsideIn[k].Bind(p);
        rel.outsideOut[k].Bind(p);
    }
    const ModuleField* constants[3] = {nullptr, nullptr, nullptr};
    if (Module* h = p.m_Head)
        for (ModuleField* f : h->fields()) {
            if (NamedIgnoringCase(*f, "zero")) constants[0] = f;
            if (NamedIgnoringCase(*f, "null")) constants[1] = f;
            if (NamedIgnoringCase(*f, "nullobj")) constants[2] = f;
        }
    const std::vector<ModuleSlot>& all = p.modules();
    for (size_t i = 0; i < all.size(); ++i) {
        PrefetchAhead(all, i, 8);
        Module* m = all[i];
        for (ModuleField* f : m->fields()) {
            const ConnKind k = KindOf(*f);
            if (k == ConnKind::None) continue;
            const int ki = int(k);
            if (f->m_Flags & kFieldOutsideConnected) {
                if (f->IsInput()) rel.outsideIn[ki].insert(m);
                if (f->IsOutput()) rel.outsideOut[ki].insert(m);
            }
            if (!f->IsInput()) continue;
            ModuleField* src = f->source();
            if (!src || !src->owner()) continue;
            if (src == constants[0] || src == constants[1] || src == constants[2]) continue;
            Module* a = TopModule(src->owner());
            if (!a) continue;
            rel.fedBy[ki][m].push_back(a);
            rel.feeds[ki][a].push_back(m);
        }
    }
    return rel;
}

// The forward list with order labels, so that "the first module of
// forward" among a few candidates needs no walk of the list. Linked through
// its nodes, which are held by the modules' positions in their program.
class OrderedList {
public:
    void PushBack(Module* m) {
        Bind(m);
        const double l = m_Last ? Node(m_Last).label + 1.0 : 0.0;
        Link(m, m_Last, nullptr, l);
    }
    void InsertBefore(Module* anchor, Module* m) { insert(anchor, m, false); }
    void InsertAfter(Module* anchor, Module* m) { insert(anchor, m, true); }
    bool Contains(const Module* m) const { return m_Nodes.count(m) != 0; }
    // The candidate that comes first in the list, or nullptr.
    Module* FirstOf(const std::vector<Module*>& candidates) const {
        Module* best = nullptr;
        double bl = 0;
        for (Module* c : candidates) {
            const auto* it = m_Nodes.find(c);
            if (!it) continue;
            if (!best || it->second.label < bl) {
                best = c;
                bl = it->second.label;
            }
        }
        return best;
    }
    template <class F>
    void ForEach(F f) const {
        for (Module* m = m_First; m; m = Node(m).next) f(m);
    }

private:
    struct Place {
        double label = 0;
        Module* prev = nullptr;
        Module* next = nullptr;
    };
    void Bind(const Module* m) {
        if (!m_Bound && m->container()) m_Nodes.Bind(*m->container());
        m_Bound = true;
    }
    const Place& Node(const Module* m) const { return m_Nodes.find(m)->second; }
    // Puts m between prev and next (either may be none) with label l.
    void Link(Module* m, Module* prev, Module* next, double l) {
        m_Nodes[m] = Place{l, prev, next};
        if (prev)
            m_Nodes[prev].next = m;
        else
            m_First = m;
        if (next)
            m_Nodes[next].prev = m;
        else
            m_Last = m;
    }
    void insert(Module* anchor, Module* m, bool after) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto* it = m_Nodes.find(anchor);
            if (!it) return PushBack(m);
            const Place at = it->second;
            double lo, hi;
            Module* prev;
            Module* next;
            if (after) {
                prev = anchor;
                next = at.next;
                lo = at.label;
                hi = next ? Node(next).label : lo + 2.0;
            } else {
                prev = at.prev;
                next = anchor;
                hi = at.label;
                lo = prev ? Node(prev).label : hi - 2.0;
            }
            const double mid = (lo + hi) / 2;
            if (mid > lo && mid < hi) return Link(m, prev, next, mid);
            relabel();  // the labels ran out of room here: spread them out
        }
        PushBack(m);
    }
    void relabel() {
        double l = 0;
        for (Module* m = m_First; m; m = Node(m).next) m_Nodes[m].label = l += 1024.0;
    }
    ByModule<Place> m_Nodes;
    Module* m_First = nullptr;
    Module* m_Last = nullptr;
    bool m_Bound = false;
};

// The greatest bottom among boxes of the forward list whose horizontal
// span meets [left, right]; boxes are S wide while re-Position runs.
class BottomIndex {
public:
    void Add(const Rect16& b) {
        auto& v = m_ByLeft[b.left];
        v = std::max(v, int(b.bottom));
        m_Max = std::max(m_Max, int(b.bottom));
        m_Any = true;
    }
    bool Query(int left, int right, int& bottom) const {
        bool found = false;
        for (auto it = m_ByLeft.lower_bound(left - kS); it != m_ByLeft.end() && it->first <= right;
             ++it) {
            if (it->first + kS < left) continue;
            if (!found || it->second > bottom) bottom = it->second;
            found = true;
        }
        return found;
    }
    bool Max(int& bottom) const {
        bottom = m_Max;
        return m_Any;
    }

private:
    std::map<int, int> m_ByLeft;
    int m_Max = 0;
    bool m_Any = false;
};

}  // namespace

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

// The horizontal pitch of the signal row and the boxes one band of it holds.
constexpr int kStep = kS + kS / 2;
constexpr int kPerBand = (kMaxCoord - 2 * kS) / kStep + 1;

template <class Pred>
bool AnyIn(const std::unordered_map<const Module*, std::vector<Module*>>& map, const Module* m,
           Pred pred) {
    auto it = map.find(m);
    if (it == map.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(), pred);
}

// One run of re-Position: its lists and the steps that fill them, in the
// order Reposition calls them.
struct RepositionRun {
    // 1. Everything unplaced, every box at (0, 0). The rows are those of a
    // layout with the program's show flags, as a paint leaves them.
    // 2. The forward list and the backward list hold the head.
    explicit RepositionRun(NdrFile& program) : h(program.m_Head), rel(BuildRelations(program)) {
        unplaced.reserve(program.Count());
        for (Module* m : program.modules()) {
            unplaced.push_back(m);
            LayoutModule(program.m_ShowFlags, *m);
            SetBox(0, 0, kS, *m);
        }
        forward.PushBack(h);
        backward.push_back(h);
        inBackward.insert(h);
        inUnplaced.insert(unplaced.begin(), unplaced.end());
    }

    // 3. Classify by signal flow; the number of modules moved.
    int Classify() {
        int movedTotal = 0;
        for (;;) {
            int moved = 0;
            size_t kept = 0;
            for (size_t i = 0; i < unplaced.size(); ++i) {
                Module* m = unplaced[i];
                if (m == h) {
                    unplaced[kept++] = m;
                    continue;
                }
                int where = 0;  // 1 forward, -1 backward
                if (AnyIn(rel.fedBy[kSig], m, [&](Module* a) { return forward.Contains(a); }))
                    where = 1;
                else if (AnyIn(rel.feeds[kSig], m,
                               [&](Module* b) { return inBackward.count(b) != 0; }))
                    where = -1;
                else if (rel.outsideIn[kSig].count(m))
                    where = 1;
                else if (rel.outsideOut[kSig].count(m))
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
                    inBackward.insert(m);
                }
                inUnplaced.erase(m);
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
        for (Module* m : unplaced) {
            if (m == h) continue;
            Module* x = nullptr;
            auto it = rel.fedBy[kSig].find(m);
            if (it != rel.fedBy[kSig].end()) {
                // The first signal input (in field order) with a real source
                // whose top-level module is unplaced.
                for (Module* a : it->second)
                    if (inUnplaced.count(a) && a != h) {
                        x = a;
                        break;
                    }
            }
            if (!x) continue;
            std::erase(unplaced, x);
            inUnplaced.erase(x);
            forward.PushBack(x);
            forwardOrder.push_back(x);
            Classify();
            break;
        }
    }

    // 5. forward = H, the forward modules, the backward ones (ending with H).
    void AppendBackward() {
        for (Module* m : backward) {
            if (m == h) continue;
            forward.PushBack(m);
            forwardOrder.push_back(m);
        }
    }

    // 6. The signal row; bands below when a row reaches the end of the space.
    void PlaceSignalRow() {
        int tallest = kS;
        for (Module* m : forwardOrder) tallest = std::max(tallest, (kS / 4) * int(m->m_Rows));
        bandPitch = tallest + 2 * kS;
        // The boxes placed so far, for the push-down below what spans a
        // column. The head stays at (0, 0), which marks a box as not placed
        // (step 7): it is no box of the picture and keeps nothing from
        // hanging below the row.
        for (size_t n = 0; n < forwardOrder.size(); ++n) {
            Module* m = forwardOrder[n];
            const long band = long(n) / kPerBand;
            MoveBoxTo(*m, kS + kStep * long(n % kPerBand), kS + band * bandPitch);
            bottoms.Add(m->m_Box);
        }
    }

    // 7. Attach the rest of connection kind k beside what they feed or are
    // fed by, until no more can be attached.
    void Attach(int k) {
        for (;;) {
            int placed = 0;
            size_t kept = 0;
            for (size_t i = 0; i < unplaced.size(); ++i) {
                Module* m = unplaced[i];
                if (m == h) {
                    unplaced[kept++] = m;
                    continue;
                }
                int dir = 0;
                Module* anchor = nullptr;
                if (auto f = rel.feeds[k].find(m); f != rel.feeds[k].end())
                    anchor = forward.FirstOf(f->second);
                if (anchor) {
                    dir = -1;
                } else if (auto b = rel.fedBy[k].find(m); b != rel.fedBy[k].end()) {
                    anchor = forward.FirstOf(b->second);
                    if (anchor) dir = 1;
                }
                if (!anchor) {
                    unplaced[kept++] = m;
                    continue;
                }
                Rect16 r = anchor->m_Box;
                if (r.left == 0 && r.top == 0) {
                    unplaced[kept++] = m;
                    continue;
                }
                inUnplaced.erase(m);
                if (dir < 0)
                    forward.InsertBefore(anchor, m);
                else
                    forward.InsertAfter(anchor, m);
                long left = long(r.left) + long(r.width() + kS / 2) * dir;
                long top = r.top;
                int bottom = 0;
                const int l = ClampLeft(left, kS);
                if (bottoms.Query(l, l + r.width(), bottom) && bottom >= top)
                    top += bottom - top + kS / 4;
                MoveBoxTo(*m, left, top);
                bottoms.Add(m->m_Box);
                ++placed;
            }
            unplaced.resize(kept);
            if (placed == 0) break;
        }
    }

    // 8. Leftovers in a row below everything.
    void PlaceLeftovers() {
        int lowest = 0;
        if (!bottoms.Max(lowest) || lowest <= 0) return;
        long n = 0;
        long y = long(lowest) + kS / 4;
        for (Module* m : unplaced) {
            if (m == h) continue;
            if (n == kPerBand) {
                n = 0;
                y += bandPitch;
            }
            MoveBoxTo(*m, kS + kStep * n, y);
            ++n;
        }
    }

    static constexpr int kSig = int(ConnKind::Signal);

    Module* const h;
    const Relations rel;
    // In program order; taking modules out keeps the order of the rest
    // (a contiguous list: the passes walk it again and again).
    std::vector<Module*> unplaced;
    OrderedList forward;
    std::deque<Module*> backward;
    std::unordered_set<const Module*> inBackward;
    std::unordered_set<const Module*> inUnplaced;
    std::vector<Module*> forwardOrder;  // forward's own modules in order reached
    BottomIndex bottoms;
    int bandPitch = 0;
};

}  // namespace

void Reposition(NdrFile& program) {
    if (!program.m_Head) return;
    if (UndoRecording()) RecordUndo(std::make_unique<AllBoxesStep>(program, kRepositionStep));
    RepositionRun run(program);
    if (run.Classify() == 0) run.Fallback();
    run.AppendBackward();
    run.PlaceSignalRow();
    for (int k = 0; k < 3; ++k) run.Attach(k);
    run.PlaceLeftovers();
    for (Module* m : program.modules()) m->m_LayoutDirty = 1;
}

FitResult ComputeZoomToFit(const FitInput& in) {
    FitResult out;
    int l = in.bounds.left, t = in.bounds.top, r = in.bounds.right, b = in.bounds.bottom;
    if (in.fitAll) {
        int mx = kS / 4, my = kS / 4;
        if (in.topLevel) {
            mx += (kIoBoxWidth * 3) / 2;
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
    if (!(out.ratio > 0.0f)) out.ratio = 1.0f;
    if (!in.fitAll) {
        const int cw = int(float(in.clientWidth) / out.ratio);
        const int ch = int(float(in.clientHeight) / out.ratio);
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
    if (fitAll) OffsetAll(r.offsetX, r.offsetY, program);
    if (r.checkFailed) assertionFailed("rect.bottom && rect.right", __LINE__, __FILE__);
    program.m_ZoomRatio = r.ratio;
    return r;
}

}  // namespace morvelin
