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

}  // namespace morvelin
