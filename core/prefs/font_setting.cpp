/*
 * Turns a font choice into its stored form and back. Load remembers a section and fills the face
 * name and height from it, ApplyChoice takes over the user's choice and raises m_Changed, and Save
 * writes only when both the section and that flag are set. Load therefore has to come before Save.
 */
#include "core/prefs/font_setting.h"

#include <algorithm>

#include "core/settings/settings.h"

namespace morvelin {

namespace {
std::string clipFaceName(const std::string& name) {
    std::string n = name.substr(0, std::min(name.size(), kMaxFaceNameLength));
    return n.empty() ? std::string(kDefaultFaceName) : n;
}
// Takes an int so that the range is checked before narrowing: a stored 65552 is rejected here, but
// cut to 16 bits first it would become 16 and pass.
int16_t saneHeight(int h) {
    return (h < kMinFontHeight || h > kMaxFontHeight) ? kDefaultFontHeight
                                                      : static_cast<int16_t>(h);
}
}  // namespace

int16_t FontHeightFromPointTenths(int pointSizeTenths) {
    // Integer division drops the fraction: 120 tenths give 600 / 36 = 16.
    const long h = static_cast<long>(pointSizeTenths) * 5 / 36;
    return static_cast<int16_t>(std::clamp<long>(h, INT16_MIN, INT16_MAX));
}

void FontSetting::Load(const std::string& section) {
    m_Section = section;
    m_FaceName = clipFaceName(ReadTextSetting(section, kFaceNameKey, kDefaultFaceName));
    m_Height = saneHeight(ReadIntSetting(section, kDefaultHeightKey, kDefaultFontHeight));
}

void FontSetting::ApplyChoice(int pointSizeTenths, int weight, bool italic, bool underline,
                              const std::string& faceName) {
    // A size the user picked is kept as near as the stored range allows:
    // a tiny or huge choice gives the smallest or largest height, not the
    // default.
    m_Height = std::clamp<int16_t>(FontHeightFromPointTenths(pointSizeTenths), kMinFontHeight,
                                   kMaxFontHeight);
    m_Weight = static_cast<int16_t>(std::clamp(weight, 0, 1000));
    m_Italic = italic ? 1 : 0;
    m_Underline = underline ? 1 : 0;
    m_FaceName = clipFaceName(faceName);
    m_Changed = true;
}

void FontSetting::Save() {
    if (m_Section.empty() || !m_Changed) return;
    WriteTextSetting(m_Section, kFaceNameKey, m_FaceName);
    WriteIntSetting(m_Section, kDefaultHeightKey, m_Height);
}

int FontSetting::PointSizeTenths() const { return (m_Height * 36 + 2) / 5; }

}  // namespace morvelin
