// The table of drawing colours shared by the text and graphic views.
//
// Seven colours, each a 32-bit value with red in the low byte, then green,
// then blue, kept in section [Colours] as decimal numbers. The table is
// read from the settings file the first time a colour is asked for and
// written back by the User Setup dialog.
#pragma once

#include <cstdint>

#include "core/settings/setting_names.h"

namespace morvelin {

constexpr uint32_t Rgb(unsigned r, unsigned g, unsigned b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr unsigned RedOf(uint32_t c) { return c & 0xFF; }
constexpr unsigned GreenOf(uint32_t c) { return (c >> 8) & 0xFF; }
constexpr unsigned BlueOf(uint32_t c) { return (c >> 16) & 0xFF; }

// Indexes into the drawing-colour table.
enum DrawColourIndex : int {
    kSignalColour = 0,
    kControlColour = 1,
    kMiscColour = 2,
    kSelectionColour = 3,
    kSuperModColour = 4,
    kUnconnectColour = 5,
    kBadSignalColour = 6,
    kDrawColourCount = 7
};

struct DrawColourDef {
    const char* key;  // key in [Colours]
    uint32_t defaultColour;
    const char* label;  // label in the User Setup dialog
    int swatchId;       // the dialog's swatch placeholder
};

// The description of entry `index` (0..6); entry 0 for an index outside.
const DrawColourDef& DrawColourDefinition(int index);

// The colour of entry `index`; loads the table on first use. An index
// outside the table yields black.
uint32_t DrawColour(int index);
// Changes one entry in memory (User Setup); SaveDrawColours writes them.
void SetDrawColour(int index, uint32_t colour);
void SaveDrawColours();
// The colour stored in [Colours] for entry `index` (its default when the
// key is missing), read from the settings file now.
uint32_t StoredDrawColour(int index);
// Forgets the loaded table so that the next use reads the settings again
// (used when the settings file is switched, for example by tests).
void ResetDrawColours();

// The fixed colours of the Nodrel text view.
inline constexpr uint32_t kLineNumberColour = Rgb(128, 128, 128);
inline constexpr uint32_t kDimFieldColour = Rgb(192, 192, 192);
inline constexpr uint32_t kHiddenFieldBackground = Rgb(208, 208, 208);
inline constexpr uint32_t kDefaultTextColour = Rgb(0, 0, 0);

}  // namespace morvelin
