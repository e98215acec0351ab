/*
 * Shows a short text in a small bubble over its parent widget and takes it away when the pointer
 * moves on. ShowAt sizes and places the bubble, and the event filter on the parent hides it again.
 * The bubble is transparent to the mouse, so clicks and moves reach the parent, where the filter
 * sees them.
 */
#include "gui/textview/bubble_window.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace morvelin {

BubbleWind::BubbleWind(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BubbleWind"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    // The parent must not be null: it is watched here, and the other methods measure against it.
    parent->installEventFilter(this);
}

void BubbleWind::ShowAt(const QPoint& anchor, const QString& text, const QRect& item) {
    m_Text = text;
    m_Item = item;
    if (text.isEmpty()) {
        hide();
        return;
    }
    const QFontMetrics fm(font());
    // A text 60 wide and 14 high gives a bubble of 70 by 24.
    const QSize size(fm.horizontalAdvance(text) + 2 * kMargin, fm.height() + 2 * kMargin);
    int x = anchor.x() + 8;
    int y = anchor.y() - size.height() / 2;
    // An item near the right or bottom edge still gets a bubble that can
    // be read: it is kept inside the window (over the item's left side,
    // or above the item, rather than cut off).
    const QWidget* p = parentWidget();
    // In a parent 300 wide, a bubble of 70 at x 258 would end at 328, so it moves to 230.
    if (x + size.width() > p->width()) x = std::max(0, p->width() - size.width());
    if (y + size.height() > p->height()) {
        // With an item top of 280 and a bubble height of 24 this is 254, which leaves a gap of 2
        // above the item.
        const int above = (item.isValid() ? item.top() : anchor.y()) - 2 - size.height();
        y = std::max(0, std::min(above, p->height() - size.height()));
    }
    y = std::max(0, y);
    setGeometry(x, y, size.width(), size.height());
    raise();
    show();
    update();
}

bool BubbleWind::MayShow() const {
    const QWidget* p = parentWidget();
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
    if (!p->isVisible() || !p->underMouse()) return false;
    return p->rect().contains(p->mapFromGlobal(QCursor::pos()));
}

bool BubbleWind::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && isVisible()) {
        switch (event->type()) {
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu: hide(); break;
        case QEvent::MouseMove: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // Two pixels of leeway keep a small tremor at the item's edge from hiding the bubble.
            if (!m_Item.adjusted(-2, -2, 2, 2).contains(at)) hide();
            break;
        }
        default: break;
        }
    }
    // Hiding does not use the event up; the parent still gets the click or the wheel.
    return QWidget::eventFilter(watched, event);
}

void BubbleWind::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(120, 110, 40));
    p.setBrush(QColor(255, 255, 160));
    // The half-pixel inset puts the one-pixel outline on pixel centres, so the right and bottom
    // edges are not cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setPen(Qt::black);
    p.drawText(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin),
               Qt::AlignLeft | Qt::AlignVCenter, m_Text);
}

}  // namespace morvelin
