// The arithmetic of the zoomed and scrolled program views.
//
// A view shows its drawing (logical units) through a zoom ratio r and a
// scroll position (the logical point at the window's top-left):
//     device = (logical - scroll) × r.
// This class holds that state, the scroll-bar visibility rules and the
// scrolling steps, so the widget only paints and forwards events.
//
// Positions and extents are kept as 32-bit integers: a long program in the
// text view is taller than 32767 logical units, and 16-bit positions would
// wrap there.
#pragma once

#include <cstdint>

namespace morvelin {

struct LRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool isEmpty() const { return right <= left || bottom <= top; }
};

struct LPoint {
    int x = 0, y = 0;
};

enum class ScrollCode {
    LineUp,    // line left / up
    LineDown,  // line right / down
    PageUp,
    PageDown,
    ThumbTrack,
    Top,         // to the start of the range
    Bottom,      // to the end of the range
    EndScroll,   // no move
    Resync = -1  // re-sync the thumb with the position, do not move
};

enum class ScrollBarKind { Horizontal, Vertical };

// The outcome of one scroll step.
struct ScrollResult {
    bool moved = false;  // the position changed; the window needs a repaint
    int position = 0;    // the new position, logical units
    int thumb = 0;       // the thumb position on a bar of the given range
};

class ScrollGeometry {
public:
    ScrollGeometry() = default;
    virtual ~ScrollGeometry() = default;
    ScrollGeometry(const ScrollGeometry&) = delete;
    ScrollGeometry& operator=(const ScrollGeometry&) = delete;

    // The zoom ratio in use: the one the pointer designates, 1.0 while a
    // fit is pending (-1.0) or when the value cannot be used (zero, negative,
    // not a number).
    float Ratio() const;
    // Where the ratio lives; nullptr points it back at the view's own ratio.
    void SetRatioPointer(float* ratio);
    float* RatioPointer() const { return m_pZoomRatio; }
    float OwnRatio() const { return m_ZoomRatio; }
    // Sets the ratio in use (the program's, when the pointer designates it)
    // back to 1.
    void ResetRatio() { *m_pZoomRatio = 1.0f; }

    virtual float GetZoomFactor() const { return 1.5f; }
    // Multiply or divide the ratio by the zoom factor. The ratio stays
    // within [kMinRatio, kMaxRatio] so that repeated zooming never reaches
    // zero or overflows the device coordinates.
    void ZoomIn();
    void ZoomOut();
    static constexpr float kMinRatio = 1.0f / 64;
    static constexpr float kMaxRatio = 64.0f;

    // Client size in device units, recorded when a paint is prepared.
    void SetClientSize(int w, int h);
    int ClientWidth() const { return m_ClientW; }
    int ClientHeight() const { return m_ClientH; }

    // Mapping.
    LPoint LogicalToDevice(LPoint p) const;
    void LogicalToDevice(LRect& r) const;
    LPoint DeviceToLogical(LPoint p) const;

    // The drawing's size, reported by DrawProgram.
    void SetExtent(int x, int y);
    int ExtentX() const { return m_ExtentX; }
    int ExtentY() const { return m_ExtentY; }

    // Line sizes (one arrow click), set by each paint.
    void SetLineSizes(int h, int v);
    int LineSizeH() const { return m_LineH; }
    int LineSizeV() const { return m_LineV; }

    int ScrollX() const { return m_ScrollX; }
    int ScrollY() const { return m_ScrollY; }
    // Places the position directly (limited to the scroll range).
    void SetScrollPosition(int x, int y);

    // Step 6 of a paint: decides the bar visibility. Returns true when the
    // visibility changed (the widget shows or hides its bars).
    bool UpdateBars();
    bool HorizontalBarShown() const { return m_HBarShown; }
    bool VerticalBarShown() const { return m_VBarShown; }

    // Asks the next paint to re-sync the bars with the position.
    void RequestScrollReset() { m_ResetScroll = true; }
    // Step 7 of a paint: whether a re-sync is due (clears the request).
    bool TakeScrollReset();

    // The scroll range of one bar, logical units: minimum 0, page = the
    // client size in logical units, maximum = extent + 1 - page (never
    // below the minimum).
    int Page(ScrollBarKind bar) const;
    int Maximum(ScrollBarKind bar) const;

    // One scroll step on a bar whose range is [barMin, barMax].
    ScrollResult Scroll(ScrollBarKind bar, ScrollCode code, int thumb, int barMin, int barMax);

    // Keeps a logical rectangle in view (keyboard navigation): scrolls the
    // least amount that shows it. Returns whether the position changed.
    bool EnsureVisible(const LRect& r);

private:
    int clampPosition(ScrollBarKind bar, int p) const;

    bool m_HBarShown = false;
    bool m_VBarShown = false;
    bool m_BarsChanged = false;
    bool m_ResetScroll = false;
    int m_LineH = 1;
    int m_LineV = 1;
    int m_ScrollX = 0;
    int m_ScrollY = 0;
    int m_ExtentX = 0;
    int m_ExtentY = 0;
    float* m_pZoomRatio = &m_ZoomRatio;
    float m_ZoomRatio = 1.0f;
    int m_ClientW = 0;
    int m_ClientH = 0;
};

}  // namespace morvelin
