#include "gui/textview/bubble_window.h"

#include <QFontMetrics>
#include <QPainter>

namespace morvelin {

BubbleWind::BubbleWind(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BubbleWind"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void BubbleWind::ShowAt(const QPoint& anchor, const QString& text) {
    m_Text = text;
    if (text.isEmpty()) {
        hide();
        return;
    }
    const QFontMetrics fm(font());
    const QSize size(fm.horizontalAdvance(text) + 2 * kMargin, fm.height() + 2 * kMargin);
    setGeometry(anchor.x() + 8, anchor.y() - size.height() / 2, size.width(), size.height());
    raise();
    show();
    update();
}

void BubbleWind::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(120, 110, 40));
    p.setBrush(QColor(255, 255, 160));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setPen(Qt::black);
    p.drawText(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin),
               Qt::AlignLeft | Qt::AlignVCenter, m_Text);
}

}  // namespace morvelin
