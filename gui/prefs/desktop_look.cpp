/*
 * Gives the application the Fusion style and keeps the core's light or dark setting in step with
 * the application palette. Follow is the entry point and needs an existing QApplication. It sets
 * style and palette and calls apply, which judges the palette, tells the core, adjusts the dialogs
 * and announces the change. Later palette changes reach apply through an event filter on the
 * application, with m_Applying shutting out those that apply causes itself.
 */
#include "gui/prefs/desktop_look.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <cstdlib>

#include "core/prefs/colours.h"
#include "gui/prefs/qt_prefs.h"

namespace morvelin {

namespace {
DesktopLook* g_Look = nullptr;
}  // namespace

DesktopLook::DesktopLook(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

DesktopLook* DesktopLook::Instance() {
    if (!g_Look) {
        g_Look = new DesktopLook(qApp);
        // The application deletes the object as its child; clearing the pointer keeps Instance
        // from returning a dead one.
        connect(g_Look, &QObject::destroyed, [] { g_Look = nullptr; });
    }
    return g_Look;
}

void DesktopLook::Follow() {
    DesktopLook* look = Instance();
    // The style is replaced only when another one is active, so a repeated call keeps it; the
    // unused object is then deleted here. This comes before the palettes because LightPalette asks
    // the current style for its standard one.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        fusion && QApplication::style()->name() != fusion->name())
        QApplication::setStyle(fusion);  // the application takes it over
    else
        delete fusion;
    switch (ParseLookChoice(std::getenv("MORVELIN_THEME"))) {
    case LookChoice::Dark: QApplication::setPalette(DarkPalette()); break;
    case LookChoice::Light: QApplication::setPalette(LightPalette()); break;
    case LookChoice::Desktop: break;
    }
    // Called directly because the Desktop choice sets no palette, so no change event need arrive.
    look->apply();
}

QPalette DesktopLook::DarkPalette() {
    const QColor window(53, 53, 53), base(35, 35, 35), text(232, 232, 232);
    const QColor dim(128, 128, 128), highlight(42, 130, 218);
    QPalette p(window);  // derives light, mid, dark and shadow from it
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    p.setColor(QPalette::ToolTipBase, QColor(60, 60, 60));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, dim);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(255, 90, 90));
    p.setColor(QPalette::Link, highlight.lighter(130));
    p.setColor(QPalette::LinkVisited, QColor(170, 130, 230));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    // setColor without a group writes all groups, so the Disabled colours must come after the
    // general ones or they would be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dim);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(80, 80, 80));
    return p;
}

QPalette DesktopLook::LightPalette() { return QApplication::style()->standardPalette(); }

bool DesktopLook::Dark() const { return DarkLook(); }

bool DesktopLook::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application sees the events of all its objects, hence the test for qApp. The
    // event is passed on afterwards.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && !m_Applying)
        apply();
    return QObject::eventFilter(watched, event);
}

void DesktopLook::apply() {
    m_Applying = true;  // setting the dialogs' palettes reports a change too
    const QPalette app = QApplication::palette();
    const bool dark = IsDarkPalette(FromQColor(app.color(QPalette::Window)),
                                    FromQColor(app.color(QPalette::WindowText)));
    // Set before Changed is emitted, so that a slot asking Dark() gets the new answer.
    SetDarkLook(dark);
    // Dialogs: a light grey background with black text in the light look;
    // in the dark one the palette's own colours.
    QPalette dialogs = app;
    if (!dark) {
        // lighter(118) raises 192 by 18 percent, to about 227.
        dialogs.setColor(QPalette::Window, QColor(192, 192, 192).lighter(118));
        dialogs.setColor(QPalette::WindowText, Qt::black);
    }
    QApplication::setPalette(dialogs, "QDialog");
    QApplication::setPalette(dialogs, "QMessageBox");
    // Cleared before the signal, so a palette change made by one of its slots is followed as well.
    m_Applying = false;
    emit Changed();
    for (QWidget* w : QApplication::allWidgets())
        if (w->isVisible()) w->update();
}

}  // namespace morvelin
