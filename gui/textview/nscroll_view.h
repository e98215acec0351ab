// The zoomed and scrolled base of the program views. The arithmetic lives
// in ScrollGeometry (core); this widget prepares each paint (font, line
// sizes, background), paints through the logical-to-device transform and
// drives its scroll bars from the core's rules.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QTransform>

#include "core/textview/scroll_geometry.h"

namespace morvelin {

class NScrollView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit NScrollView(QWidget* parent = nullptr);
    ~NScrollView() override;

    ScrollGeometry& Geometry() { return m_Geometry; }
    const ScrollGeometry& Geometry() const { return m_Geometry; }

    void ZoomIn();
    void ZoomOut();

    // device = (logical - scroll) × r
    QTransform LogicalTransform() const;
    LPoint DeviceToLogical(const QPoint& p) const;
    QRect LogicalToDevice(const LRect& r) const;
    // Repaints the part of the window that shows a logical rectangle.
    void InvalidateLogical(const LRect& r);
    // Scrolls so that the logical rectangle is visible.
    void EnsureVisible(const LRect& r);
    // Scrolls to a logical position (limited to the range).
    void ScrollTo(int x, int y);

signals:
    // What the window shows moved or changed its zoom (a scroll, a zoom).
    void ShownAreaMoved();

protected:
    virtual QFont GetFont() const = 0;
    virtual QColor GetBackgroundColour() const;
    // Draws in logical units; reports the extent through Geometry().
    virtual void DrawProgram(QPainter& painter) = 0;
    // Whether a scroll at the same zoom may move what the window shows and
    // paint only the strip that comes into view: the drawing must depend on
    // the logical position alone (nothing pinned to the window).
    virtual bool ScrollsByMoving() const { return false; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

    // The font the last paint used (unscaled: the painter scales it).
    const QFont& PaintFont() const { return m_PaintFont; }
    // The area the paint in progress covers, viewport coordinates.
    const QRect& PaintRect() const { return m_PaintRect; }

private:
    void onBarAction(ScrollBarKind kind, int action);
    void syncBars();
    // The device offset of the logical origin (what the transform subtracts).
    QPoint deviceOffset() const;
    // Shows the position now held: moves what the window shows by the
    // difference from m_ShownOffset, or paints it all again.
    void showMoved();

    ScrollGeometry m_Geometry;
    QFont m_PaintFont;
    QRect m_PaintRect;
    bool m_Syncing = false;
    // The zoom (0: nothing shown yet) and the device offset of what the
    // window shows, once the paints asked for are done.
    float m_ShownRatio = 0.0f;
    QPoint m_ShownOffset;
};

}  // namespace morvelin
