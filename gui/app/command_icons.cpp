#include "gui/app/command_icons.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QStyle>

#include "core/prefs/colours.h"

namespace morvelin {

namespace {

QIcon themedIcon(const char* name, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QString::fromLatin1(name),
                            QApplication::style()->standardIcon(fallback));
}

// One of our pictures; in the dark look its dark strokes are lightened so
// that they stand out from the dark toolbar.
QIcon resourceIcon(const char* resource) {
    const QString path = QString::fromLatin1(resource);
    if (!DarkLook()) return QIcon(path);
    QImage img = QImage(path).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = QColor::fromRgba(line[x]);
            if (c.alpha() > 0 && qGray(line[x]) < 140) {
                // Near black has no hue to keep: a light grey instead.
                QColor lighter = c.value() < 40 ? QColor(170, 170, 176) : c.lighter(220);
                lighter.setAlpha(c.alpha());
                line[x] = lighter.rgba();
            }
        }
    }
    return QIcon(QPixmap::fromImage(img));
}

// The desktop theme's icon, or one of our own.
QIcon themedIcon(const char* name, const char* resource) {
    return QIcon::fromTheme(QString::fromLatin1(name), resourceIcon(resource));
}

// Toolbar pictures for Cut, Copy, Paste and Print when the desktop theme has
// none: drawn once in the palette's text colour, and once in its colour
// for disabled text, so that a disabled button looks disabled (the
// generated grey of black strokes stays black).
QPixmap drawnPixmap(const char* what, QPalette::ColorGroup group) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = QApplication::palette().color(group, QPalette::WindowText);
    if (group == QPalette::Disabled) p.setOpacity(0.55);
    p.setPen(QPen(ink, 1.4));
    const QString w = QString::fromLatin1(what);
    if (w == QLatin1String("cut")) {
        p.drawEllipse(QRectF(3, 12, 5, 5));
        p.drawEllipse(QRectF(12, 12, 5, 5));
        p.drawLine(QPointF(7, 12.5), QPointF(14, 2));
        p.drawLine(QPointF(13, 12.5), QPointF(6, 2));
    } else if (w == QLatin1String("print")) {
        // A printer: the sheet going in, the body, the sheet coming out.
        p.setBrush(QApplication::palette().color(QPalette::Base));
        p.drawRect(QRectF(6, 2, 8, 5));
        p.drawRoundedRect(QRectF(2, 7, 16, 7), 1.5, 1.5);
        p.drawRect(QRectF(6, 12, 8, 6));
        p.drawLine(QPointF(8, 15), QPointF(12, 15));
    } else if (w == QLatin1String("copy")) {
        p.setBrush(QApplication::palette().color(QPalette::Base));
        p.drawRect(QRectF(3, 2, 10, 12));
        p.drawRect(QRectF(7, 6, 10, 12));
        for (int y = 9; y <= 15; y += 3) p.drawLine(QPointF(9, y), QPointF(15, y));
    } else if (w == QLatin1String("help")) {
        QFont f = p.font();
        f.setPixelSize(18);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
    } else {
        p.setBrush(QColor(200, 160, 100));
        p.drawRoundedRect(QRectF(3, 3, 12, 15), 1.5, 1.5);
        p.setBrush(QApplication::palette().color(QPalette::Base));
        p.drawRect(QRectF(8, 7, 9, 11));
        p.setBrush(ink);
        p.drawRect(QRectF(6, 1.5, 6, 3));
    }
    p.end();
    return pm;
}
QIcon drawnIcon(const char* what) {
    QIcon icon(drawnPixmap(what, QPalette::Active));
    icon.addPixmap(drawnPixmap(what, QPalette::Disabled), QIcon::Disabled);
    return icon;
}
QIcon themedIcon(const char* name, QIcon fallback) {
    return QIcon::fromTheme(QString::fromLatin1(name), fallback);
}

}  // namespace

// The icon with a disabled picture of its own: faint and grey. Some
// desktop themes' icons draw the same enabled or not, so a button with
// nothing to do would look as if it had.
QIcon withDisabledLook(const QIcon& icon, const QSize& size) {
    if (icon.isNull()) return icon;
    QImage img = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int g = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(g, g, g, qAlpha(line[x]) * 2 / 5);
        }
    }
    QIcon out;
    out.addPixmap(icon.pixmap(size), QIcon::Normal);
    out.addPixmap(QPixmap::fromImage(img), QIcon::Disabled);
    return out;
}

// A command's icon: the desktop theme's, else one of the style's, of our
// resources or drawn.
QIcon commandIcon(const char* name) {
    const QString n = QString::fromLatin1(name);
    if (n == QLatin1String("document-new")) return themedIcon(name, QStyle::SP_FileIcon);
    if (n == QLatin1String("document-open")) return themedIcon(name, QStyle::SP_DialogOpenButton);
    if (n == QLatin1String("document-save")) return themedIcon(name, QStyle::SP_DialogSaveButton);
    if (n == QLatin1String("zoom-in")) return themedIcon(name, ":/morvelin/zoom-in.png");
    if (n == QLatin1String("zoom-out")) return themedIcon(name, ":/morvelin/zoom-out.png");
    if (n == QLatin1String("help-about")) return themedIcon(name, QStyle::SP_MessageBoxInformation);
    // The style's question mark is black whatever the palette: in the dark
    // look one is drawn in the palette's text colour.
    if (n == QLatin1String("help-contextual"))
        return DarkLook() ? themedIcon(name, drawnIcon("help"))
                          : themedIcon(name, QStyle::SP_TitleBarContextHelpButton);
    if (n == QLatin1String("edit-cut")) return themedIcon(name, drawnIcon("cut"));
    if (n == QLatin1String("edit-copy")) return themedIcon(name, drawnIcon("copy"));
    if (n == QLatin1String("edit-paste")) return themedIcon(name, drawnIcon("paste"));
    if (n == QLatin1String("document-print")) return themedIcon(name, drawnIcon("print"));
    return QIcon::fromTheme(n);
}

}  // namespace morvelin
