// File ▸ Print Setup's choices, kept in the settings ([Print]) and used by
// every print and preview: the paper by its name, the orientation and
// the margins in millimetres.
#pragma once

#include <string>

namespace morvelin {

struct PageSetup {
    std::string paper;                  // a paper name ("A4"); empty: the printer's own
    int orientation = -1;               // 0 portrait, 1 landscape, -1 not chosen
    int margins[4] = {-1, -1, -1, -1};  // left, top, right, bottom mm; -1 not chosen

    bool HasMargins() const { return margins[0] >= 0; }
};

// Margins beyond this are taken as a damaged setting and not used.
inline constexpr int kMaxMarginMm = 100;

// What the settings hold; a damaged value (a margin out of range, an
// orientation other than 0 or 1, a paper name that is not a plain word)
// reads as not chosen.
PageSetup ReadPageSetup();
void WritePageSetup(const PageSetup& setup);

}  // namespace morvelin
