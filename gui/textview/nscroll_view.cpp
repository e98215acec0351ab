#include "gui/textview/nscroll_view.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

namespace morvelin {

NScrollView::NScrollView(QWidget* parent) : QAbstractScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    // Every paint fills what it paints: a scroll can move the pixels.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int a) { onBarAction(ScrollBarKind::Horizontal, a); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int a) { onBarAction(ScrollBarKind::Vertical, a); });
}

NScrollView::~NScrollView() = default;

QColor NScrollView::GetBackgroundColour() const { return Qt::white; }

// The bars are left alone here, because the repaint ends by syncing them to the new scale.
void NScrollView::ZoomIn() {
    m_Geometry.ZoomIn();
    viewport()->update();
}

void NScrollView::ZoomOut() {
    m_Geometry.ZoomOut();
    viewport()->update();
}

QTransform NScrollView::LogicalTransform() const {
    const double r = m_Geometry.Ratio();
    // Same truncation as the core's mapping of the scroll offset.
    QTransform t;
    // Points are scaled first and then shifted by whole pixels. With r = 1.5 and ScrollX = 5 the
    // shift is trunc(7.5) = 7, so logical x = 10 lands on 15 - 7 = 8.
    t.translate(-std::trunc(r * m_Geometry.ScrollX()), -std::trunc(r * m_Geometry.ScrollY()));
    t.scale(r, r);
    return t;
}

LPoint NScrollView::DeviceToLogical(const QPoint& p) const {
    return m_Geometry.DeviceToLogical(LPoint{p.x(), p.y()});
}

QRect NScrollView::LogicalToDevice(const LRect& r) const {
    LRect d = r;
    m_Geometry.LogicalToDevice(d);
    // QRect built from two points includes both corners: left 10 and right 20 give a width of 11.
    return QRect(QPoint(d.left, d.top), QPoint(d.right, d.bottom));
}

void NScrollView::InvalidateLogical(const LRect& r) {
    if (r.isEmpty()) return;
    viewport()->update(LogicalToDevice(r).adjusted(-2, -2, 2, 2));
}

void NScrollView::EnsureVisible(const LRect& r) {
    if (m_Geometry.EnsureVisible(r)) {
        syncBars();
        viewport()->update();
    }
}

void NScrollView::ScrollTo(int x, int y) {
    m_Geometry.SetScrollPosition(x, y);
    syncBars();
    showMoved();
}

QPoint NScrollView::deviceOffset() const {
    const double r = m_Geometry.Ratio();
    return QPoint(int(std::trunc(r * m_Geometry.ScrollX())),
                  int(std::trunc(r * m_Geometry.ScrollY())));
}

void NScrollView::showMoved() {
    const QPoint d = m_ShownOffset - deviceOffset();
    m_ShownOffset = deviceOffset();
    if (!d.isNull() || m_ShownRatio != m_Geometry.Ratio()) emit ShownAreaMoved();
    // At another zoom than the one shown, or for a view that draws things
    // pinned to the window, everything is painted again.
    if (!ScrollsByMoving() || m_ShownRatio != m_Geometry.Ratio()) {
        viewport()->update();
        return;
    }
    if (d.isNull()) return;
    if (std::abs(d.x()) >= viewport()->width() || std::abs(d.y()) >= viewport()->height()) {
        viewport()->update();
        return;
    }
    // The pixels move (and any part waiting to be painted with them); only
    // the strip uncovered is painted. The window's children stay.
    viewport()->scroll(d.x(), d.y(), viewport()->rect());
}

void NScrollView::paintEvent(QPaintEvent* event) {
    m_PaintRect = event->rect();
    // A zoom, or a scroll that did not go through showMoved (EnsureVisible).
    if (m_ShownRatio != 0.0f &&
        (m_ShownRatio != m_Geometry.Ratio() || m_ShownOffset != deviceOffset()))
        emit ShownAreaMoved();
    QPainter painter(viewport());
    const QColor bg = GetBackgroundColour();
    painter.fillRect(viewport()->rect(), bg);
    m_Geometry.SetClientSize(viewport()->width(), viewport()->height());

    // 1-2. Font and line sizes from the text "Ky".
    m_PaintFont = GetFont();
    const QFontMetrics fm(m_PaintFont);
    const QString ky = QStringLiteral("Ky");
    m_Geometry.SetLineSizes(fm.horizontalAdvance(ky) / 2, fm.height());

    // 3-5. Draw in logical units on the background colour.
    painter.setFont(m_PaintFont);
    painter.setBackground(bg);
    painter.setBrush(bg);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setTransform(LogicalTransform());
    DrawProgram(painter);
    painter.end();
    m_ShownRatio = m_Geometry.Ratio();

    // The drawing may have shrunk (zoom out, deletions): keep the position
    // inside the new range, and show the whole window at the new position
    // when that moved it.
    const QPoint drawnAt = deviceOffset();
    m_Geometry.SetScrollPosition(m_Geometry.ScrollX(), m_Geometry.ScrollY());
    m_ShownOffset = deviceOffset();
    if (m_ShownOffset != drawnAt) viewport()->update();

    // 6. Scroll bar visibility.
    if (m_Geometry.UpdateBars()) {
        setVerticalScrollBarPolicy(m_Geometry.VerticalBarShown() ? Qt::ScrollBarAlwaysOn
                                                                 : Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(m_Geometry.HorizontalBarShown() ? Qt::ScrollBarAlwaysOn
                                                                     : Qt::ScrollBarAlwaysOff);
    }
    // 7. Ranges and thumbs follow the position.
    m_Geometry.TakeScrollReset();
    syncBars();
}

void NScrollView::syncBars() {
    // Setting a range or value makes Qt call scrollContentsBy; the flag stops those calls from
    // feeding half-updated bars back into the geometry.
    m_Syncing = true;
    struct Bar {
        QScrollBar* bar;
        ScrollBarKind kind;
    } bars[] = {{horizontalScrollBar(), ScrollBarKind::Horizontal},
                {verticalScrollBar(), ScrollBarKind::Vertical}};
    for (const Bar& b : bars) {
        // The bar's range is the scroll range in logical units, so a thumb
        // position is a scroll position and the thumb's length shows the page.
        const int maximum = m_Geometry.Maximum(b.kind);
        // The range goes in before the value, because setValue clamps to the current range: 150
        // would become 99 under an old maximum of 99.
        b.bar->setRange(0, maximum);
        b.bar->setPageStep(std::max(1, m_Geometry.Page(b.kind)));
        b.bar->setSingleStep(b.kind == ScrollBarKind::Horizontal ? m_Geometry.LineSizeH()
                                                                 : m_Geometry.LineSizeV());
        const ScrollResult r = m_Geometry.Scroll(b.kind, ScrollCode::Resync, 0, 0, maximum);
        b.bar->setValue(r.thumb);
    }
    m_Syncing = false;
}

void NScrollView::onBarAction(ScrollBarKind kind, int action) {
    QScrollBar* bar =
        kind == ScrollBarKind::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    ScrollCode code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = ScrollCode::LineUp; break;
    case QAbstractSlider::SliderSingleStepAdd: code = ScrollCode::LineDown; break;
    case QAbstractSlider::SliderPageStepSub: code = ScrollCode::PageUp; break;
    case QAbstractSlider::SliderPageStepAdd: code = ScrollCode::PageDown; break;
    case QAbstractSlider::SliderMove: code = ScrollCode::ThumbTrack; break;
    case QAbstractSlider::SliderToMinimum: code = ScrollCode::Top; break;
    case QAbstractSlider::SliderToMaximum: code = ScrollCode::Bottom; break;
    default: return;
    }
    const ScrollResult r =
        m_Geometry.Scroll(kind, code, bar->sliderPosition(), bar->minimum(), bar->maximum());
    bar->setSliderPosition(r.thumb);
    if (r.moved) showMoved();
}

void NScrollView::scrollContentsBy(int, int) {
    if (m_Syncing) return;
    // The bars moved by other means (keyboard on the bar, wheel): follow them.
    const ScrollResult h = m_Geometry.Scroll(
        ScrollBarKind::Horizontal, ScrollCode::ThumbTrack, horizontalScrollBar()->value(),
        horizontalScrollBar()->minimum(), horizontalScrollBar()->maximum());
    const ScrollResult v = m_Geometry.Scroll(
        ScrollBarKind::Vertical, ScrollCode::ThumbTrack, verticalScrollBar()->value(),
        verticalScrollBar()->minimum(), verticalScrollBar()->maximum());
    if (h.moved || v.moved) showMoved();
}

void NScrollView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl + wheel zooms, as in other desktop editors.
        if (event->angleDelta().y() > 0)
            ZoomIn();
        else if (event->angleDelta().y() < 0)
            ZoomOut();
        event->accept();
        return;
    }
    const int steps = event->angleDelta().y() / 40;  // three lines per notch
    if (steps != 0) {
        // A notch away from the user is 120, so 120 / 40 = 3 steps; from ScrollY 100 with a line
        // of 16, y becomes 52.
        const int y = m_Geometry.ScrollY() - steps * m_Geometry.LineSizeV();
        ScrollTo(m_Geometry.ScrollX(), y);
    }
    const int hsteps = event->angleDelta().x() / 40;
    if (hsteps != 0)
        ScrollTo(m_Geometry.ScrollX() - hsteps * m_Geometry.LineSizeH(), m_Geometry.ScrollY());
    event->accept();
}

void NScrollView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The page size depends on the viewport, so the client size must be stored before the bars are
    // synced.
    m_Geometry.SetClientSize(viewport()->width(), viewport()->height());
    syncBars();
}

}  // namespace morvelin
