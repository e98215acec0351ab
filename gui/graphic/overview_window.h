// View > Overview: a small window with the whole program of the active
// graphic drawn to fit, the part the graphic view shows as a rectangle
// one can drag, and a click that centres the view there. It looks at the
// active view a few times a second and draws again when the program, the
// selection, the view's place or the active document changed.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>

#include "core/textview/scroll_geometry.h"

class QTimer;

namespace morvelin {

class GrafView;

class OverviewWindow : public QWidget {
    Q_OBJECT
public:
    // The one overview (made on first use).
    static OverviewWindow* Instance(QWidget* parent);
    static OverviewWindow* Existing();

    // The graphic it shows: the frame's active view when it is a graphic.
    GrafView* Shown() const;
    // The visible area's rectangle in the window's pixels.
    QRectF VisibleRect() const;
    // Looks at the active view now (the timer does it a few times a second).
    void Follow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    explicit OverviewWindow(QWidget* parent);
    // The fit: logical units to the window's pixels.
    float fitRatio() const;
    QPointF toWindow(LPoint logical) const;
    LPoint toLogical(QPointF window) const;
    void centreAt(QPointF window);

    QPointer<GrafView> m_View;
    QTimer* m_Timer;
    std::array<uint64_t, 10> m_Seen{};
    bool m_Dragging = false;
    QPointF m_GrabOffset;  // from the rectangle's top-left to the pointer
};

}  // namespace morvelin
