// The page arithmetic of printing the graphic: one module width prints as
// 20 mm, a page covers W × H logical units, the drawing is cut into pages
// across and down with an overlap, and the Print Control dialog's page
// estimate (RecalcPages, "Fit to 1 page ").
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace morvelin {

inline constexpr const char* kPrintControlCaption = "Print Control";
inline constexpr const char* kFitToOnePageText = "Fit to 1 page ";
inline constexpr int kPrintModuleMm = 20;
inline constexpr int kMaxPages = 100;
inline constexpr int kMaxOverlap = 25;

struct PrintScale {
    float xr = 0, yr = 0;  // device pixels per logical unit
    int pageWidth = 0;     // W: logical units on one page
    int pageHeight = 0;    // H
    bool xFailed = false;  // "xRatio != (float)0"
    bool yFailed = false;  // "yRatio != (float)0"
};
// From the printer's resolution (pixels) and size (mm).
PrintScale ComputePrintScale(int horzRes, int vertRes, double horzSizeMm, double vertSizeMm);

// The width (height) one page advances: W itself for a single page, else
// W shortened by the overlap percentage.
int PageStep(int pageSize, int pages, int overlap);

struct PageWindow {
    int column = 0, row = 0;
    int left = 0, top = 0;  // window origin, logical units
};
// Page n (from 1) of a job of `across` pages per row.
PageWindow PageOrigin(int n, int across, int stepX, int stepY);

// The Print Control dialog's state and rules, without a window.
class PrintControl {
public:
    // (w, h): the size of the program's bounding rectangle for show flags F.
    using SizeFor = std::function<std::pair<int, int>(uint16_t)>;
    PrintControl(uint16_t showFlags, int32_t pageW, int32_t pageH, int overlap, SizeFor sizeFor);

    // Toggles show bits (toggle) and recomputes the page counts.
    void RecalcPages(uint16_t toggle, bool fitMark);
    // The dialog was just shown.
    void Shown() { RecalcPages(0, false); }
    // "Signals", "Control", "Misc".
    void ToggleSignals() { RecalcPages(2, false); }
    void ToggleControl() { RecalcPages(1, false); }
    void ToggleMisc() { RecalcPages(4, false); }
    // The typed page counts, overlap; the page size scales by old / new.
    void SetPagesAcross(int pages);
    void SetPagesDown(int pages);
    void SetOverlap(int percent);
    void FitToOnePage();

    uint16_t Flags() const { return m_F; }
    int32_t PageWidth() const { return m_W; }
    int32_t PageHeight() const { return m_H; }
    int PagesAcross() const { return m_A; }
    int PagesDown() const { return m_D; }
    int Overlap() const { return m_O; }
    bool FitMark() const { return m_FitMark; }
    // The overlap edit is enabled only for more than one page.
    bool OverlapEnabled() const { return m_A > 1 || m_D > 1; }

private:
    uint16_t m_F;
    int32_t m_W, m_H;
    int m_A = 1, m_D = 1, m_O;
    bool m_FitMark = false;
    SizeFor m_SizeFor;
};

}  // namespace morvelin
