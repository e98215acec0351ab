/*
 * Draws coloured child windows over placeholder controls and reacts to double-clicks on them. Each
 * window is a sibling of its control and copies the control's rectangle in follow, first on
 * creation and then on the control's move and resize events. The base class handles placement and
 * the mouse and calls the virtual action; the derived classes replace the painting and open the
 * colour chooser.
 */
#include "gui/prefs/screen_window.h"

#include <QColorDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "gui/prefs/qt_prefs.h"

namespace morvelin {

ScreenWind::ScreenWind(QWidget* control, uint32_t colour, int flags)
    : QWidget(control->parentWidget()), m_Colour(colour), m_Control(control), m_Flags(flags) {
    if (flags & kTransparent) setAttribute(Qt::WA_TranslucentBackground);
    follow();
    control->installEventFilter(this);
    if (flags & kHideControl) {
        // The control keeps its place in the layout so the window can take it.
        QSizePolicy p = control->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        control->setSizePolicy(p);
        control->hide();
    }
    raise();
    // A child made after its parent is already visible stays hidden until it is shown explicitly.
    show();
}

ScreenWind* ScreenWind::Create(QWidget* control, uint32_t colour, int flags) {
    // The window becomes a child of the control's parent, so a control without one cannot be
    // covered.
    if (!control || !control->parentWidget()) return nullptr;
    return new ScreenWind(control, colour, flags);
}

void ScreenWind::follow() {
    QRect r = m_Control->geometry();
    // Moving the top keeps the bottom edge: a 48 × 34 control gives a 48 × 24 window. With
    // kEnlarge10 as well, the top ends where it began.
    if (m_Flags & kTopDown10) r.setTop(r.top() + 10);
    if (m_Flags & kEnlarge10) r.adjust(-10, -10, 10, 10);
    setGeometry(r);
}

bool ScreenWind::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_Control && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        follow();
    // False lets the control handle the event itself as well.
    return false;
}

void ScreenWind::SetColour(uint32_t colour) {
    m_Colour = colour;
    update();
}

void ScreenWind::SetShown(bool shown) {
    if (shown == m_Shown) return;
    m_Shown = shown;
    update();
}

void ScreenWind::paintEvent(QPaintEvent*) {
    if (m_Flags & kTransparent) return;
    QPainter p(this);
    p.fillRect(rect(), ToQColor(m_Colour));
}

void ScreenWind::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) action();
}

FramedColourBox* FramedColourBox::Create(QWidget* control, uint32_t colour, int flags) {
    if (!control || !control->parentWidget()) return nullptr;
    return new FramedColourBox(control, colour, flags);
}

void FramedColourBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(m_Shown ? ToQColor(m_Colour) : QColor(192, 192, 192));
    // A two-pixel pen centred on the edge: one pixel in from the top and
    // left, and the far edges just inside the window.
    p.drawRect(QRectF(1, 1, width() - 2, height() - 2));
}

ColourSwatch* ColourSwatch::Create(QWidget* control, uint32_t colour,
                                   std::function<void(uint32_t)> chosen) {
    if (!control || !control->parentWidget()) return nullptr;
    auto* s = new ColourSwatch(control, colour, kHideControl | kTopDown10);
    s->m_Chosen = std::move(chosen);
    s->setObjectName(QStringLiteral("swatch") + control->objectName());
    s->setCursor(Qt::PointingHandCursor);
    s->setToolTip(QStringLiteral("Double-click to choose the colour"));
    return s;
}

void ColourSwatch::action() {
    QColorDialog dlg(ToQColor(m_Colour), window());
    dlg.setObjectName(QStringLiteral("ColourChooser"));
    if (dlg.exec() != QDialog::Accepted) return;
    // The colour is set before the callback runs, so the callback receives the colour already on
    // show. Cancel leaves both untouched.
    SetColour(FromQColor(dlg.selectedColor()));
    if (m_Chosen) m_Chosen(m_Colour);
}

}  // namespace morvelin
