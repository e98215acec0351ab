// Arithmetic on the model's 16-bit quantities (box coordinates, use
// counts) that stops at the type's limits instead of wrapping round.
#pragma once

#include <algorithm>
#include <cstdint>

namespace morvelin {

inline int16_t Clamp16(long v) { return int16_t(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }

inline uint16_t SaturatingAdd16(uint16_t a, uint16_t b) {
    return uint16_t(std::min<unsigned>(unsigned(a) + unsigned(b), UINT16_MAX));
}

}  // namespace morvelin
