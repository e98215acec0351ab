// A rectangle of 16-bit logical units, as the model stores boxes and
// connector rectangles (left, top, right, bottom; y grows downwards).
#pragma once

#include <cstdint>

namespace morvelin {

struct Rect16 {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;

    int width() const { return int(right) - int(left); }
    int height() const { return int(bottom) - int(top); }
    // Empty unless it has a positive width and a positive height.
    bool isEmpty() const { return width() <= 0 || height() <= 0; }
    bool operator==(const Rect16&) const = default;
};

// Grows `r` to hold `b` as well; an empty `b` adds nothing, and the first
// rectangle added (while `any` is false) becomes `r`.
inline void Unite(Rect16& r, bool& any, const Rect16& b) {
    if (b.isEmpty()) return;
    if (!any) {
        r = b;
        any = true;
        return;
    }
    if (b.left < r.left) r.left = b.left;
    if (b.top < r.top) r.top = b.top;
    if (b.right > r.right) r.right = b.right;
    if (b.bottom > r.bottom) r.bottom = b.bottom;
}

}  // namespace morvelin
