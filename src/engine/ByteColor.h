/*
 * Stores a color in four bytes and converts to and from the float Color implicitly, so either type
 * can be passed where the other is expected.
 */
#pragma once

#include <cstdint>

#include "engine/Color.h"

namespace engine {

// Color with 8-bit channels.
struct ByteColor {
    uint8_t r = 0, g = 0, b = 0, a = 255;

    constexpr ByteColor() = default;
    constexpr ByteColor(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
    ByteColor(Color c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}
    operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

    friend constexpr bool operator==(ByteColor x, ByteColor y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
    friend constexpr bool operator!=(ByteColor x, ByteColor y) { return !(x == y); }

private:
    // Clamps first, so 1.5 gives 255 and not a wrapped value; 0.5 becomes 127.5 and rounds to 128.
    static uint8_t ToByte(float f) { return static_cast<uint8_t>(std::lround(FloatMath::Clamp01(f) * 255.0f)); }
};

}  // namespace engine
