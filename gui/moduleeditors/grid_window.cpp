/*
 * Draws a GridModel and feeds it the user's input. Mouse, key, scroll, font and size events go to
 * the model, which answers through the surface methods here: repaints, the cell editor, the scroll
 * thumbs, the focus. The cells to draw come from the model's Paint during a paint event. The model
 * is not owned and must outlive the widget, whose destructor still calls it. Events are handled
 * inside a HistoryScope, so that edits made on the way belong to the undo group that history
 * names.
 */
#include "gui/moduleeditors/grid_window.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>

#include "core/prefs/colours.h"
#include "core/textview/module_selection.h"
#include "core/undo/undo.h"
#include "gui/app/qt_ui.h"
#include "gui/prefs/desktop_look.h"

namespace morvelin {

namespace {

// Moves a bar's thumb without it counting as the user's move: the bar
// would otherwise report a slider move, which scrolls or rebuilds again.
void PlaceThumb(QScrollBar* bar, int position) {
    const QSignalBlocker block(bar);
    bar->setSliderPosition(position);
}

// Colours travel as 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0.
QColor Rgb(uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// A GridRect ends before its right and bottom, while a QRect built from two points includes both.
// Left 10 and right 30 become pixels 10 to 29, a width of 20.
QRect ToQ(const GridRect& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

unsigned KeyFlags(Qt::KeyboardModifiers mods) {
    unsigned k = 0;
    if (mods & Qt::ShiftModifier) k |= kKeyShift;
    if (mods & Qt::ControlModifier) k |= kKeyControl;
    return k;
}

ScrollCode CodeOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return ScrollCode::LineUp;
    case QAbstractSlider::SliderSingleStepAdd: return ScrollCode::LineDown;
    case QAbstractSlider::SliderPageStepSub: return ScrollCode::PageUp;
    case QAbstractSlider::SliderPageStepAdd: return ScrollCode::PageDown;
    case QAbstractSlider::SliderMove: return ScrollCode::ThumbTrack;
    case QAbstractSlider::SliderToMinimum: return ScrollCode::Top;
    case QAbstractSlider::SliderToMaximum: return ScrollCode::Bottom;
    default: return ScrollCode::EndScroll;
    }
}

}  // namespace

GridKey GridKeyOf(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Up: return GridKey::Up;
    case Qt::Key_Down: return GridKey::Down;
    case Qt::Key_Left: return GridKey::Left;
    case Qt::Key_Right: return GridKey::Right;
    case Qt::Key_Return:
    case Qt::Key_Enter: return GridKey::Enter;
    case Qt::Key_Escape: return GridKey::Escape;
    default: return GridKey::Other;
    }
}

GridWind::GridWind(GridModel* model, const std::string& name, QWidget* parent)
    : QAbstractScrollArea(parent), m_Model(model) {
    setObjectName(QStringLiteral("GridWind"));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(false);
    viewport()->setAutoFillBackground(true);
    takeLook();
    connect(DesktopLook::Instance(), &DesktopLook::Changed, this, &GridWind::takeLook);
    // Both bars count in percent of the way through the grid, whatever its size; scrollAction and
    // SetScrollBars use the same scale.
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setRange(0, 100);
        bar->setSingleStep(1);
        bar->setPageStep(2);
    }
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // At this signal the bar has already moved sliderPosition but not yet its value, so
    // scrollAction can read the wanted position and then replace it.
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { scrollAction(true, action); });
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { scrollAction(false, action); });
    // Rows keep their 20 pixels unless the font needs more.
    m_Model->m_RowHeight = std::max(m_Model->m_RowHeight, fontMetrics().height() + 4);
    m_Model->Create(this, name);
    m_Model->SetClientSize(viewport()->width(), viewport()->height());
}

GridWind::~GridWind() {
    // The filter goes first, so that the editor losing focus during these calls does not reach the
    // model through eventFilter. The editor is a child of the viewport and still exists here, so
    // its text can be read while the edit ends.
    if (m_Editor) m_Editor->removeEventFilter(this);
    m_Model->EndEdit(true);
    m_Model->Destroy();
    m_Model->Detach();
}

void GridWind::scrollAction(bool horizontal, int action) {
    QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
    const ScrollCode code = CodeOf(action);
    m_Model->Scroll(horizontal, code, bar->sliderPosition());
    // The thumb stands where the grid put it, not where the bar's own
    // step would have.
    const int divisor =
        std::max(1, (horizontal ? m_Model->ColumnCount() : m_Model->RowCount()) - 1 - 2);
    const int value = horizontal ? m_Model->FirstColumn() : m_Model->TopRow();
    // With 53 rows the divisor is 53 - 1 - 2 = 50, so top row 10 puts the thumb at 20. A grid of
    // three rows or fewer divides by 1, and a value past the end is held at 100.
    PlaceThumb(bar, std::min(100, value * 100 / divisor));
}

// ---------------------------------------------------------------- surface

void GridWind::Invalidate(const GridRect& rect, bool) {
    // A request made while the model's Paint runs is dropped; an update from inside the paint
    // event would bring on another paint, and so on.
    if (m_Painting) return;
    // An empty rectangle stands for the whole viewport. Others grow by a pixel each way, since
    // paintEvent draws the right and bottom lines one pixel beyond what ToQ covers.
    if (rect.isEmpty())
        viewport()->update();
    else
        viewport()->update(ToQ(rect).adjusted(-1, -1, 1, 1));
}

void GridWind::OpenEditor(const GridRect& rect, const std::string& text) {
    // One editor is made on first use and kept for later cells. As a child of the viewport it
    // takes cell rectangles unchanged.
    if (!m_Editor) {
        m_Editor = new QLineEdit(viewport());
        m_Editor->setObjectName(QStringLiteral("CellEditor"));
        m_Editor->setFrame(true);
        m_Editor->installEventFilter(this);
    }
    m_Editor->setGeometry(ToQ(rect));
    m_Editor->setText(toQ(text));
    m_Editor->selectAll();
    m_Editor->show();
    m_Editor->setFocus(Qt::OtherFocusReason);
}

void GridWind::MoveEditor(const GridRect& rect) {
    if (m_Editor) m_Editor->setGeometry(ToQ(rect));
}

void GridWind::SetEditorVisible(bool visible) {
    if (!m_Editor || m_Editor->isVisible() == visible) return;
    // A focused widget that is hidden passes its focus to the next one in the tab order; giving it
    // to the grid first keeps the keys working here.
    if (!visible && m_Editor->hasFocus()) setFocus(Qt::OtherFocusReason);
    m_Editor->setVisible(visible);
}

std::string GridWind::EditorText() const {
    return m_Editor ? fromQ(m_Editor->text()) : std::string();
}

void GridWind::TakeFocus() {
    // Focus in the cell editor counts as the grid's. Taking it away would send the editor a
    // FocusOut, which eventFilter reports to the model as EditorFocusLost.
    if (!hasFocus() && !(m_Editor && m_Editor->hasFocus())) setFocus(Qt::MouseFocusReason);
}

void GridWind::SetSizingCursor(bool sizing) {
    if (sizing)
        viewport()->setCursor(Qt::SizeHorCursor);
    else
        viewport()->unsetCursor();
}

void GridWind::SetScrollBars(bool horizontal, bool vertical, int hThumb, int vThumb) {
    const auto policy = [](bool on) { return on ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff; };
    if (horizontalScrollBarPolicy() != policy(horizontal))
        setHorizontalScrollBarPolicy(policy(horizontal));
    if (verticalScrollBarPolicy() != policy(vertical)) setVerticalScrollBarPolicy(policy(vertical));
    PlaceThumb(horizontalScrollBar(), std::clamp(hThumb, 0, 100));
    PlaceThumb(verticalScrollBar(), std::clamp(vThumb, 0, 100));
}

void GridWind::takeLook() {
    // Value cells in the palette's text and base colours, the rest in the
    // look's own; the area beyond the cells like the value cells.
    const QPalette app = QApplication::palette();
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, app.color(QPalette::Base));
    viewport()->setPalette(pal);
    // rgb() carries alpha in its top byte; the mask removes it, so opaque white 0xFFFFFFFF becomes
    // the 0xFFFFFF that Rgb expects.
    m_Model->m_TextColour = uint32_t(app.color(QPalette::Text).rgb() & 0xFFFFFF);
    m_Model->m_BackColour = uint32_t(app.color(QPalette::Base).rgb() & 0xFFFFFF);
    m_Model->TakeLook(DarkLook());
    viewport()->update();
}

// ---------------------------------------------------------------- events

void GridWind::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.setBackgroundMode(Qt::TransparentMode);
    m_Painting = true;
    const std::vector<GridCell> cells = m_Model->Paint();
    m_CutCells.clear();
    m_Painting = false;
    const QPen thick(Rgb(m_Model->m_TextColour), 2);
    for (const GridCell& c : cells) {
        p.fillRect(ToQ(c.fill), Rgb(c.backColour));
        const QPen line(Rgb(c.lineColour), 1);
        const int l = c.rect.left, t = c.rect.top, r = c.rect.right, b = c.rect.bottom;
        p.setPen(c.thick[0] ? thick : line);
        p.drawLine(l, t, r, t);
        p.setPen(c.thick[1] ? thick : line);
        p.drawLine(r, t, r, b);
        p.setPen(c.thick[2] ? thick : line);
        p.drawLine(l, b, r, b);
        p.setPen(c.thick[3] ? thick : line);
        p.drawLine(l, t, l, b);
        p.setPen(Rgb(c.textColour));
        const QRect tr = ToQ(c.text);
        // A text wider than its column (one the user made narrow) ends in
        // an ellipsis, and its tool tip shows it whole.
        QString text = toQ(c.value);
        if (fontMetrics().horizontalAdvance(text) > tr.width()) {
            // A text 90 pixels wide in a 60-pixel column is drawn shortened, while the full text
            // is kept with the whole cell's rectangle, so the tip also appears beside the text.
            m_CutCells.emplace_back(ToQ(c.rect), text);
            text = fontMetrics().elidedText(text, Qt::ElideRight, tr.width());
        }
        p.save();
        p.setClipRect(tr);
        p.drawText(
            tr, (c.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop | Qt::TextSingleLine,
            text);
        p.restore();
    }
}

int GridWind::TextWidth(const std::string& text) const {
    return fontMetrics().horizontalAdvance(toQ(text));
}

// Returns true when a tip was shown, which makes viewportEvent end the event there. The rectangle
// given to showText makes the tip vanish once the pointer leaves the cell.
bool GridWind::showCellTip(const QPoint& at, const QPoint& global) {
    for (const auto& [rect, text] : m_CutCells)
        if (rect.contains(at)) {
            QToolTip::showText(global, text, viewport(), rect);
            return true;
        }
    QToolTip::hideText();
    return false;
}

void GridWind::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The height can grow but not shrink here: a font 18 pixels high turns rows of 20 into 22,
        // and going back to one of 14, which needs 18, leaves them at 22.
        m_Model->m_RowHeight = std::max(m_Model->m_RowHeight, fontMetrics().height() + 4);
        m_Model->FitColumns();
    }
}

void GridWind::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    m_Model->SetClientSize(viewport()->width(), viewport()->height());
}

// The undo group for edits made during an event: the one m_History supplies if it is set,
// otherwise the current one. It is asked again for each event, so the answer may change.
UndoGroup* GridWind::history() const { return m_History ? m_History() : CurrentUndoGroup(); }

bool GridWind::event(QEvent* event) {
    // Keys and focus changes may commit an edit.
    HistoryScope scope(history());
    return QAbstractScrollArea::event(event);
}

bool GridWind::viewportEvent(QEvent* event) {
    HistoryScope scope(history());
    if (event->type() == QEvent::Resize)
        m_Model->SetClientSize(viewport()->width(), viewport()->height());
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (showCellTip(help->pos(), help->globalPos())) return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void GridWind::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    m_Model->ButtonDown(KeyFlags(event->modifiers()), p.x(), p.y(), 1);
    event->accept();
}

void GridWind::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    m_Model->ButtonDown(KeyFlags(event->modifiers()), p.x(), p.y(), 3);
    event->accept();
}

void GridWind::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    m_Model->MouseMove(p.x(), p.y(), event->buttons() & Qt::LeftButton);
}

void GridWind::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_Model->ButtonUp();
}

void GridWind::keyPressEvent(QKeyEvent* event) {
    if (m_Model->KeyDown(GridKeyOf(event->key()))) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool GridWind::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_Editor) return QAbstractScrollArea::eventFilter(watched, event);
    HistoryScope scope(history());
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        const GridKey key = GridKeyOf(k->key());
        // Returning true keeps the key from the line edit, false lets it through. After either
        // Forward answer the grid's own KeyDown gets the key, as if it had been pressed there.
        switch (m_Model->EditorKeyDown(key, k->key())) {
        case EditorKeyAction::Ignore: return true;
        case EditorKeyAction::Edit: return false;
        case EditorKeyAction::CommitForward:
        case EditorKeyAction::CancelForward: m_Model->KeyDown(key); return true;
        }
        return false;
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(event);
        // The desktop's key repeat sends releases too; only a real one ends
        // the hold.
        if (!k->isAutoRepeat()) m_Model->EditorKeyUp(k->key());
        return false;
    }
    case QEvent::FocusOut: {
        auto* f = static_cast<QFocusEvent*>(event);
        // A context menu or a switch to another window takes the focus for a while; the edit stays
        // open through both.
        if (f->reason() != Qt::PopupFocusReason && f->reason() != Qt::ActiveWindowFocusReason)
            m_Model->EditorFocusLost();
        return false;
    }
    case QEvent::MouseMove: {
        // A selection drag goes on over the editor.
        auto* m = static_cast<QMouseEvent*>(event);
        // The position is relative to the editor, while the model counts from the viewport: 5, 5
        // in an editor placed at 100, 40 becomes 105, 45.
        const QPoint p = m_Editor->mapTo(viewport(), m->position().toPoint());
        m_Model->MouseMove(p.x(), p.y(), m->buttons() & Qt::LeftButton);
        return false;
    }
    default: return false;
    }
}

}  // namespace morvelin
