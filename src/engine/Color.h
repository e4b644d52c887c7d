/*
 * A four-channel float colour with arithmetic, blending and tolerant comparison. Alpha takes part
 * in the operators like the other channels, and only Lerp limits its blend factor; no channel is
 * clamped, so sums may leave 0 to 1.
 */
#pragma once

#include <cmath>

#include "engine/FloatMath.h"

namespace engine {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    // Any index other than 0, 1 or 2, negative ones included, reaches alpha.
    float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
    float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }

    friend constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
    friend constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
    friend constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    friend constexpr Color operator*(Color x, float d) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
    friend constexpr Color operator/(Color x, float d) { return {x.r / d, x.g / d, x.b / d, x.a / d}; }
    // Equal means a squared distance over all four channels below 1e-10, so rounding noise is
    // forgiven: one channel off by 0.000001 gives 1e-12 and matches, off by 0.001 gives 1e-6 and
    // does not. A NaN channel makes a colour unequal even to itself.
    friend bool operator==(Color x, Color y) {
        float dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b, da = x.a - y.a;
        return dr * dr + dg * dg + db * db + da * da < 1e-10f;
    }
    friend bool operator!=(Color x, Color y) { return !(x == y); }

    static Color Lerp(Color x, Color y, float t) { return x + (y - x) * FloatMath::Clamp01(t); }
    // Goes past the ends: from 0.2 to 0.6, t = 1.5 gives 0.8, where Lerp stops at 0.6.
    static Color LerpUnclamped(Color x, Color y, float t) { return x + (y - x) * t; }
    // The weights add up to 1, so an even grey keeps its value; alpha is ignored.
    float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

}  // namespace engine
