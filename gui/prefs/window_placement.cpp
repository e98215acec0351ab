/*
 * Ties a window's position and size to a RememberedPlacement. The constructor attaches the key,
 * applies a remembered rectangle if there is one, and then watches the window through an event
 * filter. Show, Move and Resize events lead to follow(), which stores the rectangle when it has
 * changed; a Resize first puts the anchored controls in place.
 */
#include "gui/prefs/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace morvelin {

Rect16 ToRect16(const QRect& r) {
    // Values beyond 16 bits stop at the limit instead of wrapping: 40000 becomes 32767. Right and
    // bottom are exclusive, so left 10 with width 300 gives 310, where QRect::right() would give
    // 309.
    auto c = [](int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
    return Rect16{c(r.left()), c(r.top()), c(r.left() + r.width()), c(r.top() + r.height())};
}

QRect ToQRect(const Rect16& r) { return QRect(r.left, r.top, r.width(), r.height()); }

std::vector<Rect16> ScreenRectangles() {
    std::vector<Rect16> out;
    for (QScreen* s : QGuiApplication::screens()) out.push_back(ToRect16(s->availableGeometry()));
    return out;
}

WindowPlacement::WindowPlacement(QWidget* window, const char* key)
    : QObject(window), m_Window(window) {
    setObjectName(QStringLiteral("WindowPlacement"));
    m_Applied = m_Placement.Attach(key, ToRect16(windowRect()), ScreenRectangles());
    if (m_Applied) {
        const QRect r = ToQRect(m_Placement.Rectangle());
        m_Window->resize(r.size());
        m_Window->move(r.topLeft());
    }
    // Installed after the resize and move above, so applying the remembered rectangle does not
    // come back through the filter.
    m_Window->installEventFilter(this);
}

WindowPlacement::~WindowPlacement() {
    // As a child this usually runs while the window is being destroyed, so it goes by the two
    // flags and does not ask the window.
    if (!m_Shown && !m_Applied) m_Placement.Detach();
}

WindowPlacement* WindowPlacement::Of(const QWidget* window) {
    return window ? window->findChild<WindowPlacement*>(QStringLiteral("WindowPlacement"),
                                                        Qt::FindDirectChildrenOnly)
                  : nullptr;
}

QRect WindowPlacement::windowRect() const { return QRect(m_Window->pos(), m_Window->size()); }

void WindowPlacement::Anchor(QWidget* control, bool anchorRight, bool anchorBottom) {
    if (!control) return;
    const QSize client = m_Window->size();
    // The record's index is the control's place in m_Controls. The two lists must grow together,
    // because the Resize handler pairs them by index.
    m_Placement.Anchor(int(m_Controls.size()), anchorRight, anchorBottom,
                       ToRect16(control->geometry()), client.width(), client.height());
    m_Controls.emplace_back(control);
}

void WindowPlacement::follow() {
    if (!m_Window->isVisible()) return;
    const Rect16 now = ToRect16(windowRect());
    // An unchanged rectangle is not stored again, for example when Show follows a placement that
    // was applied exactly.
    if (now == m_Placement.Rectangle()) return;
    m_Placement.WindowChanged(now);
    m_Placement.Store();
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_Window) return false;
    switch (event->type()) {
    case QEvent::Show:
        // Shown where the platform put it: that is the rectangle to keep.
        m_Shown = true;
        follow();
        break;
    case QEvent::Move: follow(); break;
    case QEvent::Resize: {
        const QSize client = m_Window->size();
        const auto& records = m_Placement.AnchoredControls();
        for (size_t i = 0; i < records.size() && i < m_Controls.size(); ++i) {
            QWidget* c = m_Controls[i];
            // A deleted control leaves a null entry that is skipped, not removed, so the later
            // indexes still match their records.
            if (!c) continue;
            c->setGeometry(ToQRect(RememberedPlacement::AnchoredRect(
                records[i], ToRect16(c->geometry()), client.width(), client.height())));
        }
        follow();
        break;
    }
    default: break;
    }
    return false;
}

}  // namespace morvelin
