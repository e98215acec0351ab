/*
 * Converts between logical units and device pixels for a zoomed, scrolled view and works out its
 * scroll bars. Ratio() supplies the checked zoom to the conversions, and Page() and Maximum()
 * derive the visible span and the scroll limit from it. Scroll positions are kept in logical
 * units. Changing the client size, extent or zoom leaves the position alone; SetScrollPosition and
 * Scroll clamp it against the limits of that moment, so those values should be set first.
 */
#include "core/textview/scroll_geometry.h"

#include <algorithm>
#include <cmath>

namespace morvelin {

namespace {
int truncToInt(double v) {
    // NaN is the only value unequal to itself. The clamp keeps the cast within int range, outside
    // which it would be undefined.
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9));
}
}  // namespace

float ScrollGeometry::Ratio() const {
    const float r = m_pZoomRatio ? *m_pZoomRatio : m_ZoomRatio;
    // The value -1 means no zoom is set. The negated comparison also catches NaN, so callers may
    // divide by the result.
    if (r == -1.0f || !(r > 0.0f) || !std::isfinite(r)) return 1.0f;
    return std::clamp(r, kMinRatio, kMaxRatio);
}

// The zoom calls write through this pointer, so the float must outlive its use here. Null switches
// back to the object's own ratio.
void ScrollGeometry::SetRatioPointer(float* ratio) { m_pZoomRatio = ratio ? ratio : &m_ZoomRatio; }

// Starting from Ratio() makes an unset -1 zoom from 1.0.
void ScrollGeometry::ZoomIn() { *m_pZoomRatio = std::min(Ratio() * GetZoomFactor(), kMaxRatio); }

void ScrollGeometry::ZoomOut() {
    const float f = GetZoomFactor();
    *m_pZoomRatio = std::max(f > 0.0f ? Ratio() / f : Ratio(), kMinRatio);
}

void ScrollGeometry::SetClientSize(int w, int h) {
    m_ClientW = std::max(0, w);
    m_ClientH = std::max(0, h);
}

LPoint ScrollGeometry::LogicalToDevice(LPoint p) const {
    const double r = Ratio();
    // Point and scroll offset are truncated separately, so scrolling moves all points by the same
    // number of pixels and sizes stay constant. At ratio 1.5, x 2 with scroll 1 gives 3 - 1 = 2.
    return {truncToInt(p.x * r) - truncToInt(r * m_ScrollX),
            truncToInt(p.y * r) - truncToInt(r * m_ScrollY)};
}

void ScrollGeometry::LogicalToDevice(LRect& rc) const {
    const LPoint a = LogicalToDevice(LPoint{rc.left, rc.top});
    const LPoint b = LogicalToDevice(LPoint{rc.right, rc.bottom});
    rc = {a.x, a.y, b.x, b.y};
}

LPoint ScrollGeometry::DeviceToLogical(LPoint p) const {
    const double r = Ratio();
    // floor rounds down below zero too: at ratio 2 without scroll, pixel -1 gives -0.5 and so unit
    // -1, where truncation would give 0.
    return {truncToInt(std::floor(p.x / r + m_ScrollX)),
            truncToInt(std::floor(p.y / r + m_ScrollY))};
}

void ScrollGeometry::SetExtent(int x, int y) {
    m_ExtentX = std::max(0, x);
    m_ExtentY = std::max(0, y);
}

void ScrollGeometry::SetLineSizes(int h, int v) {
    // A step of at least 1 keeps the line commands from standing still.
    m_LineH = std::max(1, h);
    m_LineV = std::max(1, v);
}

bool ScrollGeometry::UpdateBars() {
    const double r = Ratio();
    // An extent that just fills the client still gets a bar, matching the extra unit in Maximum().
    // A nonzero position keeps the bar shown so that the user can scroll back.
    const bool needV = m_ExtentY * r >= m_ClientH || m_ScrollY != 0;
    const bool needH = m_ExtentX * r >= m_ClientW || m_ScrollX != 0;
    if (m_BarsChanged) {
        // The last paint changed the visibility (which resized the client
        // area); keep it once so the bars cannot flicker on and off.
        m_BarsChanged = false;
        return false;
    }
    if (needV == m_VBarShown && needH == m_HBarShown) return false;
    m_VBarShown = needV;
    m_HBarShown = needH;
    m_BarsChanged = true;
    return true;
}

bool ScrollGeometry::TakeScrollReset() {
    const bool r = m_ResetScroll;
    m_ResetScroll = false;
    return r;
}

int ScrollGeometry::Page(ScrollBarKind bar) const {
    const int client = bar == ScrollBarKind::Horizontal ? m_ClientW : m_ClientH;
    // The visible span in logical units: 300 pixels at ratio 1.5 show 200.
    return truncToInt(client / static_cast<double>(Ratio()));
}

int ScrollGeometry::Maximum(ScrollBarKind bar) const {
    const int extent = bar == ScrollBarKind::Horizontal ? m_ExtentX : m_ExtentY;
    // An extent of 500 with a page of 200 gives 301; content smaller than the page gives 0.
    return std::max(0, extent + 1 - Page(bar));
}

int ScrollGeometry::clampPosition(ScrollBarKind bar, int p) const {
    return std::clamp(p, 0, Maximum(bar));
}

void ScrollGeometry::SetScrollPosition(int x, int y) {
    m_ScrollX = clampPosition(ScrollBarKind::Horizontal, x);
    m_ScrollY = clampPosition(ScrollBarKind::Vertical, y);
}

ScrollResult ScrollGeometry::Scroll(ScrollBarKind bar, ScrollCode code, int thumb, int barMin,
                                    int barMax) {
    const bool horz = bar == ScrollBarKind::Horizontal;
    int& pos = horz ? m_ScrollX : m_ScrollY;
    const int line = horz ? m_LineH : m_LineV;
    const int page = Page(bar);
    const int minimum = 0;
    const int maximum = Maximum(bar);
    const int barRange = barMax - barMin;
    int p = pos;
    switch (code) {
    case ScrollCode::LineUp: p = pos - line; break;
    case ScrollCode::LineDown: p = pos + line; break;
    case ScrollCode::PageUp: p = pos - page; break;
    case ScrollCode::PageDown: p = pos + page; break;
    // Top and bottom (the bar's own menu, Home and End on the bar) go to
    // the ends of the range.
    case ScrollCode::Top: p = minimum; break;
    case ScrollCode::Bottom: p = maximum; break;
    case ScrollCode::ThumbTrack:
        // The cast prevents integer division. On a bar from 0 to 100 with maximum 301, thumb 50
        // gives position 150; an empty bar range gives 0 instead of a division by zero.
        p = barRange > 0 ? minimum + truncToInt(static_cast<double>(thumb - barMin) / barRange *
                                                (maximum - minimum))
                         : minimum;
        break;
    default: break;
    }
    p = std::clamp(p, minimum, maximum);
    ScrollResult result;
    // Resync never moves the view; it only reports the current position and thumb.
    result.moved = code != ScrollCode::Resync && p != pos;
    if (result.moved) pos = p;
    result.position = pos;
    // The inverse mapping, also truncated: position 150 of 301 on a bar from 0 to 100 gives 49.
    // The guard avoids dividing by zero when everything fits.
    result.thumb = maximum > minimum ? barMin + truncToInt(static_cast<double>(pos - minimum) /
                                                           (maximum - minimum) * barRange)
                                     : barMin;
    return result;
}

bool ScrollGeometry::EnsureVisible(const LRect& r) {
    const int oldX = m_ScrollX, oldY = m_ScrollY;
    const int pageW = Page(ScrollBarKind::Horizontal);
    const int pageH = Page(ScrollBarKind::Vertical);
    int x = m_ScrollX, y = m_ScrollY;
    if (r.bottom > y + pageH) y = r.bottom - pageH;
    // Testing the top last lets it win for a rectangle taller than the page. With page 100 at
    // position 0, a rectangle from 50 to 250 first gives 150, then 50.
    if (r.top < y) y = r.top;
    if (r.left < x)
        x = r.left;
    else if (r.right > x + pageW && r.width() <= pageW)
        x = r.right - pageW;
    SetScrollPosition(x, y);
    // Compared after clamping, so a request beyond the limits that changes nothing returns false.
    return m_ScrollX != oldX || m_ScrollY != oldY;
}

}  // namespace morvelin
