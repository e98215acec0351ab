// A view font that the user can choose and that is kept in the settings.
//
// The description follows the stored form: a height in logical units
// (16 by default), a weight (400 normal, 700 bold), the style flags and a
// face name of at most 31 characters. The text view keeps its font in
// [NodrelFont], the graphic view in [GraphicsFont]; only the face name
// and the height are stored (keys FaceName and DefaultHeight).
#pragma once

#include <cstdint>
#include <string>

#include "core/settings/setting_names.h"

namespace morvelin {

inline constexpr const char* kDefaultFaceName = "Arial";
inline constexpr int16_t kDefaultFontHeight = 16;
inline constexpr size_t kMaxFaceNameLength = 31;
// Stored heights outside this range (a damaged settings file) fall back to
// the default height: a font of zero or negative size cannot be drawn, and
// a huge one makes the view unusable. A chosen size is held within it.
inline constexpr int16_t kMinFontHeight = 4;
inline constexpr int16_t kMaxFontHeight = 400;

class FontSetting {
public:
    int16_t m_Height = kDefaultFontHeight;
    int16_t m_Width = 0;
    int16_t m_Escapement = 0;
    int16_t m_Orientation = 0;
    int16_t m_Weight = 400;
    uint8_t m_Italic = 0;
    uint8_t m_Underline = 0;
    uint8_t m_StrikeOut = 0;
    uint8_t m_CharSet = 0;
    uint8_t m_OutPrecision = 2;
    uint8_t m_ClipPrecision = 1;
    uint8_t m_Quality = 2;
    uint8_t m_PitchAndFamily = 0;
    std::string m_FaceName = kDefaultFaceName;
    std::string m_Section;
    bool m_Changed = false;

    // Remembers the section and reads the face name and height from it.
    void Load(const std::string& section);
    // Takes the user's choice from the font dialog: the point size in
    // tenths of a point becomes the height (tenths × 5 ÷ 36, held within
    // kMinFontHeight..kMaxFontHeight), and the
    // weight, italic, underline and face name are taken over. Marks the
    // setting changed.
    void ApplyChoice(int pointSizeTenths, int weight, bool italic, bool underline,
                     const std::string& faceName);
    // Writes FaceName and DefaultHeight when a section is set and the
    // setting was changed.
    void Save();

    // The height as a point size for the font dialog's start (the inverse
    // of the height rule, rounded).
    int PointSizeTenths() const;
};

// The height rule of ApplyChoice: tenths of a point × 5 ÷ 36.
int16_t FontHeightFromPointTenths(int pointSizeTenths);

}  // namespace morvelin
