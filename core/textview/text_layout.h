// The Nodrel text view without a window: one line per module, laid out
// against a font-metrics interface, with the colours of each piece, the
// hit-testing over the rectangles of the last layout, the hover texts and
// the in-place editor's rectangle.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/program/module.h"
#include "core/textview/scroll_geometry.h"
#include "core/undo/live_ref.h"

namespace morvelin {

class Module;
class ModuleField;
class ModuleSelection;
class NdrFile;

// Text measurement in logical units.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual int TextWidth(const std::string& text) const = 0;
    virtual int TextHeight(const std::string& text) const = 0;
};

inline constexpr int kLineNumberMargin = 30;
inline constexpr int kFieldGap = 10;      // between a name or field and the next field
inline constexpr int kFieldHitSlack = 8;  // extra room right of a field for hitting
inline constexpr int kInvalidateWidth = 16384;

enum class TextItemKind { LineNumber, Name, Field };

struct TextItem {
    TextItemKind kind = TextItemKind::Name;
    std::string text;
    LRect rect;                   // the hit rectangle (a field's includes the slack)
    int x = 0, y = 0;             // where the text starts (top-left)
    uint32_t colour = 0;          // text colour, 0x00BBGGRR
    bool greyBackground = false;  // a normally hidden field in a SuperModule window
    LiveRef<Module> module;
    LiveRef<ModuleField> field;
};

struct TextLine {
    LiveRef<Module> module;
    int top = 0;
    int height = 0;
    LRect nameRect;
    std::vector<TextItem> items;
};

struct TextLayoutOptions {
    bool lineNumbers = false;
    bool showOutputs = false;
    // The document's nesting level: 0 for an ordinary document, a
    // SuperModule editing window has its parent's level + 1.
    int level = 0;
    // A SuperModule editing document (one with a parent view): the head and
    // tail modules are not shown.
    bool skipHeadTail = false;
    // The view mode allows text (mode 0); otherwise nothing is laid out.
    bool textMode = true;
    // By field identity number, texts shown in place of the fields' own:
    // a SuperModule editing window's inputs fed from outside show their
    // outside source. Null: none.
    const std::unordered_map<uint32_t, std::string>* shownTexts = nullptr;
};

class TextLayout {
public:
    // DrawProgram: lays out every line, sets the global visibility level to
    // the document's level, and writes each module's name rectangle and
    // each drawn field's rectangle into the model (clamped to its 16-bit
    // rectangles; hit-testing uses the layout's own full-width copy).
    void Build(NdrFile& program, const ModuleSelection* selection, const TextMetrics& metrics,
               const TextLayoutOptions& options);

    const std::vector<TextLine>& Lines() const { return m_Lines; }
    int ExtentX() const { return m_ExtentX; }
    int ExtentY() const { return m_ExtentY; }
    int LineHeight() const { return m_LineHeight; }

    // Walks the lines in program order: a point in a module's name calls
    // SelectModule with the key flags, a point in a field's rectangle
    // SelectField; each records the hit rectangle. The last hit wins.
    // Returns whether anything was hit.
    bool HitTest(ModuleSelection& selection, LPoint p, unsigned keyFlags) const;

    // The line of a module, or nullptr.
    const TextLine* LineOf(const Module* module) const;
    // The rectangle of a field drawn in the last layout (empty when none).
    LRect FieldRect(const ModuleField* field) const;
    // The band to invalidate for a selected module: x 0..16384 across its
    // line.
    LRect InvalidateBand(const Module* module) const;

    // Keyboard navigation: the item after or before the current selection
    // (fields and names of a line in order, lines in order).
    struct Step {
        Module* module = nullptr;
        ModuleField* field = nullptr;
    };
    Step Neighbour(const ModuleSelection& selection, int dx, int dy) const;

private:
    std::vector<TextLine> m_Lines;
    int m_ExtentX = 0;
    int m_ExtentY = 0;
    int m_LineHeight = 0;
};

// Whether the text view draws the field: not an output while outputs are
// hidden, not always hidden, not above the global visibility level, not a
// hidden repeat-count field.
bool FieldIsDrawn(const ModuleField& field, bool showOutputs);

// The hover texts for a point, from a scratch hit-test without key flags.
struct HoverTexts {
    std::string bubble;  // empty: no bubble
    LPoint anchor;       // logical: centre of the field's width, 20 below it
    LRect item;          // logical: the field's rectangle (the bubble names it)
    std::string status;
};
HoverTexts HoverTextsAt(const TextLayout& layout, NdrFile* program, LPoint p);
// The same texts for what a scratch hit-test selected (the graphic view
// hit-tests its own way).
HoverTexts HoverTextsForHit(const ModuleSelection& scratch);

// Whether the bubble stays hidden: the mouse moved 15 pixels or more
// (|dx| + |dy|) since the previous tick.
inline bool BubbleMouseMoved(LPoint previous, LPoint now) {
    const int dx = previous.x - now.x, dy = previous.y - now.y;
    return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) >= 15;
}

// The in-place editor's device rectangle: the field's rectangle widened
// to at least 100 logical units, mapped to device units, grown to at least
// 20 pixels high, inflated by 2 on every side and widened symmetrically to
// at least 10 pixels per character of the value.
LRect FieldEditRect(const LRect& fieldRect, const ScrollGeometry& geometry, size_t valueLength);

}  // namespace morvelin
