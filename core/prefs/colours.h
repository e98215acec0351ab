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

// Perceived brightness of a colour, 0 (black) to 255 (white).
unsigned Brightness(uint32_t c);
// Whether a palette is dark, told from its window colour and the text
// drawn on it: dark when the window is darker than its text. A palette
// whose two colours are equally bright counts as light.
bool IsDarkPalette(uint32_t window, uint32_t windowText);

// Which look the user asked for in the environment (MORVELIN_THEME):
// "dark" or "light", letter case and surrounding blanks ignored; anything
// else, or nothing, leaves the look to the desktop.
enum class LookChoice { Desktop, Light, Dark };
LookChoice ParseLookChoice(const char* text);

// The look the views draw in: light until the desktop's palette (or the
// user's choice) says dark. Switching it moves every drawing colour the
// user has not set to the default of the new look.
void SetDarkLook(bool dark);
bool DarkLook();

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
// The default of entry `index` in the light or the dark look: the light
// defaults are the table's own, the dark ones brighter counterparts that
// read well on a dark background. Black for an index outside.
uint32_t DefaultDrawColour(int index, bool dark);
// Whether entry `index` holds a value of the user's: a [Colours] key was
// present when the table was loaded, or a colour other than the look's
// default was chosen in this run. Such values are kept in either look.
bool DrawColourSetByUser(int index);

// The colour of entry `index`; loads the table on first use. An index
// outside the table yields black.
uint32_t DrawColour(int index);
// Changes one entry in memory (User Setup); SaveDrawColours writes them.
void SetDrawColour(int index, uint32_t colour);
void SaveDrawColours();
// The colour stored in [Colours] for entry `index` (the default of the
// current look when the key is missing), read from the settings file now.
uint32_t StoredDrawColour(int index);
// Forgets the loaded table so that the next use reads the settings again
// (used when the settings file is switched, for example by tests).
void ResetDrawColours();

// The fixed colours of the Nodrel text view in the light look.
inline constexpr uint32_t kLineNumberColour = Rgb(128, 128, 128);
inline constexpr uint32_t kDimFieldColour = Rgb(192, 192, 192);
inline constexpr uint32_t kHiddenFieldBackground = Rgb(208, 208, 208);
inline constexpr uint32_t kDefaultTextColour = Rgb(0, 0, 0);

// The fixed colours the views draw with besides the drawing-colour table,
// each with a light and a dark form.
enum class ViewInk : int {
    Background,        // a view's background (white / near black)
    Text,              // ordinary text
    LineNumber,        // line numbers, the graphic view's box titles
    DimField,          // output fields and fields counted by others
    HiddenFieldBack,   // behind a hidden field's text
    SelectionBand,     // the soft band behind the selected text
    BoxFill,           // inside module boxes, connectors and I/O boxes
    BoxOutline,        // module box outlines, the text on I/O boxes
    DragLine,          // the line that follows the pointer while connecting
    GridFixedBack,     // grid: the header cells
    GridFixedText,     // grid: the header text and disabled values
    GridFixedLine,     // grid: the lines between header cells
    GridCellLine,      // grid: the lines between value cells
    GridSelectedText,  // grid: the selected value
    SpecSelectedText,  // the specifier display: the selected value
    EditorBack,        // module editors: the drawing area
    EditorInk,         // module editors: axes, handles and their outlines
    EditorWave,        // module editors: the curve
    EditorHandle,      // module editors: the inside of a handle
    OutsideField,      // a SuperModule's window: fields and connectors joined outside
    Count
};
uint32_t ViewInkColour(ViewInk ink, bool dark);
// In the current look.
inline uint32_t ViewInkColour(ViewInk ink) { return ViewInkColour(ink, DarkLook()); }

// The background of the text and graphic views: the system window colour
// when [Display] SysBackColour asks for it, in either look; otherwise
// white in the light look and the dark background in the dark one.
uint32_t ViewBackgroundColour(bool sysBackColour, uint32_t systemWindow, bool dark);

}  // namespace morvelin
