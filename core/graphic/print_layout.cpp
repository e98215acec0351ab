/*
 * Turns a printer's resolution and paper size into logical units per page, places each page's
 * window on the drawing, and estimates how many pages a drawing needs. The free functions are
 * plain arithmetic without state. PrintControl keeps the page size, overlap and show flags; its
 * setters change these and end in RecalcPages, which asks m_SizeFor for the drawing's size and
 * derives the page counts from it.
 */
#include "core/graphic/print_layout.h"

#include <algorithm>

#include "core/graphic/graphic_geometry.h"

namespace morvelin {

PrintScale ComputePrintScale(int horzRes, int vertRes, double horzSizeMm, double vertSizeMm) {
    PrintScale s;
    // 2000 pixels on 200 mm give 20 * 2000 / 200 = 200 pixels per module, then divided by kS. A
    // size of zero or less gives ratio 0, which marks the axis failed and skips the division
    // below.
    s.xr = horzSizeMm > 0 ? float(kPrintModuleMm * double(horzRes) / horzSizeMm / kS) : 0.0f;
    s.yr = vertSizeMm > 0 ? float(kPrintModuleMm * double(vertRes) / vertSizeMm / kS) : 0.0f;
    s.xFailed = !(s.xr != 0.0f);
    s.yFailed = !(s.yr != 0.0f);
    s.pageWidth = s.xFailed ? 0 : int(float(horzRes) / s.xr);
    s.pageHeight = s.yFailed ? 0 : int(float(vertRes) / s.yr);
    return s;
}

int PageStep(int pageSize, int pages, int overlap) {
    if (pages < 2) return pageSize;
    // 1000 units at 10 percent overlap advance by 900; the 64-bit product cannot overflow.
    return int(int64_t(pageSize) * (100 - std::clamp(overlap, 0, kMaxOverlap)) / 100);
}

PageWindow PageOrigin(int n, int across, int stepX, int stepY) {
    PageWindow p;
    across = std::max(across, 1);
    // With three pages per row, page 5 is in column 4 % 3 = 1 and row 4 / 3 = 1.
    p.column = (n - 1) % across;
    p.row = (n - 1) / across;
    p.left = p.column * stepX;
    p.top = p.row * stepY;
    return p;
}

PrintControl::PrintControl(uint16_t showFlags, int32_t pageW, int32_t pageH, int overlap,
                           SizeFor sizeFor)
    : m_F(showFlags),
      m_W(std::max<int32_t>(pageW, 1)),
      m_H(std::max<int32_t>(pageH, 1)),
      m_O(std::clamp(overlap, 0, kMaxOverlap)),
      m_SizeFor(std::move(sizeFor)) {}

void PrintControl::RecalcPages(uint16_t toggle, bool fitMark) {
    // A toggle equal to the flags would leave nothing shown, so it changes nothing.
    if (toggle == m_F) return;
    m_F ^= toggle;
    const auto [w, h] = m_SizeFor ? m_SizeFor(m_F) : std::pair<int, int>{0, 0};
    const int32_t ew = w <= m_W ? m_W : std::max<int32_t>(1, m_W * (100 - m_O) / 100);
    const int32_t eh = h <= m_H ? m_H : std::max<int32_t>(1, m_H * (100 - m_O) / 100);
    // An extent equal to the page already counts as two pages: 1000 / 1000 + 1.
    m_A = std::clamp<int>(int(w / ew + 1), 1, kMaxPages);
    m_D = std::clamp<int>(int(h / eh + 1), 1, kMaxPages);
    m_FitMark = fitMark;
}

void PrintControl::SetPagesAcross(int pages) {
    pages = std::clamp(pages, 1, kMaxPages);
    // Both sides scale by the same factor, which keeps the page's proportions: going from 2 pages
    // to 4 halves them.
    m_W = std::max<int32_t>(1, m_W * m_A / pages);
    m_H = std::max<int32_t>(1, m_H * m_A / pages);
    m_A = pages;
    RecalcPages(0, false);
}

void PrintControl::SetPagesDown(int pages) {
    pages = std::clamp(pages, 1, kMaxPages);
    m_W = std::max<int32_t>(1, m_W * m_D / pages);
    m_H = std::max<int32_t>(1, m_H * m_D / pages);
    m_D = pages;
    RecalcPages(0, false);
}

void PrintControl::SetOverlap(int percent) {
    m_O = std::clamp(percent, 0, kMaxOverlap);
    RecalcPages(0, m_FitMark);
}

void PrintControl::FitToOnePage() {
    const auto [w, h] = m_SizeFor ? m_SizeFor(m_F) : std::pair<int, int>{0, 0};
    const float q = float(m_H) / float(m_W);
    if (float(h) / float(m_H) >= float(w) / float(m_W)) {
        // The 4 extra units keep the extent below the page size, so RecalcPages arrives at one
        // page.
        m_H = h + 4;
        m_W = int32_t(float(h + 4) / q);
    } else {
        m_W = w + 4;
        m_H = int32_t(float(w + 4) * q);
    }
    m_W = std::max<int32_t>(m_W, 1);
    m_H = std::max<int32_t>(m_H, 1);
    RecalcPages(0, true);
}

}  // namespace morvelin
