// Connector slots, rows and boxes of module boxes in the graphic view.
#include "core/layout/module_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/dbase/operator_field.h"
#include "core/program/clamp16.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/module_list.h"
#include "core/program/ndr_file.h"

namespace morvelin {

namespace {

// Show bit and kind (0 signal, 1 control, 2 misc) of a connector type;
// -1 for a type without connector.
int KindOf(FieldType t) {
    switch (t) {
    case FieldType::SIGNAL:
    case FieldType::ED_SIGNAL: return 0;
    case FieldType::CONTROL:
    case FieldType::ED_CONTROL: return 1;
    case FieldType::USEROBJ:
    case FieldType::ED_USEROBJ: return 2;
    default: return -1;
    }
}

// Any kind other than 0 or 1 maps to misc, so a kind of -1 has to be filtered out before the call,
// as LayoutModule does.
uint16_t ShowBitOf(int kind) {
    return kind == 0 ? kShowSignal : kind == 1 ? kShowControl : kShowMisc;
}

// An output counts as connected by its fan-out, any other field by having a source.
bool Connected(const ModuleField& f) {
    return IsOutputType(f.Type()) ? f.m_FanOut != 0 : f.source() != nullptr;
}

}  // namespace

// Works in two passes: the first counts the shown fields per side and kind, the second numbers
// them. A slot depends on how many fields of the earlier kinds there are, wherever they stand in
// the field list, so the totals must be complete first.
int LayoutModule(uint16_t showFlags, Module& module) {
    const bool showUnconnected = (showFlags & kShowUnconnected) != 0;
    module.m_LayoutDirty = 0;
    module.m_HiddenCount = 0;

    // counts[output?][kind]
    int counts[2][3] = {{0, 0, 0}, {0, 0, 0}};
    // Holds side * 3 + kind for a field that gets a slot, so 4 is an output of kind control; -1
    // marks a field without one.
    std::vector<signed char> counted(module.FieldCount(), -1);
    for (size_t i = 0; i < module.FieldCount(); ++i) {
        const ModuleField& f = *module.FieldAt(i);
        // Tested before kind and flags, so a hidden field is counted whatever is being shown.
        if (IsFieldHidden(f)) {
            ++module.m_HiddenCount;
            continue;
        }
        const int kind = KindOf(f.Type());
        if (kind < 0 || !(showFlags & ShowBitOf(kind))) continue;
        if (!Connected(f) && !showUnconnected) continue;
        const int side = IsOutputType(f.Type()) ? 1 : 0;
        ++counts[side][kind];
        counted[i] = char(side * 3 + kind);
    }

    int next[2][3] = {{0, 0, 0}, {0, 0, 0}};
    for (size_t i = 0; i < module.FieldCount(); ++i) {
        ModuleField& f = *module.FieldAt(i);
        // Clears the slot of an earlier layout, which may have used other flags; 0 means no slot.
        f.m_Slot = 0;
        if (counted[i] < 0) continue;
        const int side = counted[i] / 3, kind = counted[i] % 3;
        int before = 0;
        for (int k = 0; k < kind; ++k) before += counts[side][k];
        const int k = next[side][kind]++;
        // Inputs count up from 1, outputs down from -1, signals first, then control, then misc.
        // With two output signals shown, the first output control has before = 2 and k = 0 and
        // gets slot -3.
        f.m_Slot = side ? int16_t(-1 - k - before) : int16_t(1 + k + before);
    }

    const int outs = counts[1][0] + counts[1][1] + counts[1][2];
    const int ins = counts[0][0] + counts[0][1] + counts[0][2];
    // Hidden fields alone still give the module rows. On this early return the box is left as it
    // was.
    if (outs == 0 && ins == 0 && module.m_HiddenCount == 0) {
        module.m_Rows = 0;
        return 0;
    }
    // Five outputs and two inputs give 6 rows; one of each gives the minimum of 4.
    module.m_Rows = uint16_t(std::max(std::max(outs, ins) + 1, 4));
    SetBox(module.m_Box.left, module.m_Box.top, -1, module);
    return module.m_Rows;
}

bool ParseLayout(const char* token, Module& module) {
    if (!token || token[0] != ';' || token[1] != '=') return false;
    std::vector<std::string> items;
    std::string cur;
    for (const char* p = token + 2; *p; ++p) {
        if (*p == ',' || *p == ' ') {
            if (!cur.empty()) items.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    if (!cur.empty()) items.push_back(cur);
    // Empty items were dropped above, so adjacent separators act as one. The module is still
    // untouched here.
    if (items.size() < 3) return false;
    const int x = ParseDecimal32(items[0]);
    const int y = ParseDecimal32(items[1]);
    const int w = ParseDecimal32(items[2]);
    // Items after "f=" are (field index, value) pairs; they are read and
    // not applied (visibility comes from the extended form only).
    LayoutModule(kShowAll, module);
    // Must follow LayoutModule, which sets the box itself from the old corner.
    SetBox(x, y, w, module);
    return true;
}

namespace {

// ContentExtent over every module but `skipA` and `skipB` (either may be
// null).
Rect16 ExtentWithout(ModuleList& list, uint16_t showFlags, const Module* skipA,
                     const Module* skipB) {
    bool any = false;
    Rect16 r;
    auto unite = [&](const Rect16& b) { Unite(r, any, b); };
    for (Module* m : list.modules()) {
        if (m == skipA || m == skipB) continue;
        // Lays the module out as a side effect, so its slots afterwards match showFlags.
        if (LayoutModule(showFlags, *m) == 0) continue;
        unite(m->m_Box);
        for (const ModuleField* f : m->fields()) unite(f->m_ConnRect);
    }
    return r;
}

}  // namespace

Rect16 ContentExtent(ModuleList& list, uint16_t showFlags) {
    return ExtentWithout(list, showFlags, nullptr, nullptr);
}

Rect16 ContentExtent(NdrFile& program, uint16_t showFlags) {
    // The head and tail are not part of the drawing's extent.
    return ExtentWithout(program, showFlags, program.m_Head, program.m_Tail);
}

// One module of width kModuleSize settles the answer as false; so does a program with only head
// and tail.
bool HasNoPlaces(const NdrFile& program) {
    bool any = false;
    for (const Module* m : program.modules()) {
        if (m == program.m_Head || m == program.m_Tail) continue;
        if (m->m_Box.width() == kModuleSize) return false;
        any = true;
    }
    return any;
}

}  // namespace morvelin
