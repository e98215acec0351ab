/*
 * Converts between the core's colour and font settings and Qt's types; views work with pixel
 * heights while the font dialog works in points, so ChooseFont translates in both directions.
 */
#include "gui/prefs/qt_prefs.h"

#include <QFontDialog>
#include <algorithm>
#include <cmath>

#include "core/prefs/colours.h"
#include "gui/app/qt_ui.h"

namespace morvelin {

QColor ToQColor(uint32_t c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

uint32_t FromQColor(const QColor& c) {
    return Rgb(static_cast<unsigned>(c.red()), static_cast<unsigned>(c.green()),
               static_cast<unsigned>(c.blue()));
}

QFont ToQFont(const FontSetting& s) {
    QFont f(toQ(s.m_FaceName));
    // Qt does not accept a pixel size below 1, nor a weight outside 1 to 1000.
    f.setPixelSize(std::max<int>(1, s.m_Height));
    f.setWeight(static_cast<QFont::Weight>(std::clamp<int>(s.m_Weight, 1, 1000)));
    f.setItalic(s.m_Italic != 0);
    f.setUnderline(s.m_Underline != 0);
    f.setStrikeOut(s.m_StrikeOut != 0);
    return f;
}

bool ChooseFont(FontSetting& setting, QWidget* parent) {
    QFont start = ToQFont(setting);
    // Replaces the pixel size, so the dialog opens at a point size.
    start.setPointSizeF(setting.PointSizeTenths() / 10.0);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(
        &ok, start, parent, QString(), QFontDialog::ScalableFonts | QFontDialog::NonScalableFonts);
    if (!ok) return false;
    // A font sized in pixels reports no positive point size; at 96 dpi, 16 pixels become 12
    // points, passed on as 120 tenths.
    const double points = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : chosen.pixelSize() * 0.75;
    setting.ApplyChoice(static_cast<int>(std::lround(points * 10)), chosen.weight(),
                        chosen.italic(), chosen.underline(), fromQ(chosen.family()));
    return true;
}

}  // namespace morvelin
