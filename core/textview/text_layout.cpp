/*
 * Lays a program out as lines of text items and answers questions about that layout. Build walks
 * the modules from top to bottom, gives each a line with an optional number, a name and its drawn
 * fields, and measures the extent. HitTest, LineOf, FieldRect, InvalidateBand and Neighbour read
 * those lines, so they answer for the program as it was at the last Build. The items hold LiveRef
 * handles, which HitTest checks for null before it selects anything. The hover functions turn a
 * hit into bubble and status texts, and FieldEditRect sizes the editor's box around a field.
 */
#include "core/textview/text_layout.h"

#include <algorithm>
#include <climits>

#include "core/nodrel/field_text.h"
#include "core/prefs/colours.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/textview/module_selection.h"

namespace morvelin {

namespace {

// A parent chain longer than this is a damaged model, not a real nesting.
constexpr int kMaxPathDepth = 256;

// Coordinates past the 16-bit range are pinned to its ends, so 40000 becomes 32767 instead of
// wrapping to -25536. HitTest works on the items' own 32-bit rectangles.
int16_t clamp16(int v) { return static_cast<int16_t>(std::clamp(v, INT16_MIN, INT16_MAX)); }
Rect16 toRect16(const LRect& r) {
    return Rect16{clamp16(r.left), clamp16(r.top), clamp16(r.right), clamp16(r.bottom)};
}

bool isDependedCount(const ModuleField& f) {
    // A count field that fields of a repeated group depend on.
    return f.m_Users != 0;
}

// The first match wins: a SuperModule whose UseCount is 0 gets the unconnected colour, not the
// SuperModule one. While a single field is selected the name keeps its normal colour and
// fieldColour marks the field instead.
uint32_t nameColour(const Module& m, const ModuleSelection* sel) {
    if (sel && sel->Contains(&m) && !sel->SelectedField()) return DrawColour(kSelectionColour);
    if (m.UseCount() == 0) return DrawColour(kUnconnectColour);
    if (m.IsSuperModule()) return DrawColour(kSuperModColour);
    return ViewInkColour(ViewInk::Text);
}

// The order is the priority here too: an unresolved field shows the bad-signal colour even in a
// comment or as an output, and only the selection colour covers it.
uint32_t fieldColour(const ModuleField& f, const Module& m, const ModuleSelection* sel) {
    if (sel && sel->SelectedField() == &f) return DrawColour(kSelectionColour);
    if (f.m_Flags & kFieldUnresolved) return DrawColour(kBadSignalColour);
    if (m.IsComment()) return DrawColour(kUnconnectColour);
    // In a SuperModule's window: an output used outside it, an input fed
    // from outside (only the flags of that window's program carry this).
    if (f.m_Flags & kFieldOutsideConnected) return ViewInkColour(ViewInk::OutsideField);
    if ((f.m_Flags & kFieldOutput) || isDependedCount(f)) return ViewInkColour(ViewInk::DimField);
    return ViewInkColour(ViewInk::Text);
}

}  // namespace

// Depends on the global visibility level, which Build sets before it asks; other callers get the
// answer for the level set last. At level 2, fields of levels 0 to 2 pass that test.
bool FieldIsDrawn(const ModuleField& f, bool showOutputs) {
    if ((f.m_Flags & kFieldOutput) && !showOutputs) return false;
    if (f.m_Flags & kFieldAlwaysHidden) return false;
    if (f.m_Level > GlobalVisibilityLevel()) return false;
    if (f.m_Flags & kFieldRepeatCount) return false;
    return true;
}

void TextLayout::Build(NdrFile& program, const ModuleSelection* sel, const TextMetrics& metrics,
                       const TextLayoutOptions& opt) {
    m_Lines.clear();
    m_ExtentX = 0;
    m_ExtentY = 0;
    m_LineHeight = std::max(1, metrics.TextHeight("Ky"));
    const int level = std::clamp(opt.level, 0, 255);
    SetGlobalVisibilityLevel(static_cast<uint8_t>(level));
    if (!opt.textMode) return;

    const int x0 = opt.lineNumbers ? kLineNumberMargin : 0;
    int y = 0;
    int counter = 1;
    for (const auto& owned : program.modules()) {
        Module& m = *owned;
        if (opt.skipHeadTail && (&m == program.m_Head || &m == program.m_Tail)) continue;
        TextLine line;
        line.module = LiveRef<Module>(&m);
        line.top = y;
        line.height = m_LineHeight;

        // Comment lines (which hold their text in one field) get no number.
        if (opt.lineNumbers && !m.IsComment() && (m.FieldCount() > 0 || m.IsSuperModule())) {
            TextItem num;
            num.kind = TextItemKind::LineNumber;
            num.text = std::to_string(counter++);
            num.x = 0;
            num.y = y;
            num.rect = {0, y, metrics.TextWidth(num.text), y + metrics.TextHeight(num.text)};
            num.colour = ViewInkColour(ViewInk::LineNumber);
            num.module = LiveRef<Module>(&m);
            line.items.push_back(std::move(num));
        }

        std::string name = m.TypeName();
        if (!m.IsSuperModule() && m.m_Marker != 0) name += "*";
        TextItem nameItem;
        nameItem.kind = TextItemKind::Name;
        nameItem.text = name;
        nameItem.x = x0;
        nameItem.y = y;
        nameItem.rect = {x0, y, x0 + metrics.TextWidth(name), y + metrics.TextHeight(name)};
        nameItem.colour = nameColour(m, sel);
        nameItem.module = LiveRef<Module>(&m);
        line.nameRect = nameItem.rect;
        m.m_TextRect = toRect16(nameItem.rect);
        int right = nameItem.rect.right;
        int left = nameItem.rect.right + kFieldGap;
        line.items.push_back(std::move(nameItem));

        for (ModuleField* f : m.fields()) {
            if (!f || !FieldIsDrawn(*f, opt.showOutputs)) continue;
            // A comment shows as it stands in the file: ";" and its text.
            std::string text =
                m.IsComment() && !f->m_Entry ? ";" + f->value() : FieldText(*f, kDisplayForm);
            // A replacement text, looked up by m_Serial, is swapped in before measuring, so the
            // hit rectangle and the place of the next field fit the text shown.
            if (opt.shownTexts)
                if (auto it = opt.shownTexts->find(f->m_Serial); it != opt.shownTexts->end())
                    text = it->second;
            const int w = metrics.TextWidth(text);
            const int h = metrics.TextHeight(text);
            TextItem item;
            item.kind = TextItemKind::Field;
            item.text = std::move(text);
            item.x = left;
            item.y = y;
            item.rect = {left, y, left + w - 1 + kFieldHitSlack, y + h - 1};
            item.colour = fieldColour(*f, m, sel);
            item.greyBackground = level > 0 && f->m_Level == level;
            item.module = LiveRef<Module>(&m);
            item.field = LiveRef<ModuleField>(f);
            f->m_ConnRect = toRect16(item.rect);
            // The extent counts the text width without kFieldHitSlack, which widens only the hit
            // rectangle. With left at 100 and a width of 40, right becomes 140 and the next field
            // starts at 139 + kFieldGap.
            right = std::max(right, left + w);
            left = left + w - 1 + kFieldGap;
            line.items.push_back(std::move(item));
        }
        m_ExtentX = std::max(m_ExtentX, right);
        y += m_LineHeight;
        m_Lines.push_back(std::move(line));
    }
    m_ExtentY = y;
}

bool TextLayout::HitTest(ModuleSelection& sel, LPoint p, unsigned keyFlags) const {
    // The pass starts the change counter afresh: a caller that finds it
    // still 0 afterwards knows that nothing was hit.
    sel.ResetChangeCount();
    bool hit = false;
    // The lines stand in order from the top: only those around the point
    // can hold it.
    auto first =
        std::lower_bound(m_Lines.begin(), m_Lines.end(), p.y,
                         [](const TextLine& l, int y) { return l.top + l.height + 1 <= y; });
    // Each line reaches one unit past its height, so neighbours overlap: with height 16, y = 16
    // falls to the line at 0 and to the one at 16, and both are tried. The search relies on rising
    // tops, which Build ensures by keeping the line height at least 1.
    for (auto it = first; it != m_Lines.end() && it->top <= p.y; ++it) {
        const TextLine& line = *it;
        if (p.y < line.top || p.y >= line.top + line.height + 1) continue;
        for (const TextItem& item : line.items) {
            if (item.kind == TextItemKind::LineNumber || !item.rect.contains(p.x, p.y)) continue;
            if (item.kind == TextItemKind::Name) {
                Module* m = item.module.get();
                if (!m) continue;
                sel.SelectModule(m, keyFlags);
            } else {
                ModuleField* f = item.field.get();
                if (!f) continue;
                sel.SelectField(f);
            }
            // There is no early exit after a hit: where rectangles overlap, each item hit is
            // selected in turn and m_HitRect keeps the last one.
            sel.m_HitRect = item.rect;
            hit = true;
        }
    }
    return hit;
}

const TextLine* TextLayout::LineOf(const Module* module) const {
    for (const TextLine& line : m_Lines)
        if (line.module.refersTo(module)) return &line;
    return nullptr;
}

LRect TextLayout::FieldRect(const ModuleField* field) const {
    for (const TextLine& line : m_Lines)
        for (const TextItem& item : line.items)
            if (item.kind == TextItemKind::Field && item.field.refersTo(field)) return item.rect;
    return LRect{};
}

LRect TextLayout::InvalidateBand(const Module* module) const {
    const TextLine* line = LineOf(module);
    if (!line) return LRect{};
    return {0, line->top, kInvalidateWidth, line->top + line->height};
}

TextLayout::Step TextLayout::Neighbour(const ModuleSelection& sel, int dx, int dy) const {
    Step none;
    if (m_Lines.empty()) return none;
    // Where the selection is now: line index and item index.
    int li = -1, ii = -1;
    // A selected field is looked for by its own item, otherwise the first selected module by its
    // name. If the layout holds neither, as with a field now hidden, li stays -1 and navigation
    // starts over at the top.
    const ModuleField* f = sel.SelectedField();
    const Module* first = sel.First();
    for (size_t l = 0; l < m_Lines.size() && li < 0; ++l) {
        const TextLine& line = m_Lines[l];
        for (size_t i = 0; i < line.items.size(); ++i) {
            const TextItem& item = line.items[i];
            if (f ? item.field.refersTo(f)
                  : (item.kind == TextItemKind::Name && first && item.module.refersTo(first))) {
                li = static_cast<int>(l);
                ii = static_cast<int>(i);
                break;
            }
        }
    }
    auto stepOf = [](const TextItem& item) {
        Step s;
        s.module = item.module.get();
        s.field = item.kind == TextItemKind::Field ? item.field.get() : nullptr;
        return s;
    };
    auto nameIndex = [](const TextLine& line) {
        for (size_t i = 0; i < line.items.size(); ++i)
            if (line.items[i].kind == TextItemKind::Name) return static_cast<int>(i);
        return 0;
    };
    if (li < 0) {
        // Nothing selected: start at the first line's name.
        const TextLine& line = m_Lines.front();
        return line.items.empty() ? none : stepOf(line.items[static_cast<size_t>(nameIndex(line))]);
    }
    if (dy != 0) {
        const int target = std::clamp(li + dy, 0, static_cast<int>(m_Lines.size()) - 1);
        const TextLine& line = m_Lines[static_cast<size_t>(target)];
        if (line.items.empty()) return none;
        // Keep the column: the item whose left edge is nearest the current one.
        const int x = m_Lines[static_cast<size_t>(li)].items[static_cast<size_t>(ii)].rect.left;
        size_t best = static_cast<size_t>(nameIndex(line));
        int bestDist = INT_MAX;
        for (size_t i = 0; i < line.items.size(); ++i) {
            if (line.items[i].kind == TextItemKind::LineNumber) continue;
            const int d = std::abs(line.items[i].rect.left - x);
            // The strict comparison lets the leftmost item win a tie: from x = 100, items at 80
            // and 120 are both 20 away and the one at 80 is taken.
            if (d < bestDist) {
                bestDist = d;
                best = i;
            }
        }
        return stepOf(line.items[best]);
    }
    const TextLine& line = m_Lines[static_cast<size_t>(li)];
    int target = ii + dx;
    const int lo = nameIndex(line);
    // The lower bound is the name's index. With a line number in front the name is item 1, so a
    // step left from it stays there and does not land on the number.
    target = std::clamp(target, lo, static_cast<int>(line.items.size()) - 1);
    return stepOf(line.items[static_cast<size_t>(target)]);
}

HoverTexts HoverTextsAt(const TextLayout& layout, NdrFile* program, LPoint p) {
    // A separate selection takes the hit, so pointing at an item does not alter the caller's own.
    ModuleSelection scratch;
    scratch.SetProgram(program);
    if (!layout.HitTest(scratch, p, 0)) return HoverTexts{};
    return HoverTextsForHit(scratch);
}

HoverTexts HoverTextsForHit(const ModuleSelection& scratch) {
    HoverTexts out;
    const ModuleField* f = scratch.SelectedField();
    const Module* m = scratch.First();
    if (f) {
        const Module* owner = f->owner();
        // The path of module names from below the top-level module down to
        // the field's module.
        std::string path;
        // Names are put in front as the walk goes up, and the topmost module, having no parent,
        // adds none. Field Freq of "osc~2" inside "voice" gives "voice/osc-Freq" before
        // TransformText. The depth limit and the self-parent test end the walk on a looped chain.
        int depth = 0;
        for (const Module* mm = owner;
             mm && mm->m_Parent && mm->m_Parent != mm && depth < kMaxPathDepth;
             mm = mm->m_Parent, ++depth) {
            std::string n = InstanceName(*mm);
            const size_t tilde = n.find('~');
            if (tilde != std::string::npos) n.resize(tilde);
            path = path.empty() ? n : n + "/" + path;
        }
        std::string text = path;
        if (!path.empty()) text += "-";
        text += FieldAttribute(*f, AttributeCode::NAME);
        if (owner && owner->m_Parent) owner->m_Parent->TransformText(text);
        out.bubble = text;
        const LRect& r = scratch.m_HitRect;
        out.anchor = {r.left + r.width() / 2, r.bottom + 20};
        out.item = r;
    }
    if (m) {
        out.status = m->TypeName();
        const std::string inst = InstanceName(*m);
        if (!inst.empty()) out.status += ": " + inst;
    }
    if (f) {
        out.status += ":" + FieldAttribute(*f, AttributeCode::NAME);
        // The first case that fits decides: an external field shows neither value nor source, and
        // one with neither gets its name alone. A full status reads like "Osc: osc1:Freq = 440".
        if (f->m_Flags & kFieldExternal)
            out.status += " (not editable)";
        else if (!f->source() && !f->value().empty())
            out.status += " = " + f->value();
        else if (f->source())
            out.status += " from " + SourceReference(*f, true, false);
    }
    return out;
}

LRect FieldEditRect(const LRect& fieldRect, const ScrollGeometry& geometry, size_t valueLength) {
    LRect r = fieldRect;
    // This minimum width is in logical units, so it grows with the zoom; the minimum height is set
    // after the mapping, in device units.
    if (r.width() < 100) r.right = r.left + 100;
    geometry.LogicalToDevice(r);
    if (r.height() < 20) r.bottom = r.top + 20;
    r.left -= 2;
    r.top -= 2;
    r.right += 2;
    r.bottom += 2;
    // Ten device units are wanted per character, with the length capped at 400 before the cast so
    // that the product stays small. A value of 30 characters wants 300: a box 104 wide grows by
    // 196, 98 on each side, and an odd unit goes to the right.
    const int want = static_cast<int>(std::min<size_t>(valueLength, 400)) * 10;
    if (r.width() < want) {
        const int grow = want - r.width();
        r.left -= grow / 2;
        r.right += grow - grow / 2;
    }
    return r;
}

}  // namespace morvelin
