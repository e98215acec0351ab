// The Qt side of RememberedPlacement: a window that reopens where the user
// left it.
//
// Attached to a window with a [Pallisk] key, the helper moves and sizes
// the window to the remembered rectangle (moved onto today's screens when
// it lies off them) before it is first shown; with no rectangle stored,
// the window opens where the platform puts it. Whenever the window is
// moved or resized while it is shown, the rectangle follows it and is
// stored at once, and anchored controls keep their distances from the
// right and bottom edges of the client area. The rectangle is the
// window's position with its client size, so it is restored exactly.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <vector>

#include "core/prefs/remembered.h"

class QWidget;

namespace morvelin {

Rect16 ToRect16(const QRect& rect);
QRect ToQRect(const Rect16& rect);
// The usable area of every screen of the desktop.
std::vector<Rect16> ScreenRectangles();

class WindowPlacement : public QObject {
    Q_OBJECT
public:
    // Owned by `window`; `key` is one of the [Pallisk] placement keys.
    WindowPlacement(QWidget* window, const char* key);
    // The rectangle is written, unless the window was never shown and had
    // none remembered (it would keep the place of a window never seen).
    ~WindowPlacement() override;

    // Keeps `control`'s right and/or bottom edge at its current distance
    // from the client area's edge when the window is resized; its left and
    // top edges stay. For controls that no layout manages.
    void Anchor(QWidget* control, bool anchorRight, bool anchorBottom);

    const RememberedPlacement& Placement() const { return m_Placement; }

    // The helper attached to `window`, or nullptr.
    static WindowPlacement* Of(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    QRect windowRect() const;

    QWidget* m_Window;
    RememberedPlacement m_Placement;
    bool m_Applied = false;  // a remembered rectangle was applied
    bool m_Shown = false;
    std::vector<QPointer<QWidget>> m_Controls;
};

}  // namespace morvelin
