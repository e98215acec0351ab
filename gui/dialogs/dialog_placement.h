// Window rectangles remembered in settings section [Pallisk]: one key per
// dialog, the rectangle as "left,top,right,bottom".
#pragma once

#include <QRect>
#include <QString>

#include "core/settings/setting_names.h"

class QWidget;

namespace morvelin {

// The stored rectangle of `key`; an empty rectangle when none is stored
// (missing numbers count as 0).
QRect ReadPlacement(const char* key);
void WritePlacement(const char* key, const QRect& rect);

// Moves and sizes the window to the stored rectangle when it is not empty.
void RestorePlacement(QWidget* window, const char* key);
// Stores the window's current rectangle.
void StorePlacement(const QWidget* window, const char* key);

}  // namespace morvelin
