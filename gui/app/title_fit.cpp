#include "gui/app/title_fit.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace morvelin {

int TitleWidth(const QWidget* window) {
    const QString title = window->windowTitle();
    if (title.isEmpty()) return 0;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics fm(font);
    // The bar's buttons are about as wide as the bar is high: the icon on
    // the left, minimise, maximise and close on the right, and a margin at
    // each end and between the title and the buttons.
    const int button = fm.height() + 8;
    const int need = fm.horizontalAdvance(title) + 4 * button + 3 * 8;
    const QScreen* screen = window->screen();
    if (!screen) return need;
    return std::min(need, screen->availableGeometry().width());
}

void FitTitle(QWidget* window) {
    const int need = TitleWidth(window);
    if (window->width() >= need) return;
    if (window->minimumWidth() == window->maximumWidth())
        window->setFixedWidth(need);
    else
        window->resize(need, window->height());
}

bool MessageBox::event(QEvent* event) {
    const bool done = QMessageBox::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::WindowTitleChange)
        fitWidth();
    return done;
}

void MessageBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    fitWidth();
}

void MessageBox::changeEvent(QEvent* event) {
    QMessageBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fitWidth();
}

void MessageBox::fitWidth() {
    if (!isVisible()) return;
    int need = TitleWidth(this);
    // A QMessageBox wraps its informative text at the width of its main
    // text, which for a short text ("OK") breaks a path in the detail over
    // many lines: the detail gets the width it needs, up to the width at
    // which a box wraps its main text.
    const auto* detail = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (detail && !detail->text().isEmpty() && detail->width() > 0) {
        int natural = 0;
        for (const QString& line : detail->text().split(QLatin1Char('\n')))
            natural = std::max(natural, detail->fontMetrics().horizontalAdvance(line));
        // Advances are rounded: a line exactly as wide as its rounded
        // advance may still wrap.
        natural += 2;
        const QScreen* s = screen();
        const int limit = std::min(500, s ? s->availableGeometry().width() / 2 : 500);
        need = std::max(need, std::min(natural, limit) + width() - detail->width());
    }
    if (width() >= need) return;
    // The height the box's texts take at the new width, as the box
    // computes it for its own.
    int height = this->height();
    if (QLayout* l = layout()) {
        l->activate();
        height =
            l->hasHeightForWidth() ? l->totalHeightForWidth(need) : l->totalMinimumSize().height();
    }
    setFixedSize(need, height);
    // The new size asks for a layout again; it is the one just made.
    QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
}

}  // namespace morvelin
