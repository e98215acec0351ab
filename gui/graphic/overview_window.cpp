/*
 * Keeps a scaled-down drawing of the active graphic view in step with it by polling. A timer calls
 * Follow, which packs the view's state into an array of numbers and asks for a repaint when that
 * array differs from the last one. Painting and the mouse share one mapping, fitRatio with
 * toWindow and toLogical, so a point clicked matches the point drawn. The mouse handlers scroll
 * the view itself and then call Follow at once, so the rectangle does not wait for the next tick.
 */
#include "gui/graphic/overview_window.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "core/graphic/graphic_geometry.h"
#include "core/prefs/colours.h"
#include "core/program/ndr_file.h"
#include "core/textview/module_selection.h"
#include "gui/app/main_frame.h"
#include "gui/app/morvelin_app.h"
#include "gui/app/morvelin_doc.h"
#include "gui/graphic/graphic_painter.h"
#include "gui/graphic/graphic_view.h"

namespace morvelin {

namespace {
// A QPointer goes null when the window is destroyed, so the next Instance makes a new one; the
// parent passed in counts only then.
QPointer<OverviewWindow> g_Overview;
constexpr int kMargin = 6;  // pixels round the picture
}  // namespace

OverviewWindow* OverviewWindow::Instance(QWidget* parent) {
    if (!g_Overview) g_Overview = new OverviewWindow(parent);
    return g_Overview;
}

OverviewWindow* OverviewWindow::Existing() { return g_Overview; }

GrafView* OverviewWindow::Shown() const { return m_View; }

OverviewWindow::OverviewWindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("OverviewWindow"));
    setWindowTitle(QStringLiteral("Overview"));
    setAccessibleName(QStringLiteral("Overview"));
    setWhatsThis(
        QStringLiteral("The whole program. The rectangle is the part the graphic view "
                       "shows: drag it to move the view, or click to centre the view "
                       "there."));
    resize(320, 220);
    m_Timer = new QTimer(this);
    m_Timer->setInterval(200);
    connect(m_Timer, &QTimer::timeout, this, &OverviewWindow::Follow);
    m_Timer->start();
}

void OverviewWindow::Follow() {
    // Hidden, it holds on to no view (one may retire meanwhile).
    if (!isVisible()) {
        m_View = nullptr;
        return;
    }
    GrafView* v = nullptr;
    if (CMorvelinApp* app = CMorvelinApp::Instance())
        if (CMainFrame* f = app->MainFrame()) v = qobject_cast<GrafView*>(f->ActiveView());
    // The pointers are only compared as numbers, never followed. Each scroll coordinate is cast to
    // 32 bits first, or a negative y would spread its sign over the x half. The ratio is kept in
    // steps of 1/4096, so 0.5 becomes 2048.
    std::array<uint64_t, 10> now{};
    if (v) {
        const NdrFile* p = v->GetDocument()->Program();
        const ModuleSelection& s = v->Selection();
        now = {
            uint64_t(reinterpret_cast<uintptr_t>(v)),
            ModelGeneration(),
            p ? p->Generation() : 0,
            uint64_t(reinterpret_cast<uintptr_t>(s.First())),
            uint64_t(reinterpret_cast<uintptr_t>(s.SelectedField())),
            uint64_t(s.Count()),
            uint64_t(uint32_t(v->Geometry().ScrollX())) << 32 | uint32_t(v->Geometry().ScrollY()),
            uint64_t(v->Geometry().Ratio() * 4096),
            uint64_t(uint32_t(v->viewport()->width())) << 32 | uint32_t(v->viewport()->height()),
            uint64_t(v->Dragging())};
    }
    if (v != m_View || now != m_Seen) {
        m_View = v;
        m_Seen = now;
        update();
    }
}

// The smaller of the two ratios lets the whole picture fit. A 320 by 220 window leaves 308 by 208
// pixels, so extents of 3080 by 1040 give 0.1 and 0.2, and 0.1 is used. The extents count as at
// least 1, which keeps an empty program from dividing by zero.
float OverviewWindow::fitRatio() const {
    if (!m_View) return 1.0f;
    const GraphicLayout& g = m_View->Graphic();
    const float w = float(std::max(1, g.ExtentX())), h = float(std::max(1, g.ExtentY()));
    return std::min((width() - 2 * kMargin) / w, (height() - 2 * kMargin) / h);
}

QPointF OverviewWindow::toWindow(LPoint l) const {
    const float r = fitRatio();
    return QPointF(kMargin + l.x * r, kMargin + l.y * r);
}

LPoint OverviewWindow::toLogical(QPointF w) const {
    // A window no larger than its margins makes the ratio zero or negative; the lower bound keeps
    // the division valid.
    const float r = std::max(fitRatio(), 1e-6f);
    return LPoint{int((w.x() - kMargin) / r), int((w.y() - kMargin) / r)};
}

QRectF OverviewWindow::VisibleRect() const {
    if (!m_View) return QRectF();
    const ScrollGeometry& g = m_View->Geometry();
    const float vr = g.Ratio();
    const LPoint a{g.ScrollX(), g.ScrollY()};
    // Viewport pixels divided by the view's own ratio are logical units: 800 pixels at 0.5 show
    // 1600 units, which at a fit of 0.1 are 160 pixels here.
    const LPoint b{g.ScrollX() + int(m_View->viewport()->width() / vr),
                   g.ScrollY() + int(m_View->viewport()->height() / vr)};
    return QRectF(toWindow(a), toWindow(b));
}

void OverviewWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    if (!m_View) {
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No graphic is active"));
        return;
    }
    NdrFile* p = m_View->GetDocument()->Program();
    if (!p) return;
    const GraphicLayout& g = m_View->Graphic();
    const float r = fitRatio();
    painter.save();
    // Moving before scaling keeps the margin in window pixels, as toWindow has it.
    painter.translate(kMargin, kMargin);
    painter.scale(r, r);
    GraphicPaintState st;
    st.selection = &m_View->Selection();
    st.drawWires = !m_View->Dragging();
    st.level = uint8_t(m_View->GetDocument()->NestingLevel());
    st.font = m_View->GraphicsFont();
    st.dark = DarkLook();
    PaintGraphic(painter, g, *p, st, LRect{-kS, -kS, g.ExtentX() + kS, g.ExtentY() + kS});
    // Back to window pixels, which VisibleRect and the pen's width are given in.
    painter.restore();
    QPen pen(palette().highlight().color(), 2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(VisibleRect());
}

void OverviewWindow::centreAt(QPointF w) {
    if (!m_View) return;
    const LPoint l = toLogical(w);
    const float vr = m_View->Geometry().Ratio();
    // ScrollTo takes the top left corner, so half the visible size comes off: centring on x 1000
    // with 800 pixels at 0.5 scrolls to 200.
    m_View->ScrollTo(l.x - int(m_View->viewport()->width() / vr / 2),
                     l.y - int(m_View->viewport()->height() / vr / 2));
    Follow();
}

void OverviewWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_View) return;
    const QPointF at = event->position();
    const QRectF visible = VisibleRect();
    // A click outside the rectangle centres the view there; either way the
    // rectangle then follows the pointer until the release.
    if (!visible.contains(at)) centreAt(at);
    // Asked again, because centreAt may just have moved the rectangle.
    m_GrabOffset = at - VisibleRect().topLeft();
    m_Dragging = true;
}

void OverviewWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!m_Dragging || !m_View) return;
    // Taking off the grab offset gives the rectangle's top left, so the rectangle does not jump to
    // the pointer.
    const LPoint l = toLogical(event->position() - m_GrabOffset);
    m_View->ScrollTo(l.x, l.y);
    Follow();
}

void OverviewWindow::mouseReleaseEvent(QMouseEvent*) { m_Dragging = false; }

}  // namespace morvelin
