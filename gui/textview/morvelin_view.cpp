/*
 * Shows a program as lines of text and turns mouse, keyboard and menu input into selections, moves
 * and commands. buildLayout keeps m_Layout in step with the program and the display options, and
 * drawing, hit-testing and scrolling read their positions from it. The layout works in logical
 * coordinates, so pointer positions are converted before they are looked up. The selection is no
 * part of the layout but is coloured in while painting. Lookups that must leave the user's
 * selection alone run on a scratch ModuleSelection.
 */
#include "gui/textview/morvelin_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "core/commands/commands.h"
#include "core/edit/edit_commands.h"
#include "core/prefs/colours.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "core/textview/text_edit.h"
#include "gui/app/main_frame.h"
#include "gui/app/morvelin_app.h"
#include "gui/app/morvelin_doc.h"
#include "gui/app/qt_ui.h"
#include "gui/app/ui_texts.h"
#include "gui/prefs/qt_prefs.h"
#include "gui/textview/bubble_window.h"

namespace morvelin {

namespace {

QColor toQColor(uint32_t c) { return ToQColor(c); }

// Lets the layout code, which knows only the TextMetrics interface, measure with Qt's fonts. The
// height comes from the font alone, so an empty text has it too.
class QtTextMetrics : public TextMetrics {
public:
    explicit QtTextMetrics(const QFont& f) : m_Fm(f) {}
    int TextWidth(const std::string& t) const override { return m_Fm.horizontalAdvance(toQ(t)); }
    int TextHeight(const std::string&) const override { return m_Fm.height(); }

private:
    QFontMetrics m_Fm;
};

unsigned keyFlagsOf(Qt::KeyboardModifiers mods) {
    unsigned k = 0;
    if (mods & Qt::ShiftModifier) k |= kKeyShift;
    if (mods & Qt::ControlModifier) k |= kKeyControl;
    return k;
}

}  // namespace

CMorvelinView::CMorvelinView(CMorvelinDoc* doc, QWidget* parent) : ProgramView(doc, parent) {
    setObjectName(QStringLiteral("MorvelinView"));
    setWhatsThis(
        Tr("The program as Nodrel text: one line per module with its field values. "
           "Click a module name or a field to select it, Shift+click to select a range, "
           "Ctrl+click to add or remove a module. Double-click a value, or press Enter, "
           "to edit it. Drag modules onto another module to move them after it."));
}

CMorvelinView::~CMorvelinView() = default;

void CMorvelinView::lookChanged() {
    // The kept layout holds the colours of the look it was made in.
    m_LayoutValid = false;
}

bool CMorvelinView::OnCommand(int id) {
    if (id != cmd::kViewAsGraphic) return ProgramView::OnCommand(id);
    // [Mode] TextOnly keeps programs in this view.
    CMorvelinApp* app = CMorvelinApp::Instance();
    NdrFile* p = GetDocument()->Program();
    if (!app || app->TextOnly() || !p) return false;
    // Stored even when the program is in graphic mode already, since this view can be showing such
    // a program as text.
    WriteIntSetting(kViewsSection, kViewModeKey, int(ViewMode::kGraphic));
    CancelFieldEdit();
    // A program that is in graphic mode already keeps the places of its I/O boxes.
    if (p->GetViewMode() != ViewMode::kGraphic) {
        p->SetViewMode(ViewMode::kGraphic);
        // The I/O boxes of the head are placed afresh.
        if (p->m_Head)
            for (ModuleField* f : p->m_Head->fields()) f->m_ConnRect = Rect16{};
    }
    // The graphic view takes this view's place.
    app->MatchViewsToMode(GetDocument());
    // Nothing of this view is used after the call above, as another view has taken its place.
    return true;
}

bool CMorvelinView::OnUpdateCommand(int id, CommandState& st) {
    CMorvelinApp* app = CMorvelinApp::Instance();
    if (id != cmd::kViewAsGraphic || !app || app->TextOnly())
        return ProgramView::OnUpdateCommand(id, st);
    const NdrFile* p = GetDocument()->Program();
    st.enabled = true;
    st.checkable = true;
    // The mark follows the program's stored mode, which can be graphic while this view shows text.
    st.checked = p && p->GetViewMode() == ViewMode::kGraphic;
    return true;
}

Module* CMorvelinView::moduleInView() {
    buildLayout();
    const int height = viewport()->height();
    // A line that is partly visible counts: in a window 400 high, one reaching from -5 to 10 is
    // shown, one starting at 400 is not.
    const auto shown = [this, height](const TextLine& l) {
        const QRect d = LogicalToDevice(LRect{0, l.top, 1, l.top + l.height});
        return d.bottom() >= 0 && d.top() < height;
    };
    // The module worked on when its line can be seen, else the first line
    // in the window.
    if (const TextLine* l = m_Layout.LineOf(FocusModule()); l && shown(*l)) return FocusModule();
    for (const TextLine& l : m_Layout.Lines())
        if (shown(l)) return l.module.get();
    return nullptr;
}

void CMorvelinView::bringIntoView(Module* module) {
    RefreshLayout();
    const TextLine* line = m_Layout.LineOf(module);
    // A module without a line in the layout leaves the scroll position alone.
    if (!line) return;
    // A line in full view stays where it is; another comes to the top.
    const LRect r{line->nameRect.left, line->top, line->nameRect.right, line->top + line->height};
    if (!viewport()->rect().contains(LogicalToDevice(r))) ScrollTo(Geometry().ScrollX(), line->top);
}

// BeginFieldEdit places its editor by this rectangle and gives up when it is empty, so the layout
// has to be current first.
LRect CMorvelinView::FieldEditArea(ModuleField* field) {
    buildLayout();
    return m_Layout.FieldRect(field);
}

// An option added here that changes the lines also has to go into the LayoutKey in buildLayout, or
// the kept layout would go on being used.
TextLayoutOptions CMorvelinView::layoutOptions() const {
    TextLayoutOptions o;
    o.lineNumbers = ShowLineNumbers();
    o.showOutputs = Selection().m_ShowOutputs;
    o.level = GetDocument()->NestingLevel();
    // A document with a parent view is a SuperModule window.
    o.skipHeadTail = GetDocument()->ParentView() != nullptr;
    o.textMode = ShowsText();
    // This points into the document's own texts and stays unset when there are none.
    if (!GetDocument()->OutsideTexts().empty()) o.shownTexts = &GetDocument()->OutsideTexts();
    return o;
}

bool CMorvelinView::ShowsText() const {
    // Mode 0 is text; this view shows a program stored in graphic mode (2)
    // as text too, keeping its stored mode.
    const NdrFile* p = GetDocument()->Program();
    return p && p->ShownAsText();
}

// Brings the selection and the layout up to date; cheap enough to call before every use, because
// an unchanged key ends it early. The selection is bound to the program and pruned on each call,
// even when the layout is kept. Without a program the old layout stays as it is, so callers check
// the program themselves where it matters.
void CMorvelinView::buildLayout() {
    NdrFile* program = GetDocument()->Program();
    Selection().SetProgram(program);
    Selection().Prune();
    if (!program) return;
    const TextLayoutOptions o = layoutOptions();
    const QFont font = GetFont();
    LayoutKey key{ModelGeneration(), program->Generation(),
                  o.lineNumbers,     o.showOutputs,
                  o.skipHeadTail,    o.textMode,
                  o.level,           font.key()};
    // The key holds no colours, so a change of look has to clear m_LayoutValid to force a new
    // build. Switching line numbers on changes the key and rebuilds by itself.
    if (m_LayoutValid && key == m_LayoutKey) return;
    // Built without the selection: the selection's colours are applied
    // while drawing, so selecting needs no new layout.
    m_Layout.Build(*program, nullptr, QtTextMetrics(font), o);
    Geometry().SetExtent(m_Layout.ExtentX(), m_Layout.ExtentY());
    m_LayoutKey = key;
    m_LayoutValid = true;
}

void CMorvelinView::RefreshLayout() {
    // Building comes first, as it sets the extent in Geometry() before the base class does its
    // part.
    buildLayout();
    ProgramView::RefreshLayout();
}

QSize CMorvelinView::ContentSizeHint() {
    buildLayout();
    return ProgramView::ContentSizeHint();
}

void CMorvelinView::DrawProgram(QPainter& p) {
    buildLayout();
    const QFontMetrics fm(PaintFont());
    const int ascent = fm.ascent();
    const QColor selBack = toQColor(ViewInkColour(ViewInk::SelectionBand));
    const QColor selText = toQColor(DrawColour(kSelectionColour));
    // Only the lines that meet the area being painted.
    QRect area = PaintRect();
    if (area.isEmpty()) area = viewport()->rect();
    // The area is in device pixels and the lines are logical; inverting the painter's transform
    // makes the comparison hold at any zoom or scroll position.
    const QRectF logical = p.transform().inverted().mapRect(QRectF(area));
    const std::vector<TextLine>& lines = m_Layout.Lines();
    auto first = std::lower_bound(lines.begin(), lines.end(), logical.top(),
                                  [](const TextLine& l, double y) { return l.top + l.height < y; });
    for (auto it = first; it != lines.end() && it->top <= logical.bottom(); ++it) {
        const TextLine& line = *it;
        for (const TextItem& item : line.items) {
            const QString text = toQ(item.text);
            if (item.greyBackground)
                p.fillRect(QRect(item.x, item.y, fm.horizontalAdvance(text), line.height),
                           toQColor(ViewInkColour(ViewInk::HiddenFieldBack)));
            // A selected field is highlighted alone. Selecting it selects its module too, so names
            // are highlighted only while no field is selected.
            const bool selected =
                item.kind == TextItemKind::Field
                    ? item.field.get() && item.field.get() == Selection().SelectedField()
                    : item.kind == TextItemKind::Name && !Selection().SelectedField() &&
                          Selection().Contains(item.module.get());
            if (selected) {
                // A soft band behind the selected text makes it easy to spot.
                p.fillRect(QRect(item.x - 2, item.y, fm.horizontalAdvance(text) + 4, line.height),
                           selBack);
            }
            p.setPen(selected ? selText : toQColor(item.colour));
            // drawText takes the baseline, not the top: an item at y 40 with an ascent of 11 is
            // drawn at 51.
            p.drawText(QPoint(item.x, item.y + ascent), text);
        }
    }
}

// Covers only the modules selected at the time of the call, so it has to run before a change as
// well, to repaint the lines that lose their highlight.
void CMorvelinView::InvalidateSelection(bool) {
    for (Module* m : Selection().Modules()) InvalidateLogical(m_Layout.InvalidateBand(m));
}

void CMorvelinView::ModelChanged() {
    m_LayoutValid = false;
    ProgramView::ModelChanged();
}

void CMorvelinView::leftPress(const QPoint& pos, unsigned keyFlags) {
    InvalidateSelection();
    Selection().SetProgram(GetDocument()->Program());
    // Hit-testing starts the change count afresh: still 0, nothing was hit.
    m_Layout.HitTest(Selection(), DeviceToLogical(pos), keyFlags);
    if (Selection().ChangeCount() == 0) Selection().Clear();
    // The click is looked up before the open edit is committed, because a commit can change the
    // program and so the positions the user aimed at.
    CommitFieldEdit();
    // Read again after the commit rather than carried over from the hit test.
    if (ModuleField* f = Selection().SelectedField(); f && (f->m_Flags & kFieldExternal))
        showExternalBox();
    InvalidateSelection();
    viewport()->update();
    selectionTouched();
}

void CMorvelinView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        // The press is remembered first: leftPress gets its position from m_PressPos and then
        // changes the selection.
        rememberPress(event);
        leftPress(m_PressPos, keyFlagsOf(event->modifiers()));
        event->accept();
        return;
    }
    NScrollView::mousePressEvent(event);
}

void CMorvelinView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    m_MousePos = DeviceToLogical(pos);
    // A drag starts only after the pointer has gone the system's drag distance, counted as across
    // plus down: with a distance of 10, moving 6 right and 4 down is enough. Smaller movements
    // remain a click.
    if (ShowsText() && m_ButtonDown && (event->buttons() & Qt::LeftButton) && !m_Dragging &&
        (pos - m_PressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // The mouse is held by this widget while the button is down.
        viewport()->setCursor(Qt::CrossCursor);
        m_Dragging = true;
    }
    NScrollView::mouseMoveEvent(event);
}

void CMorvelinView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        NScrollView::mouseReleaseEvent(event);
        return;
    }
    m_ButtonDown = false;
    // Only whole modules are moved. A drag that began on a field value selected that field, and
    // letting go then changes nothing.
    if (m_Dragging && Selection().Count() > 0 && !Selection().SelectedField()) {
        // The drop target is looked up in a scratch selection, since the real one holds the
        // modules being dragged.
        ModuleSelection scratch;
        NdrFile* program = GetDocument()->Program();
        scratch.SetProgram(program);
        m_Layout.HitTest(scratch, DeviceToLogical(event->position().toPoint()), 0);
        // A field selects its module too: a drop on it moves the dragged
        // modules after that module, as a drop on the module's name does.
        Module* target = scratch.First();
        if (target && program) {
            const MoveResult r =
                MoveModulesOnto(*program, Selection(), target, GetDocument()->UndoHistory());
            if (r == MoveResult::Moved) repaintDocument();
        }
    }
    // Reached whether or not something moved, so a drop on empty space also ends the drag and
    // gives the cursor back.
    viewport()->unsetCursor();
    m_Dragging = false;
    selectionTouched();
    event->accept();
}

void CMorvelinView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The first press has already selected what the double-click acts on;
    // hit-testing again would toggle a Ctrl+click back. Where the second
    // press was delivered too (same time as this event), its change is
    // taken back. A double-click that no press came before (synthesized)
    // is hit-tested as a press.
    const QPoint pos = event->position().toPoint();
    // Timestamps are unsigned, so the order is tested before subtracting; an earlier event would
    // otherwise give a huge difference. With an interval of 400 ms, a press at 1000 and a
    // double-click at 1180 in the same place belong together, while one at 1500 is taken as a new
    // press.
    const bool afterPress =
        m_HavePressTime && event->timestamp() >= m_PressTime &&
        event->timestamp() - m_PressTime <= quint64(QApplication::doubleClickInterval()) &&
        (pos - m_PressPos).manhattanLength() < QApplication::startDragDistance() + 2;
    if (!afterPress) {
        leftPress(pos, keyFlagsOf(event->modifiers()));
    } else if (event->timestamp() == m_PressTime) {
        InvalidateSelection();
        Selection().SetProgram(GetDocument()->Program());
        Selection().Clear();
        // The field goes first: selecting it brings its module along, so the module list is needed
        // only when no field was selected.
        if (ModuleField* f = m_FieldBeforePress.get()) {
            Selection().SelectField(f);
        } else {
            // The Ctrl flag adds each module to those already put back; without it each would
            // replace the one before. Modules deleted meanwhile give null and are skipped.
            for (const LiveRef<Module>& m : m_ModulesBeforePress)
                if (Module* mod = m.get()) Selection().SelectModule(mod, kKeyControl);
        }
        Selection().Prune();
        InvalidateSelection();
        viewport()->update();
        selectionTouched();
    }
    // One press serves one double-click; a later one must not be matched with it.
    m_HavePressTime = false;
    DoubleClickSelection();
    event->accept();
}

void CMorvelinView::moveSelection(int dx, int dy) {
    buildLayout();
    const TextLayout::Step s = m_Layout.Neighbour(Selection(), dx, dy);
    // With no neighbour in that direction the selection stays as it is.
    if (!s.module) return;
    InvalidateSelection();
    if (s.field)
        Selection().SelectField(s.field);
    else
        Selection().SelectModule(s.module, 0);
    const TextLine* line = m_Layout.LineOf(Selection().First());
    if (line) {
        LRect r = s.field ? m_Layout.FieldRect(s.field) : line->nameRect;
        // The rectangle keeps the width of the field or name but takes the height of the line, so
        // the whole line is scrolled into view.
        r.top = line->top;
        r.bottom = line->top + line->height;
        EnsureVisible(r);
    }
    viewport()->update();
    selectionTouched();
}

Module* CMorvelinView::ModuleAtViewport(const QPoint& at) {
    NdrFile* p = GetDocument()->Program();
    // A point outside the viewport is refused before the lookup, because the layout goes on beyond
    // what the window shows.
    if (!p || !viewport()->rect().contains(at)) return nullptr;
    buildLayout();
    ModuleSelection scratch;
    scratch.SetProgram(p);
    const LPoint l = DeviceToLogical(at);
    if (!m_Layout.HitTest(scratch, l, 0)) return nullptr;
    return ModuleOfHit(scratch);
}

void CMorvelinView::BubbleTick() {
    CMorvelinApp* app = CMorvelinApp::Instance();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    if (!frame || frame->ActiveView() != this || !m_Bubble->MayShow()) {
        m_Bubble->hide();
        return;
    }
    const QPoint now = viewport()->mapFromGlobal(QCursor::pos());
    // The bubble needs two ticks: the first finds the pointer moved, hides the bubble and notes
    // the place; the next finds it at rest and looks up the texts.
    if (BubbleMouseMoved(LPoint{m_PrevMouse.x(), m_PrevMouse.y()}, LPoint{now.x(), now.y()})) {
        m_Bubble->hide();
    } else {
        const HoverTexts t = HoverTextsAt(m_Layout, GetDocument()->Program(), DeviceToLogical(now));
        // The tick comes again while the pointer rests, so the status bar is set only when the
        // text differs from the last one sent.
        if (t.status != m_LastStatus) {
            m_LastStatus = t.status;
            ui().setStatusText(t.status);
        }
        const LPoint a = Geometry().LogicalToDevice(t.anchor);
        // Where there is nothing to say the bubble text is empty, and ShowAt hides the bubble.
        m_Bubble->ShowAt(QPoint(a.x, a.y), toQ(t.bubble), LogicalToDevice(t.item));
    }
    m_PrevMouse = now;
}

void CMorvelinView::contextMenuEvent(QContextMenuEvent* event) {
    ModuleSelection scratch;
    scratch.SetProgram(GetDocument()->Program());
    const QPoint pos = viewport()->mapFrom(this, event->pos());
    // With several modules selected, a right-click leaves them selected so that the menu acts on
    // all of them. With one or none, the item under the pointer is selected first; a click beside
    // the text changes nothing.
    if (m_Layout.HitTest(scratch, DeviceToLogical(pos), 0) && Selection().Count() <= 1) {
        InvalidateSelection();
        if (ModuleField* f = scratch.SelectedField())
            Selection().SelectField(f);
        else
            Selection().SelectModule(scratch.First(), 0);
        viewport()->update();
        selectionTouched();
    }
    // Built after the selection has been settled, so the menu fits what is selected now.
    const std::unique_ptr<QMenu> menu = BuildContextMenu(this);
    if (!menu->isEmpty()) {
        QPoint at = event->globalPos();
        // In the right half of the view the menu opens to the left: in a width of 800, a click at
        // 500 with a menu 150 wide puts its left edge 150 further left.
        if (pos.x() >= viewport()->width() / 2) at.rx() -= menu->sizeHint().width();
        menu->exec(at);
    }
}

void CMorvelinView::scrollToModuleLine(int line) {
    // `line` counts the program's modules; the view shows one line each
    // (a SuperModule window leaves out the head and the tail). A graphic
    // shows its found module itself.
    if (!ShowsText()) return;
    buildLayout();
    NdrFile* p = GetDocument()->Program();
    Module* m = p && line >= 0 && size_t(line) < p->Count() ? p->At(size_t(line)) : nullptr;
    if (const TextLine* l = m ? m_Layout.LineOf(m) : nullptr)
        ScrollTo(Geometry().ScrollX(), l->top);
    else if (line == 0)
        ScrollTo(Geometry().ScrollX(), 0);
}

}  // namespace morvelin
