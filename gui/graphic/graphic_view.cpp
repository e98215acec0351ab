/*
 * Turns mouse, key, wheel and menu events on a program's graphic into selection changes, moves,
 * connections and zooming, and paints the result. A cached layout stands between the model and
 * everything else: ensureLayout rebuilds it when stale, and hit tests, painting and scroll limits
 * read it, so it has to be current before they run. A press is hit-tested into a scratch selection
 * and then merged into the real one; a drag lives in m_Drag from the first move to the release, a
 * run of Shift+arrows in m_Nudge. Finished edits call RecomputeLayout and then repaint the
 * document.
 */
#include "gui/graphic/graphic_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRubberBand>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>

#include "core/commands/commands.h"
#include "core/commands/context_menu.h"
#include "core/graphic/graphic_drag.h"
#include "core/graphic/graphic_edit.h"
#include "core/graphic/graphic_navigation.h"
#include "core/graphic/placement.h"
#include "core/layout/module_layout.h"
#include "core/prefs/colours.h"
#include "core/prefs/remembered.h"
#include "core/program/caption_box.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "core/textview/text_layout.h"
#include "core/undo/undo.h"
#include "gui/app/main_frame.h"
#include "gui/app/morvelin_app.h"
#include "gui/app/morvelin_doc.h"
#include "gui/app/qt_ui.h"
#include "gui/app/ui_texts.h"
#include "gui/dialogs/go_to_module_dialog.h"
#include "gui/graphic/graphic_painter.h"
#include "gui/graphic/overview_window.h"
#include "gui/graphic/picture_export.h"
#include "gui/prefs/qt_prefs.h"
#include "gui/textview/bubble_window.h"

namespace morvelin {

namespace {

// Carries over Shift and Ctrl alone, so a press with just Alt held gives 0 and counts as a plain
// click, while Shift+Ctrl sets both flags.
unsigned keyFlagsOf(Qt::KeyboardModifiers mods) {
    unsigned k = 0;
    if (mods & Qt::ShiftModifier) k |= kKeyShift;
    if (mods & Qt::ControlModifier) k |= kKeyControl;
    return k;
}

}  // namespace

GrafView::GrafView(CMorvelinDoc* doc, QWidget* parent) : ProgramView(doc, parent) {
    setObjectName(QStringLiteral("GrafView"));
    setWhatsThis(
        Tr("The program as boxes joined by wires. Click a module to select it, Shift+click "
           "or Ctrl+click to add or remove one, drag on empty space to select an area. Drag "
           "modules to move them; drag from a connector onto one of the other direction to "
           "connect them (Ctrl on a numbered input adds a repetition). Delete at a connector "
           "breaks its connections. Ctrl+wheel zooms. The arrow keys go to the nearest "
           "module that way, Tab and Shift+Tab through the modules in program order, "
           "Shift+arrows move the selected modules, Enter opens the specifier display, "
           "Escape clears the selection."));
    m_GraphicsFont.Load(kGraphicsFontSection);
    // The zoom is the program's own (kept with it for the next time).
    if (NdrFile* p = doc->Program()) Geometry().SetRatioPointer(&p->m_ZoomRatio);
    // Asked here, before this view lays anything out. DrawProgram uses the answer once, at the
    // first paint that still has a fit pending, and then clears it.
    if (NdrFile* p = doc->Program()) m_PlaceOnFirstFit = HasNoPlaces(*p);
    m_RubberBand = new QRubberBand(QRubberBand::Rectangle, viewport());
    m_RubberBand->setObjectName(QStringLiteral("RubberBand"));
    m_RubberBand->hide();
    m_FlashTimer = new QTimer(this);
    m_FlashTimer->setSingleShot(true);
    // Ends the mark that ShowFound sets. The view is the connection's context object, so Qt drops
    // the connection together with the view.
    connect(m_FlashTimer, &QTimer::timeout, this, [this] {
        m_Flash = LiveRef<Module>();
        viewport()->update();
    });
}

GrafView::~GrafView() {
    // Counterpart of the Load in the constructor; a retired view leaves the stored font settings
    // as they are.
    if (!Retired()) m_GraphicsFont.Save();
}

QFont GrafView::GetFont() const { return ToQFont(m_GraphicsFont); }

// Gathers what Build and the drag steps need to know about this view. Without a program the show
// flags fall back to kShowAll. The redo flag is a one-time request: SwitchToGraphic sets it and
// the next build in ensureLayout clears it.
GraphicOptions GrafView::options() const {
    GraphicOptions o;
    const NdrFile* p = GetDocument()->Program();
    o.showFlags = p ? p->m_ShowFlags : kShowAll;
    o.level = uint8_t(GetDocument()->NestingLevel());
    o.topLevel = GetDocument()->ParentView() == nullptr;
    o.redoLayout = m_RedoLayout;
    return o;
}

// Marks the layout stale and nothing more. m_Graphic keeps its old contents until ensureLayout
// runs, so several drops in a row cost a single build.
void GrafView::dropLayout() { m_LayoutValid = false; }

void GrafView::ensureLayout() {
    NdrFile* p = GetDocument()->Program();
    if (!p) return;
    // A change anywhere in the model (values, field lists, the module
    // list, the show flags) makes the picture stale.
    if (m_LayoutValid && m_BuiltGeneration == ModelGeneration() &&
        m_BuiltListGeneration == p->Generation() && m_BuiltFlags == p->m_ShowFlags)
        return;
    m_Graphic.Build(*p, options());
    // paintFromPicture compares this count with the one stored beside its image, so each rebuild
    // makes the cached picture outdated.
    ++m_LayoutBuilds;
    m_RedoLayout = false;
    m_LayoutValid = true;
    // The stamps are read after Build, not before it, so a generation step caused by the build
    // itself does not make the new layout look stale at the next call.
    m_BuiltGeneration = ModelGeneration();
    m_BuiltListGeneration = p->Generation();
    m_BuiltFlags = p->m_ShowFlags;
    Geometry().SetExtent(m_Graphic.ExtentX(), m_Graphic.ExtentY());
}

const GraphicLayout& GrafView::Graphic() {
    ensureLayout();
    return m_Graphic;
}

void GrafView::ModelChanged() {
    // Dropped before the base class reacts, so that whatever it asks of the layout in answer gets
    // a fresh build.
    dropLayout();
    ProgramView::ModelChanged();
}

// Refreshes the placed modules' own rows and marks the picture stale; it does not rebuild it.
// Callers that need the new extent at once, such as revealPlaced, call ensureLayout themselves
// afterwards.
void GrafView::RecomputeLayout() {
    NdrFile* p = GetDocument()->Program();
    if (!p) return;
    SetGlobalVisibilityLevel(uint8_t(GetDocument()->NestingLevel()));
    // Unplaced modules are laid out by the next paint, which also places
    // them; laying them out here would pile them up where their empty box
    // stands. The placed ones are laid out here, so the next build of the
    // picture need not lay them out again.
    for (Module* m : p->modules())
        if (m->m_Box.width() == kS) LayoutModule(p->m_ShowFlags, *m);
    dropLayout();
    viewport()->update();
}

void GrafView::DrawProgram(QPainter& painter) {
    NdrFile* p = GetDocument()->Program();
    if (!p) return;
    Geometry().SetLineSizes(kS, kS);
    // A ratio of -1 marks a program that has not been fitted to a window yet. moduleInView and
    // bringIntoView make the same distinction by testing for a ratio of zero or less.
    const bool pendingFit = p->m_ZoomRatio == -1.0f;
    if (pendingFit && m_PlaceOnFirstFit) {
        // A program read without places: laid out by re-Position for this
        // window's shape (and not as one row in program order), as part of
        // opening it, so nothing to undo.
        m_PlaceOnFirstFit = false;
        SuppressUndo quiet;
        Reposition(*p, windowAspect());
        dropLayout();
    }
    ensureLayout();
    if (pendingFit) {
        // A freshly read plain file: lay out, then fit, then paint. The
        // fit's shift is no change of the user's to undo.
        SuppressUndo quiet;
        // Nothing is drawn in this pass. The fit changes zoom and scroll position, for which the
        // painter was not set up, and asks for another paint, which does the drawing.
        ZoomToFit(false);
        return;
    }
    // The area asked for, in logical units.
    const QRect r = PaintRect().isNull() ? viewport()->rect() : PaintRect();
    const LPoint a = DeviceToLogical(r.topLeft());
    // QRect's bottomRight is the last pixel inside, so one is added to reach the far edge: a
    // rectangle 100 pixels wide from 0 ends at 99 and is converted at 100. The two units added
    // around the area below make up for rounding in the conversion.
    const LPoint b = DeviceToLogical(r.bottomRight() + QPoint(1, 1));
    const LRect area{a.x - 2, a.y - 2, b.x + 2, b.y + 2};
    painter.setRenderHint(QPainter::Antialiasing);
    const GraphicPaintState st = paintState();
    // True means that background, boxes and wires are already on screen from the cached image.
    // That image holds no selection, so only the selection has to be painted over it; otherwise
    // everything is painted from the layout.
    m_LastPaintCopied = paintFromPicture(painter, st, r);
    if (m_LastPaintCopied)
        PaintGraphicSelection(painter, m_Graphic, st, area);
    else
        PaintGraphic(painter, m_Graphic, *p, st, area);
    drawMarks(painter);
    // While a connection is dragged a thin line follows the pointer.
    if (m_Dragging && Selection().SelectedField()) {
        const Rect16& c = Selection().SelectedField()->m_ConnRect;
        QPen pen(ToQColor(ViewInkColour(ViewInk::DragLine)));
        // A cosmetic pen keeps its width in pixels at every zoom, so the line does not vanish when
        // the program is shown small.
        pen.setCosmetic(true);
        pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.drawLine(QPointF((c.left + c.right) / 2.0, (c.top + c.bottom) / 2.0),
                         QPointF(m_Pointer.x, m_Pointer.y));
    }
}

GraphicPaintState GrafView::paintState() {
    GraphicPaintState st;
    st.selection = &Selection();
    st.target = m_Drag.Target();
    // Wires are left out while something is dragged; the mouse handlers repaint the whole viewport
    // when a drag starts and ends so that they go and come back together.
    st.drawWires = !m_Dragging;
    st.level = uint8_t(GetDocument()->NestingLevel());
    st.font = PaintFont();
    st.dark = DarkLook();
    return st;
}

void GrafView::SetPictureCaching(bool on) {
    m_PictureCaching = on;
    // Replacing the whole struct drops the stamps along with the image, so nothing remembered from
    // before the switch can match later.
    m_Picture = Picture{};
    viewport()->update();
}

// Tries to serve a paint from an image of the whole program. False means nothing was drawn and the
// caller has to paint directly; true means the requested area is done. The image is reused only
// while layout build, zoom, dark look, nesting level, font and colours all equal those it was made
// with.
bool GrafView::paintFromPicture(QPainter& painter, const GraphicPaintState& st,
                                const QRect& device) {
    const float ratio = Geometry().Ratio();
    // Only where the paint draws little per box (no connectors, no
    // texts), not while boxes move (dragged or by Shift+arrows), and for a
    // picture of a few screens.
    const GraphicDetail detail = DetailAt(ratio, st);
    if (!m_PictureCaching || m_Dragging || m_Nudge.Active() || detail.connectors || detail.texts) {
        m_Picture.image = QImage();
        m_Picture.valid = false;
        return false;
    }
    // Slots from 0 hold the draw colours and slot 7 the background. kDrawColourCount must
    // therefore not exceed 7: an eighth colour would be overwritten by the background, and a ninth
    // would be written past the end of the array.
    std::array<uint32_t, 8> colours{};
    for (int i = 0; i < kDrawColourCount; ++i) colours[size_t(i)] = DrawColour(i);
    colours[7] = GetBackgroundColour().rgba();
    Picture& pic = m_Picture;
    if (!pic.valid || pic.builds != m_LayoutBuilds || pic.ratio != ratio || pic.dark != st.dark ||
        pic.level != st.level || !(pic.font == st.font) || pic.colours != colours) {
        pic.valid = false;
        // The first paint after an edit or at a new zoom draws directly:
        // a zoom step or an edit followed by another would otherwise draw
        // the whole program twice. The next paint makes the picture.
        if (pic.seenBuilds != m_LayoutBuilds || pic.seenRatio != ratio) {
            // Example: the zoom changes to 0.2. The first paint finds another seenRatio, notes 0.2
            // and returns false. The second paint finds both stamps equal and goes on to make the
            // image. The third finds it valid and only copies from it.
            pic.seenBuilds = m_LayoutBuilds;
            pic.seenRatio = ratio;
            pic.image = QImage();
            return false;
        }
        // The logical rectangle drawn: every box, I/O box and wire.
        LRect all{0, 0, m_Graphic.ExtentX(), m_Graphic.ExtentY()};
        // The rectangle starts at 0, 0 and the layout's extent, and grows with each box, so a box
        // at a negative position or beyond the extent is still inside the image.
        for (Module* m : m_Graphic.Modules()) {
            all.left = std::min(all.left, int(m->m_Box.left));
            all.top = std::min(all.top, int(m->m_Box.top));
            all.right = std::max(all.right, int(m->m_Box.right));
            all.bottom = std::max(all.bottom, int(m->m_Box.bottom));
        }
        all = LRect{all.left - kS / 4, all.top - kS / 4, all.right + kS / 4, all.bottom + kS / 4};
        // Floor at the near edge and ceil at the far one round outwards, so no part is cut off.
        // With ratio 0.5, left -11 and right 101, the origin is floor(-5.5) = -6, the far edge
        // ceil(50.5) = 51, and the width 51 + 6 + 1 = 58.
        const QPoint origin(int(std::floor(ratio * all.left)), int(std::floor(ratio * all.top)));
        const QSize size(int(std::ceil(ratio * all.right)) - origin.x() + 1,
                         int(std::ceil(ratio * all.bottom)) - origin.y() + 1);
        const QSize window = viewport()->size();
        // The image may cover at most six windows. For a window of 1000 by 800 the limit is
        // 4,800,000, so a picture of 2500 by 2000 is refused and painted directly. Sizes are
        // counted before the screen's pixel ratio is applied, so at a ratio of 2 the image holds
        // four times as many pixels. The product is 64-bit because a large program at a high zoom
        // could overflow an int.
        constexpr qint64 kScreens = 6;
        if (size.isEmpty() || qint64(size.width()) * size.height() >
                                  kScreens * std::max(1, window.width() * window.height()))
            return false;
        const qreal dpr = viewport()->devicePixelRatioF();
        pic.image = QImage(size * dpr, QImage::Format_ARGB32_Premultiplied);
        // Has to be set before a QPainter opens on the image, so that the painter works in the
        // same device-independent units as origin and size.
        pic.image.setDevicePixelRatio(dpr);
        pic.image.fill(GetBackgroundColour());
        {
            // The inner block ends this painter before the image is stamped as valid and drawn
            // from.
            QPainter ip(&pic.image);
            ip.setRenderHint(QPainter::Antialiasing);
            ip.setRenderHint(QPainter::TextAntialiasing);
            // Qt applies the later call to a point first, so a logical position is scaled and then
            // shifted. With ratio 0.5 and origin -6, logical -10 becomes -5 and lands at pixel 1.
            ip.translate(-origin.x(), -origin.y());
            ip.scale(ratio, ratio);
            // Selection and drag target are left out of the image, so clicking about does not
            // outdate it; DrawProgram paints the selection on top.
            GraphicPaintState plain = st;
            plain.selection = nullptr;
            plain.target = nullptr;
            PaintGraphic(ip, m_Graphic, *GetDocument()->Program(), plain, all);
        }
        pic.origin = origin;
        pic.builds = m_LayoutBuilds;
        pic.ratio = ratio;
        pic.dark = st.dark;
        pic.level = st.level;
        pic.font = st.font;
        pic.colours = colours;
        pic.valid = true;
    }
    // Image pixel (0, 0) shows logical ratio × origin; the window shows
    // logical ratio × scroll at its top left (the same truncation as the
    // painter's transform).
    const QPoint at = pic.origin - QPoint(int(std::trunc(ratio * Geometry().ScrollX())),
                                          int(std::trunc(ratio * Geometry().ScrollY())));
    // Example: with origin -6, ratio 0.5 and scroll 201 the image's corner lies at -6 -
    // trunc(100.5) = -106 in the window. Only the part shared by the image and the area asked for
    // is copied; when they share nothing, the paint still counts as done.
    const QRect target = device & QRect(at, pic.image.deviceIndependentSize().toSize());
    painter.save();
    // The target is in window coordinates, while the painter arrives with the logical transform.
    // The restore below brings that back for the selection and the marks drawn afterwards.
    painter.resetTransform();
    if (!target.isEmpty()) {
        const qreal dpr = pic.image.devicePixelRatio();
        // The source rectangle counts in the image's real pixels, hence the factor: at a pixel
        // ratio of 2, a target 30 units into the image is read from pixel 60.
        const QRectF source(QPointF(target.topLeft() - at) * dpr, QSizeF(target.size()) * dpr);
        painter.drawImage(QRectF(target), pic.image, source);
    }
    painter.restore();
    return true;
}

bool GrafView::ScrollsByMoving() const { return true; }

bool GrafView::ShowsText() const { return false; }

LRect GrafView::FieldEditArea(ModuleField* field) {
    ensureLayout();
    const Rect16& r = field->m_ConnRect;
    // A field without a drawn area yields an empty rectangle, as there is no place in the picture
    // to edit it.
    if (r.width() <= 0 || r.height() <= 0) return LRect{};
    return LRect{r.left, r.top, r.right, r.bottom};
}

// Repaints the connector with a margin of four units, and also the instance name of its module. It
// uses the rectangle as laid out now, so a field that moves needs one call before the move and one
// after. Null is accepted.
void GrafView::invalidateField(const ModuleField* f) {
    if (!f) return;
    const Rect16& r = f->m_ConnRect;
    InvalidateLogical(LRect{r.left - 4, r.top - 4, r.right + 4, r.bottom + 4});
    if (Module* m = f->owner())
        if (ModuleField* name = InstanceNameField(*m)) {
            const Rect16& n = name->m_ConnRect;
            InvalidateLogical(LRect{n.left, n.top, n.right, n.bottom});
        }
}

void GrafView::RevealModule(Module* module) {
    ProgramView::RevealModule(module);
    // The base class makes the selection. If it left none, there is nothing to scroll to;
    // otherwise the first selected box is shown with one module width of space around it.
    if (Selection().Modules().empty()) return;
    const Rect16& b = Selection().Modules().front()->m_Box;
    EnsureVisible(LRect{b.left - kS, b.top - kS, b.right + kS, b.bottom + kS});
}

Module* GrafView::ModuleAtViewport(const QPoint& at) {
    NdrFile* p = GetDocument()->Program();
    if (!p || !viewport()->rect().contains(at)) return nullptr;
    ensureLayout();
    // Hit tests write their result into a selection object, so a scratch one is used here and the
    // user's own selection stays untouched.
    ModuleSelection scratch;
    scratch.SetProgram(p);
    if (!HitTestGraphic(m_Graphic, *p, scratch, DeviceToLogical(at), 0)) return nullptr;
    return ModuleOfHit(scratch);
}

// Requests a repaint of everything the current selection marks. Call it before changing the
// selection, so the old marks are erased, and again afterwards, so the new ones appear.
void GrafView::InvalidateSelection(bool) {
    invalidateField(Selection().SelectedField());
    // The focus mark stands a little outside the box.
    if (const Module* m = FocusModule()) {
        const Rect16& b = m->m_Box;
        InvalidateLogical(
            LRect{b.left - kS / 4, b.top - kS / 4, b.right + kS / 4, b.bottom + kS / 4});
    }
    // Past a few dozen boxes one rectangle around them all costs less
    // than a region of many (and a paint of it no more than a screenful).
    const std::vector<Module*> mods = Selection().Modules();
    constexpr size_t kSeparateBoxes = 32;
    QRect all;
    for (Module* m : mods) {
        const Rect16& b = m->m_Box;
        LRect r{b.left - kS / 8, b.top - 2, b.right + kS / 8, b.bottom + 2};
        QRect d = LogicalToDevice(r).adjusted(-4, -4, 4, 4);
        if (mods.size() <= kSeparateBoxes)
            viewport()->update(d);
        else
            all |= d;
    }
    // With 32 boxes selected each gets its own update; with 33 they share one rectangle, cut to
    // the viewport, since parts outside it need no paint.
    if (!all.isEmpty()) viewport()->update(all & viewport()->rect());
}

void GrafView::BubbleTick() {
    // The connector under a resting pointer: its name in the bubble, the
    // module, field and source in the status bar.
    CMorvelinApp* app = CMorvelinApp::Instance();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    NdrFile* p = GetDocument()->Program();
    if (!frame || frame->ActiveView() != this || !p || !Bubble()->MayShow()) {
        Bubble()->hide();
        return;
    }
    const QPoint now = viewport()->mapFromGlobal(QCursor::pos());
    // The bubble appears only when the pointer is where the previous call found it. The first call
    // after a move hides the bubble, and the next one at the same spot runs the hit test and shows
    // it.
    if (m_Dragging ||
        BubbleMouseMoved(LPoint{m_BubblePrev.x(), m_BubblePrev.y()}, LPoint{now.x(), now.y()})) {
        Bubble()->hide();
    } else {
        ensureLayout();
        ModuleSelection scratch;
        scratch.SetProgram(p);
        HoverTexts t;
        if (HitTestGraphic(m_Graphic, *p, scratch, DeviceToLogical(now), 0))
            t = HoverTextsForHit(scratch);
        // The status bar is written only when the text changes. Over empty space the default
        // HoverTexts take part in this comparison too, so the last connector's text does not stay
        // behind.
        if (t.status != m_BubbleStatus) {
            m_BubbleStatus = t.status;
            ui().setStatusText(t.status);
        }
        const LPoint a = Geometry().LogicalToDevice(t.anchor);
        Bubble()->ShowAt(QPoint(a.x, a.y), toQ(t.bubble), LogicalToDevice(t.item));
    }
    m_BubblePrev = now;
}

// ------------------------------------------------------------------ mouse

void GrafView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        ProgramView::mousePressEvent(event);
        return;
    }
    // A keyboard move still going is finished and an open field edit committed before the hit
    // test, since both can change the layout the press is tested against; ensureLayout below picks
    // up the result.
    endNudge();
    rememberPress(event);
    CommitFieldEdit();
    NdrFile* p = GetDocument()->Program();
    if (!p) return;
    // A drag whose release never came ends as it stands.
    if (m_Drag.Active()) m_Drag.Finish(*p);
    ensureLayout();
    m_PendingName = LiveRef<ModuleField>();
    m_LeftDown = true;
    m_Dragging = false;
    // The keys are kept from the moment of the press, because an area selection is applied only on
    // release and the user may have let go of Shift or Ctrl by then.
    m_PressKeys = keyFlagsOf(event->modifiers());
    // mouseMoveEvent ignores a move that reports this same position, so a click without any
    // movement never turns into a drag.
    m_LastMove = event->position().toPoint();
    ModuleSelection scratch;
    scratch.SetProgram(p);
    const LPoint pt = DeviceToLogical(event->position().toPoint());
    if (!HitTestGraphic(m_Graphic, *p, scratch, pt, 0)) {
        // Empty space: an area selection, finished on release.
        m_Rubber = true;
        m_RubberOrigin = event->position().toPoint();
        m_RubberBand->setGeometry(QRect(m_RubberOrigin, QSize()));
        m_RubberBand->show();
        return;
    }
    const std::vector<Module*> before = Selection().Modules();
    // Comes before ApplyPress, while the old selection is still known, so that its marks are
    // repainted as well.
    InvalidateSelection();
    Selection().SetProgram(p);
    // Merges the hit into the real selection according to the keys held. The field it hands back
    // is not selected yet; it waits in m_PendingName until a double click picks it, and the next
    // press forgets it.
    ModuleField* pending = ApplyPress(Selection(), scratch, m_PressKeys, false);
    m_PendingName = LiveRef<ModuleField>(pending);
    finishPress(before);
}

void GrafView::finishPress(const std::vector<Module*>&) {
    if (ModuleField* f = Selection().SelectedField(); f && (f->m_Flags & kFieldExternal))
        showExternalBox();
    InvalidateSelection();
    viewport()->update();
    selectionTouched();
}

void GrafView::mouseMoveEvent(QMouseEvent* event) {
    // Both tests are needed: the press must have been taken by this view, and the button must
    // still be down, so a press made elsewhere or a release that never arrived starts no drag
    // here.
    if (!m_LeftDown || !(event->buttons() & Qt::LeftButton)) {
        ProgramView::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (m_Rubber) {
        m_RubberBand->setGeometry(QRect(m_RubberOrigin, pos).normalized());
        return;
    }
    if (Selection().Count() == 0 || pos == m_LastMove) return;
    m_LastMove = pos;
    NdrFile* p = GetDocument()->Program();
    const LPoint pt = DeviceToLogical(pos);
    // The selection decides what is dragged: without a selected field it is the selected modules,
    // with one it is an action on that connector.
    ModuleField* field = Selection().SelectedField();
    if (!field) {
        // Modules are dragged; only their cells and wires are laid out
        // again on each step.
        if (!m_Drag.Active()) {
            ensureLayout();
            // The first move event only opens the drag, with this point as the place where the
            // boxes were gripped. The boxes themselves move from the next event on.
            m_Drag.BeginModules(Selection().Modules(), pt, GetDocument()->UndoHistory());
            viewport()->update();  // the wires go while dragging
        } else {
            // Called before the step for the places the boxes leave, and again below for the
            // places they reach.
            InvalidateSelection(true);
            // The picture of the program no longer shows these boxes.
            m_Picture.valid = false;
            if (m_Drag.MoveModulesTo(pt, &m_Graphic, options())) {
                Geometry().SetExtent(m_Graphic.ExtentX(), m_Graphic.ExtentY());
                InvalidateSelection(false);
            }
        }
        m_Dragging = true;
        return;
    }
    if (field->owner() == p->m_Head && GetDocument()->ParentView() == nullptr &&
        (m_Drag.Active() || InIoGrip(field->m_ConnRect, pt.x))) {
        viewport()->setCursor(Qt::SizeVerCursor);
        if (!m_Drag.Active()) m_Drag.BeginIoBox(*field, GetDocument()->UndoHistory());
        invalidateField(field);
        if (m_Drag.MoveIoBoxTo(pt.y)) {
            dropLayout();
            ensureLayout();
            invalidateField(field);
            viewport()->update();
        }
        m_Dragging = true;
        return;
    }
    if (field->m_ViewFlags & kLabelMark) return;
    // A connection is dragged.
    if (!m_Drag.Active()) m_Drag.BeginConnection(*field, GetDocument()->UndoHistory());
    ModuleSelection scratch;
    scratch.SetProgram(p);
    HitTestGraphic(m_Graphic, *p, scratch, pt, 0);
    // Read before HoverConnection, which may put another target in its place; both connectors then
    // need a repaint, one losing the highlight and one gaining it.
    ModuleField* before = m_Drag.Target();
    if (m_Drag.HoverConnection(scratch.SelectedField())) {
        invalidateField(before);
        invalidateField(m_Drag.Target());
    }
    m_Pointer = pt;
    m_Dragging = true;
    viewport()->update();
}

void GrafView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        ProgramView::mouseReleaseEvent(event);
        return;
    }
    m_LeftDown = false;
    NdrFile* p = GetDocument()->Program();
    if (m_Rubber) {
        m_Rubber = false;
        m_RubberBand->hide();
        const QRect d = QRect(m_RubberOrigin, event->position().toPoint()).normalized();
        const LPoint a = DeviceToLogical(d.topLeft());
        const LPoint b = DeviceToLogical(d.bottomRight());
        ModuleSelection scratch;
        scratch.SetProgram(p);
        // The Ctrl flag adds each module to those already in the scratch selection. A plain
        // select, as goTo uses it, is meant for a single module.
        for (Module* m : ModulesInside(m_Graphic, LRect{a.x, a.y, b.x, b.y}))
            scratch.SelectModule(m, kKeyControl);
        InvalidateSelection();
        Selection().SetProgram(p);
        // The result goes through the same merge as a click, with the keys held at the press. An
        // area with no module in it is applied as an empty scratch selection.
        ApplyPress(Selection(), scratch, m_PressKeys, true);
        finishPress({});
        return;
    }
    viewport()->unsetCursor();
    // No drag took place, so the press has already done all the selecting and nothing is laid out
    // again.
    if (!m_Dragging || !p) {
        m_Dragging = false;
        selectionTouched();
        return;
    }
    // Cleared before the repaints below, because paintState leaves out the wires and
    // paintFromPicture refuses its image as long as this is set.
    m_Dragging = false;
    ModuleField* field = Selection().SelectedField();
    if (field) {
        if (m_Drag.DrawingConnection()) {
            invalidateField(m_Drag.Target());
            // Here Ctrl is read at the release, unlike for an area selection: it asks for a
            // repetition on a numbered input, and the user may press it when already over the
            // target. After a connection is made the selection is cleared.
            if (m_Drag.FinishConnection(*p, event->modifiers() & Qt::ControlModifier)) {
                InvalidateSelection();
                Selection().Clear();
            }
        } else {
            m_Drag.Finish(*p);  // an I/O box was moved
        }
    } else {
        InvalidateSelection(true);
        m_Drag.Finish(*p);
    }
    // Each kind of finished drag ends here: module rows are laid out again, the picture is marked
    // stale, and the document's views are repainted before the selection is announced.
    RecomputeLayout();
    repaintDocument();
    selectionTouched();
}

void GrafView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Qt sends a double click in place of the second press, so the field left pending by the first
    // press is still here. The LiveRef is tested before use, as the field may be gone by now.
    if (ModuleField* f = m_PendingName.get()) {
        InvalidateSelection();
        Selection().SelectField(f);
        m_PendingName = LiveRef<ModuleField>();
    }
    DoubleClickSelection();
    event->accept();
}

void GrafView::keyPressEvent(QKeyEvent* event) {
    if (graphicKey(event)) return;
    ProgramView::keyPressEvent(event);
}

// Handles the keys special to the graphic. True means the key is used up; false passes it on to
// the base class in keyPressEvent.
bool GrafView::graphicKey(QKeyEvent* event) {
    NdrFile* p = GetDocument()->Program();
    if (!p) return false;
    // The keypad flag is masked out because arrow keys can carry it on some platforms; the exact
    // comparisons with Shift, Ctrl and no modifier below would then fail.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    StepDirection dir{};
    bool arrow = true;
    switch (event->key()) {
    case Qt::Key_Left: dir = StepDirection::Left; break;
    case Qt::Key_Right: dir = StepDirection::Right; break;
    case Qt::Key_Up: dir = StepDirection::Up; break;
    case Qt::Key_Down: dir = StepDirection::Down; break;
    default: arrow = false; break;
    }
    // Returns before the endNudge below, so that repeated Shift+arrows extend one move instead of
    // starting a new one each time.
    if (arrow && mods == Qt::ShiftModifier) {
        nudge(dir);
        return true;
    }
    // Shift going down starts no new run; anything else ends the one going.
    if (event->key() != Qt::Key_Shift) endNudge();
    if (arrow && mods == Qt::ControlModifier) {
        // Ctrl+arrows scroll by one module's width.
        const int step = kS;
        const int dx = dir == StepDirection::Left ? -step : dir == StepDirection::Right ? step : 0;
        const int dy = dir == StepDirection::Up ? -step : dir == StepDirection::Down ? step : 0;
        ScrollTo(Geometry().ScrollX() + dx, Geometry().ScrollY() + dy);
        return true;
    }
    if (arrow && mods == Qt::NoModifier) {
        ensureLayout();
        const std::vector<Module*> all = NavigableModules(*p);
        // Without a focus module there is no position to measure a direction from, so any arrow
        // key falls back to program order to find a starting module.
        Module* from = FocusModule();
        goTo(from ? NearestInDirection(all, *from, dir) : NextInOrder(all, nullptr, true));
        return true;
    }
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // Qt reports Shift+Tab as Key_Backtab on its own, so both that key and a Tab with the
        // Shift flag go backwards.
        const bool forward = event->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier);
        goTo(NextInOrder(NavigableModules(*p), FocusModule(), forward));
        return true;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && SpecifierDisplay() &&
        Selection().Count() > 0) {
        // Refreshed before it is shown, so the display opens with the present selection.
        RefreshSpecifierDisplay();
        SpecifierDisplay()->show();
        SpecifierDisplay()->raise();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        // Takes away the found module's mark at once, then falls through to return false, so the
        // base class also gets the Escape.
        m_Flash = LiveRef<Module>();
        viewport()->update();
    }
    return false;
}

void GrafView::keyReleaseEvent(QKeyEvent* event) {
    // While a key is held, the system may send repeated releases marked as auto-repeat; only the
    // real release of Shift closes the run.
    if (event->key() == Qt::Key_Shift && !event->isAutoRepeat()) endNudge();
    ProgramView::keyReleaseEvent(event);
}

void GrafView::focusOutEvent(QFocusEvent* event) {
    // The release of Shift will go to another widget once the focus has left, so a run still going
    // has to be finished here.
    endNudge();
    viewport()->update();  // the focus mark goes
    ProgramView::focusOutEvent(event);
}

bool GrafView::focusNextPrevChild(bool next) {
    // Tab goes through the modules of a graphic, not to the next widget.
    const NdrFile* p = GetDocument()->Program();
    // When this returns false, Qt hands the Tab to keyPressEvent, where graphicKey steps through
    // the modules. With no module to step to, Tab moves the focus as in other widgets.
    if (p && !NavigableModules(*p).empty()) return false;
    return ProgramView::focusNextPrevChild(next);
}

QFont GrafView::GraphicsFont() const { return ToQFont(m_GraphicsFont); }

void GrafView::goTo(Module* module) {
    if (!module) return;  // nothing that way: the selection stays
    // The old selection is repainted before it is replaced; the full update further down covers
    // the new one.
    InvalidateSelection();
    Selection().SetProgram(GetDocument()->Program());
    Selection().SelectModule(module, 0);
    const Rect16& b = module->m_Box;
    EnsureVisible(LRect{b.left - kS / 4, b.top - kS / 4, b.right + kS / 4, b.bottom + kS / 4});
    viewport()->update();
    selectionTouched();
}

void GrafView::nudge(StepDirection direction) {
    NdrFile* p = GetDocument()->Program();
    const std::vector<Module*> mods = Selection().Modules();
    // A selected connector stops the move: Shift+arrows act on modules only.
    if (!p || mods.empty() || Selection().SelectedField()) return;
    ensureLayout();
    if (!m_Nudge.Active()) {
        const Rect16& b = mods.front()->m_Box;
        // Stands in for a mouse pointer that grips the first module at its top left corner. Each
        // key press moves this point by one step, and the boxes follow it as in a mouse drag:
        // after three presses to the right it lies three steps from where it began.
        m_NudgeAt = LPoint{b.left, b.top};
        m_Nudge.BeginModules(mods, m_NudgeAt, GetDocument()->UndoHistory());
    }
    const LPoint step = KeyboardStep(direction);
    m_NudgeAt = LPoint{m_NudgeAt.x + step.x, m_NudgeAt.y + step.y};
    if (m_Nudge.MoveModulesTo(m_NudgeAt, &m_Graphic, options()))
        Geometry().SetExtent(m_Graphic.ExtentX(), m_Graphic.ExtentY());
    viewport()->update();
}

void GrafView::endNudge() {
    NdrFile* p = GetDocument()->Program();
    // Without a run in progress this does nothing, so the press, key, focus and command handlers
    // can call it freely before their own work.
    if (!m_Nudge.Active() || !p) return;
    m_Nudge.Finish(*p);
    RecomputeLayout();
    repaintDocument();
    selectionTouched();
}

void GrafView::ShowFound(Module* module) {
    NdrFile* p = GetDocument()->Program();
    if (!p || !module) return;
    ensureLayout();
    const float ratio = ReadableRatio(Geometry().Ratio());
    // The zoom is changed only if the present one is not readable, and through the pointer, so it
    // is written where the view's ratio is kept.
    if (ratio != Geometry().Ratio()) *Geometry().RatioPointer() = ratio;
    const Rect16& b = module->m_Box;
    const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    // Window pixels divided by the ratio give logical units. For a window 800 wide at ratio 0.5,
    // half of it is 800 units; a module centred at 1000 therefore needs scroll position 200.
    ScrollTo(cx - int(viewport()->width() / ratio / 2), cy - int(viewport()->height() / ratio / 2));
    m_Flash = LiveRef<Module>(module);
    // Starting a running timer begins its time anew, so a second find shortly after the first
    // still shows its mark for the full 1500 ms.
    m_FlashTimer->start(1500);
    viewport()->update();
    GetDocument()->UpdateAllViews(this);
}

void GrafView::drawMarks(QPainter& painter) {
    // The focus mark: a dotted frame round the module the keyboard moves
    // from, while the view has the focus; the found module's mark: a thick
    // frame for a moment.
    const auto frame = [&painter](const Module& m, int gap, qreal width, Qt::PenStyle style) {
        QPen pen(ToQColor(ViewInkColour(ViewInk::DragLine)));
        // The pen's width counts in pixels while the gap counts in logical units, so the frame
        // stays visible even when the boxes are tiny.
        pen.setCosmetic(true);
        pen.setWidthF(width);
        pen.setStyle(style);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const Rect16& b = m.m_Box;
        painter.drawRect(
            QRectF(b.left - gap, b.top - gap, b.width() + 2 * gap, b.height() + 2 * gap));
    };
    // The gap of kS / 12 has to stay below the kS / 4 that InvalidateSelection repaints around the
    // focus module, or the frame would lie outside the repainted area.
    if (Module* m = FocusModule(); m && hasFocus()) frame(*m, kS / 12, 1, Qt::DotLine);
    if (Module* m = m_Flash.get()) frame(*m, kS / 6, 4, Qt::SolidLine);
}

void GrafView::wheelEvent(QWheelEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->modifiers() & Qt::ControlModifier) {
        // Zoom around the pointer: the logical point under it stays put.
        const LPoint before = DeviceToLogical(at);
        if (event->angleDelta().y() > 0)
            Geometry().ZoomIn();
        else if (event->angleDelta().y() < 0)
            Geometry().ZoomOut();
        const float r = Geometry().Ratio();
        // Example: the pointer is at pixel 100, the scroll position 0 and the ratio 0.5, so
        // logical 200 lies under it. If the ratio becomes 1, the view scrolls to 200 - 100 = 100,
        // and pixel 100 shows 200 again.
        ScrollTo(before.x - int(at.x() / r), before.y - int(at.y() / r));
        event->accept();
        return;
    }
    // Qt counts 120 for one notch, positive when turned away from the user, which is why it is
    // subtracted. A delta of -240 is two notches and scrolls down by 2 × kS / 2, one module width.
    // With Shift the same notches scroll sideways.
    const int notches = event->angleDelta().y() / 120;
    const int step = kS / 2;
    if (event->modifiers() & Qt::ShiftModifier)
        ScrollTo(Geometry().ScrollX() - notches * step, Geometry().ScrollY());
    else
        ScrollTo(Geometry().ScrollX() - event->angleDelta().x() / 120 * step,
                 Geometry().ScrollY() - notches * step);
    event->accept();
}

void GrafView::contextMenuEvent(QContextMenuEvent* event) {
    NdrFile* p = GetDocument()->Program();
    ensureLayout();
    ModuleSelection scratch;
    scratch.SetProgram(p);
    const QPoint pos = viewport()->mapFrom(this, event->pos());
    if (p && HitTestGraphic(m_Graphic, *p, scratch, DeviceToLogical(pos), 0) &&
        Selection().Count() <= 1) {
        // The click selects what lies under the pointer only while at most one thing is selected.
        // With two or more, the selection stays, so that the menu's commands apply to the whole
        // group.
        InvalidateSelection();
        if (ModuleField* f = scratch.SelectedField())
            Selection().SelectField(f);
        else
            Selection().SelectModule(scratch.First(), 0);
        viewport()->update();
        selectionTouched();
    }
    const std::unique_ptr<QMenu> menu = BuildContextMenu(this, kMaskGraphicView);
    if (!menu->isEmpty()) {
        QPoint at = event->globalPos();
        // In the right half of the window the menu opens to the left of the pointer. Its size hint
        // is used because the menu has not been shown yet and has no final width.
        if (pos.x() >= viewport()->width() / 2) at.rx() -= menu->sizeHint().width();
        menu->exec(at);
    }
}

// --------------------------------------------------------------- commands

void GrafView::SwitchToGraphic() {
    NdrFile* p = GetDocument()->Program();
    if (!p) return;
    WriteIntSetting(kViewsSection, kViewModeKey, int(ViewMode::kGraphic));
    CancelFieldEdit();
    RecomputeLayout();
    // Set after RecomputeLayout and used up by the next build, so exactly one build after the
    // switch runs with the redo option.
    m_RedoLayout = true;
    GetDocument()->UpdateAllViews(this);
}

void GrafView::enteredMode() { SwitchToGraphic(); }

// Picks the module that another view mode should show in place of this one. A box counts as on
// screen as soon as any part of it touches the window, and null means that none does or that the
// graphic was never fitted.
Module* GrafView::moduleInView() {
    NdrFile* p = GetDocument()->Program();
    // Before its first fit the graphic has no place of its own to carry.
    if (!p || Geometry().Ratio() <= 0) return nullptr;
    ensureLayout();
    const LPoint a = DeviceToLogical(QPoint(0, 0));
    const LPoint b = DeviceToLogical(QPoint(viewport()->width(), viewport()->height()));
    const auto onScreen = [&a, &b](const Rect16& r) {
        return r.right >= a.x && r.left <= b.x && r.bottom >= a.y && r.top <= b.y;
    };
    // The module worked on when it can be seen, else the box on screen
    // nearest the middle of the window.
    if (Module* m = FocusModule(); m && onScreen(m->m_Box)) return m;
    const int cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
    Module* nearest = nullptr;
    long long best = 0;
    for (Module* m : NavigableModules(*p)) {
        const Rect16& r = m->m_Box;
        if (!onScreen(r)) continue;
        // Squared distances are enough for a comparison and need no square root, but they need 64
        // bits: 60,000 squared is 3,600,000,000, more than a 32-bit int holds. On a tie the module
        // met first stays.
        const long long dx = (r.left + r.right) / 2 - cx, dy = (r.top + r.bottom) / 2 - cy;
        if (!nearest || dx * dx + dy * dy < best) {
            nearest = m;
            best = dx * dx + dy * dy;
        }
    }
    return nearest;
}

void GrafView::bringIntoView(Module* module) {
    NdrFile* p = GetDocument()->Program();
    if (!p || !module || module == p->m_Head || module == p->m_Tail) return;
    // A graphic still to be fitted shows the whole program at its first paint.
    const float ratio = Geometry().Ratio();
    if (ratio <= 0 || module->m_Box.width() <= 0) return;
    ensureLayout();
    // ensureLayout sets the extent only when it rebuilds, so it is set here in any case, together
    // with the window's size, before ScrollTo relies on them.
    Geometry().SetExtent(m_Graphic.ExtentX(), m_Graphic.ExtentY());
    Geometry().SetClientSize(viewport()->width(), viewport()->height());
    const Rect16& r = module->m_Box;
    const LPoint a = DeviceToLogical(QPoint(0, 0));
    const LPoint b = DeviceToLogical(QPoint(viewport()->width(), viewport()->height()));
    // A box in full view stays where it is; another comes to the middle.
    if (r.left >= a.x && r.top >= a.y && r.right <= b.x && r.bottom <= b.y) return;
    ScrollTo((r.left + r.right) / 2 - int(viewport()->width() / ratio / 2),
             (r.top + r.bottom) / 2 - int(viewport()->height() / ratio / 2));
}

void GrafView::showGoneTo(Module* module) {
    goTo(module);
    ShowFound(module);
}

void GrafView::ZoomToFit(bool selectedOnly) {
    if (!GetDocument()->Program()) return;
    ensureLayout();
    // Uses the output column's width from the current picture, which is why the layout is brought
    // up to date first. RepositionCommand calls fitWith directly with a width measured for the new
    // places.
    fitWith(selectedOnly, m_Graphic.RightColumnWidth());
}

void GrafView::fitWith(bool selectedOnly, int rightColumnWidth) {
    NdrFile* p = GetDocument()->Program();
    if (!p) return;
    std::vector<Module*> mods;
    if (selectedOnly) {
        mods = Selection().Modules();
        // Zooming to an empty selection changes nothing: it returns before the scroll position is
        // reset.
        if (mods.empty()) return;
    } else {
        for (Module* m : p->modules()) mods.push_back(m);
    }
    Geometry().SetScrollPosition(0, 0);
    const FitResult r =
        ApplyZoomToFit(*p, mods, !selectedOnly, GetDocument()->ParentView() == nullptr,
                       rightColumnWidth, viewport()->width(), viewport()->height());
    // If the geometry keeps its ratio somewhere other than in the program, the result is copied
    // there too, so both agree on the zoom.
    if (Geometry().RatioPointer() != &p->m_ZoomRatio) *Geometry().RatioPointer() = r.ratio;
    // The fit laid every module out (its bounds) and may have moved them
    // all: the picture is built again, the modules' rows are current.
    dropLayout();
    viewport()->update();
    // The order counts: the stale layout is rebuilt, its extent is passed on, and only then is the
    // view scrolled. The update above merely queues a paint, which runs later with everything in
    // place.
    ensureLayout();
    Geometry().SetExtent(m_Graphic.ExtentX(), m_Graphic.ExtentY());
    ScrollTo(selectedOnly ? r.scrollX : 0, selectedOnly ? r.scrollY : 0);
    GetDocument()->UpdateAllViews(this);
}

double GrafView::windowAspect() const {
    const QSize s = viewport()->size();
    // The cast keeps the fraction: 1200 by 800 gives 1.5, where whole numbers would give 1. A
    // window without a size yet gets the page's proportions, which also avoids a division by zero.
    return s.width() > 0 && s.height() > 0 ? double(s.width()) / s.height() : kPageAspect;
}

void GrafView::RepositionCommand() {
    NdrFile* p = GetDocument()->Program();
    if (!p) return;
    if (CaptionBox(kRepositionCaption, kRepositionText, true) != BoxAnswer::Yes) return;
    // One command: Undo gives every box back as it was before.
    HistoryScope history(GetDocument()->UndoHistory());
    // Gathers the moves made by Reposition and the shift made by the fit. The commit therefore has
    // to come after fitWith.
    ScopedUndoGroup group(kRepositionGroup);
    Reposition(*p, windowAspect());
    // Every box moved: the fit measures the new layout with the output
    // column beside it (not where the picture before had it), and the
    // picture is built once, after the fit, as the new layout is painted.
    fitWith(false, LayOutProgramIoBeside(*p, options()));
    group.commit();
}

void GrafView::align(bool left) {
    if (!AlignCommand(Selection().Modules(), left, GetDocument()->UndoHistory())) return;
    RecomputeLayout();
    repaintDocument();
}

// Prepares the view's single placer for a command that adds modules. The pointer goes to a member,
// so it stays the view's own and the next call resets it. The placed rectangle is emptied here and
// read by revealPlaced once the command is done.
const ModulePlacer* GrafView::newModulePlacer() {
    if (!GetDocument()->Program()) return nullptr;
    // The boxes and the I/O boxes as drawn are what new modules keep clear of.
    if (!m_QueryingStates) ensureLayout();
    const LPoint a = DeviceToLogical(QPoint(0, 0));
    const LPoint b = DeviceToLogical(QPoint(viewport()->width(), viewport()->height()));
    m_Placer.visible = LRect{a.x, a.y, b.x, b.y};
    m_Placer.topLevel = GetDocument()->ParentView() == nullptr;
    m_Placer.placed = Rect16{};
    return &m_Placer;
}

void GrafView::revealPlaced() {
    const Rect16 r = m_Placer.placed;
    // Emptied as it is read, so one placement scrolls the view at most once. A rectangle without
    // width means that the command placed nothing.
    m_Placer.placed = Rect16{};
    if (r.width() <= 0) return;
    const LPoint a = DeviceToLogical(QPoint(0, 0));
    const LPoint b = DeviceToLogical(QPoint(viewport()->width(), viewport()->height()));
    if (r.left >= a.x && r.top >= a.y && r.right <= b.x && r.bottom <= b.y) return;
    // Rebuilt before scrolling, because the extent from before the command may not reach as far as
    // the new module.
    RecomputeLayout();
    ensureLayout();
    Geometry().SetExtent(m_Graphic.ExtentX(), m_Graphic.ExtentY());
    ScrollTo(std::max(0, r.left - kS / 4), std::max(0, r.top - kS / 4));
}

void GrafView::toggleShow(uint16_t bit) {
    NdrFile* p = GetDocument()->Program();
    if (!p) return;
    // Flips one kind of wire on or off in the program itself. ensureLayout compares these flags as
    // well, so the change makes the layout stale on its own account too.
    p->m_ShowFlags ^= bit;
    RecomputeLayout();
    repaintDocument();
}

bool GrafView::deleteAtConnector() {
    NdrFile* p = GetDocument()->Program();
    ModuleField* f = Selection().SelectedField();
    if (!p || !f) return false;
    DisconnectCommand(*f, *p, GetDocument()->UndoHistory());
    RecomputeLayout();
    repaintDocument();
    return true;
}

// Paints one area for output on paper, straight from the layout and never from the cached image.
// Selection, drag target and focus mark are absent because a fresh paint state is used, and full
// detail is asked for whatever the scale.
void GrafView::PaintPrinted(QPainter& painter, const LRect& area, bool twoColours) {
    NdrFile* p = GetDocument()->Program();
    if (!p) return;
    ensureLayout();
    painter.setRenderHint(QPainter::Antialiasing);
    GraphicPaintState st;
    st.printing = true;
    st.allDetail = true;
    st.twoColours = twoColours;
    st.level = uint8_t(GetDocument()->NestingLevel());
    st.font = ToQFont(m_GraphicsFont);
    PaintGraphic(painter, m_Graphic, *p, st, area);
}

bool GrafView::OnCommand(int id) {
    NdrFile* p = GetDocument()->Program();
    // A keyboard move still going is completed before any command, so that commands such as Undo
    // meet a finished move.
    endNudge();
    if (p && (id == cmd::kEditFind || id == cmd::kFind || id == cmd::kFindNext)) {
        // The program's Find, then the found module is shown; a search
        // that found nothing more leaves the selection and the view as
        // they are.
        const ModuleField* beforeField = Selection().SelectedField();
        // Both pointers serve only for comparison after the search and are not followed, since the
        // command in between may change the program.
        const Module* beforeModule = Selection().First();
        const bool done = ProgramView::OnCommand(id);
        if (Selection().SelectedField() != beforeField || Selection().First() != beforeModule)
            ShowFound(FocusModule());
        return done;
    }
    if (id == cmd::kViewAsGraphic) {
        SwitchToGraphic();
        return true;
    }
    if (id == cmd::kShowUnconnects) {
        toggleShow(kShowUnconnected);
        return true;
    }
    if (id == cmd::kZoomToFit || id == cmd::kZoomSelected) {
        // Unlike the automatic fit at the first paint, which suppresses undo, a zoom the user asks
        // for runs with the document's history in place, as it may shift the modules.
        HistoryScope history(GetDocument()->UndoHistory());
        ZoomToFit(id == cmd::kZoomSelected);
        return true;
    }
    // The cases below can rely on a program being there; those above test for it themselves or in
    // the methods they call.
    if (!p) return ProgramView::OnCommand(id);
    switch (id) {
    case cmd::kViewAsNodrel: {
        const bool done = ProgramView::OnCommand(id);
        // The program keeps its own zoom for the next time it is a graphic.
        Geometry().SetRatioPointer(nullptr);
        dropLayout();
        return done;
    }
    case cmd::kShowControl: toggleShow(kShowControl); return true;
    case cmd::kShowAudio: toggleShow(kShowSignal); return true;
    case cmd::kShowMisc: toggleShow(kShowMisc); return true;
    case cmd::kReposition: RepositionCommand(); return true;
    case cmd::kAlignLeft: align(true); return true;
    case cmd::kAlignTop: align(false); return true;
    case cmd::kZoomIn:
    case cmd::kZoomOut:
        ProgramView::OnCommand(id);
        GetDocument()->UpdateAllViews(this);
        return true;
    case cmd::kDeleteKey:
        // With a connector selected, Delete breaks its connections and leaves the module alone;
        // otherwise the base class handles the deletion and the layout is renewed.
        if (Selection().SelectedField()) return deleteAtConnector();
        ProgramView::OnCommand(id);
        RecomputeLayout();
        return true;
    case cmd::kDeleteRepeatingField:
    case cmd::kAddRepeatingField:
        ProgramView::OnCommand(id);
        RecomputeLayout();
        return true;
    default: {
        const bool done = ProgramView::OnCommand(id);
        // Any of the remaining commands may have added modules through newModulePlacer. If one did
        // and the new box is not fully in view, the window scrolls to it.
        revealPlaced();
        return done;
    }
    }
}

bool GrafView::OnUpdateCommand(int id, CommandState& st) {
    // Whether a command is available places nothing: its context needs no
    // picture made current (after an edit that would build it twice).
    const bool querying = m_QueryingStates;
    m_QueryingStates = true;
    // Puts the flag back on each return path of the switch. It restores the earlier value instead
    // of false, so a query made inside another does not end the outer one's state.
    struct Restore {
        bool& flag;
        bool was;
        ~Restore() { flag = was; }
    } restore{m_QueryingStates, querying};
    const NdrFile* p = GetDocument()->Program();
    switch (id) {
    case cmd::kViewAsGraphic:
        st.enabled = true;
        st.checkable = true;
        st.checked = true;
        return true;
    case cmd::kShowControl:
    case cmd::kShowAudio:
    case cmd::kShowMisc: {
        const uint16_t bit = id == cmd::kShowControl ? kShowControl
                             : id == cmd::kShowAudio ? kShowSignal
                                                     : kShowMisc;
        st.enabled = true;
        st.checkable = true;
        st.checked = p && (p->m_ShowFlags & bit);
        return true;
    }
    case cmd::kReposition: st.enabled = true; return true;
    case cmd::kViewOverview: {
        // Null while no overview window exists; asking for the state must not create one, so the
        // item is then simply unchecked.
        const OverviewWindow* o = OverviewWindow::Existing();
        st.checkable = true;
        st.checked = o && o->isVisible();
        st.enabled = true;
        return true;
    }
    case cmd::kZoomToFit: st.enabled = true; return true;
    case cmd::kZoomSelected: st.enabled = Selection().Count() > 0; return true;
    case cmd::kAlignLeft:
    // Aligning needs a second module to line up with, while zooming to the selection above makes
    // sense with one.
    case cmd::kAlignTop: st.enabled = Selection().Count() > 1; return true;
    default: break;
    }
    return ProgramView::OnUpdateCommand(id, st);
}

}  // namespace morvelin
