// Qt glue for the drawing colours and the view fonts: conversions to
// QColor and QFont, and FontSetting's Choose with the font dialog.
#pragma once

#include <QColor>
#include <QFont>

#include "core/prefs/font_setting.h"

class QWidget;

namespace morvelin {

// A 0x00BBGGRR colour of the table as a QColor, and back.
QColor ToQColor(uint32_t colour);
uint32_t FromQColor(const QColor& colour);

// The font a setting describes: the height in logical units becomes the
// pixel size (the views scale it with their zoom).
QFont ToQFont(const FontSetting& setting);

// Choose: the font dialog, starting from the current font. On OK the
// choice is taken over with the height rule (tenths of a point × 5 ÷ 36)
// and the setting is marked changed. Returns whether OK was pressed.
bool ChooseFont(FontSetting& setting, QWidget* parent);

}  // namespace morvelin
