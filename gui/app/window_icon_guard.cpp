#include "gui/app/window_icon_guard.h"

#include <QEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>

namespace morvelin {

namespace {

class IconGuard : public QObject {
public:
    explicit IconGuard(QMdiSubWindow* window) : QObject(window), m_Window(window) {
        window->installEventFilter(this);
        // A press on the icon opens the window menu, so the second click
        // of a double click lands in that menu, which closes the window on
        // a double click (on the icon outside it, or on any item).
        if (QMenu* menu = window->systemMenu()) {
            m_Menu = menu;
            menu->installEventFilter(this);
        }
        // Maximized, the window's icon stands in the menu bar's left
        // corner: taken once it is there.
        connect(window, &QMdiSubWindow::windowStateChanged, this,
                [this] { QTimer::singleShot(0, this, [this] { watchMenuBarIcon(); }); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonDblClick) return false;
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) return false;
        if (watched == m_Window) return onTitleBarIcon(e->position().toPoint());
        return watched == m_Menu || watched == m_MenuBarIcon;
    }

private:
    // The icon's place in the title bar, as the style lays the bar out.
    bool onTitleBarIcon(const QPoint& at) const {
        if (!m_Window || m_Window->isMaximized()) return false;
        QStyleOptionTitleBar opt;
        opt.initFrom(m_Window);
        opt.subControls = QStyle::SC_All;
        opt.titleBarFlags = m_Window->windowFlags();
        opt.titleBarState = int(m_Window->windowState());
        opt.icon = m_Window->windowIcon();
        opt.text = m_Window->windowTitle();
        QStyle* style = m_Window->style();
        const int height = style->pixelMetric(QStyle::PM_TitleBarHeight, &opt, m_Window);
        opt.rect = QRect(0, 0, m_Window->width(), height);
        if (style->hitTestComplexControl(QStyle::CC_TitleBar, &opt, at, m_Window) ==
            QStyle::SC_TitleBarSysMenu)
            return true;
        // Styles differ by a few pixels in where they put the bar's frame:
        // the square at the bar's left end is the icon's in any of them.
        const QRect icon =
            style->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarSysMenu, m_Window);
        return icon.isValid() && at.y() < height + 4 && at.x() < icon.right() + 4;
    }
    void watchMenuBarIcon() {
        if (!m_Window || !m_Window->isMaximized()) return;
        auto* main = qobject_cast<QMainWindow*>(m_Window->window());
        QMenuBar* bar = main ? main->menuBar() : nullptr;
        QWidget* corner = bar ? bar->cornerWidget(Qt::TopLeftCorner) : nullptr;
        if (!corner || corner == m_MenuBarIcon) return;
        m_MenuBarIcon = corner;
        corner->installEventFilter(this);
    }

    QPointer<QMdiSubWindow> m_Window;
    QPointer<QMenu> m_Menu;
    QPointer<QWidget> m_MenuBarIcon;
};

}  // namespace

void KeepOpenOnIconDoubleClick(QMdiSubWindow* window) {
    if (window) new IconGuard(window);
}

}  // namespace morvelin
