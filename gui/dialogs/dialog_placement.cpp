/*
 * Converts between a rectangle and four comma-separated numbers in the settings, with a
 * window-level pair of functions built on the reading and writing pair. A stored text that gives
 * no valid rectangle is read as an empty one, which leaves the window as it was.
 */
#include "gui/dialogs/dialog_placement.h"

#include <QStringList>
#include <QWidget>

#include "core/settings/settings.h"

namespace morvelin {

QRect ReadPlacement(const char* key) {
    const QString text = QString::fromStdString(ReadTextSetting(kPlacementSection, key, ""));
    const QStringList parts = text.split(QLatin1Char(','));
    int v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < parts.size(); ++i) v[i] = parts[i].trimmed().toInt();
    // The stored right and bottom lie one past the edge, while this constructor takes inclusive
    // corners: "10,20,110,70" gives 100 by 50 at (10,20).
    const QRect r(QPoint(v[0], v[1]), QPoint(v[2] - 1, v[3] - 1));
    return r.isValid() ? r : QRect();
}

void WritePlacement(const char* key, const QRect& r) {
    const QString text = QStringLiteral("%1,%2,%3,%4")
                             .arg(r.left())
                             .arg(r.top())
                             .arg(r.left() + r.width())
                             .arg(r.top() + r.height());
    WriteTextSetting(kPlacementSection, key, text.toStdString());
}

void RestorePlacement(QWidget* window, const char* key) {
    const QRect r = ReadPlacement(key);
    if (r.isEmpty()) return;
    window->resize(r.size());
    window->move(r.topLeft());
}

void StorePlacement(const QWidget* window, const char* key) {
    WritePlacement(key, QRect(window->pos(), window->size()));
}

}  // namespace morvelin
