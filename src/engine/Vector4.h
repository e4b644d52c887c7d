/*
 * Carries the value-type arithmetic of Vector3 over to four floats, with w taking part in lengths,
 * dot products and comparisons like the other components. A Vector3 converts in implicitly with w
 * = 0; converting back drops w and must be written out.
 */
#pragma once

#include <cmath>

#include "engine/Vector3.h"

namespace engine {

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_ = 0, float w_ = 0) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vector4(Vector3 v) : x(v.x), y(v.y), z(v.z), w(0) {}
    constexpr explicit operator Vector3() const { return {x, y, z}; }

    static constexpr Vector4 zero() { return {0, 0, 0, 0}; }
    static constexpr Vector4 one() { return {1, 1, 1, 1}; }

    // Indexes 0 to 2 select x, y and z; whatever else is passed selects w, without a range check.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // All four components share one length, so (0, 0, 3, 4) becomes (0, 0, 0.6, 0.8); at 1e-5 or
    // below the result is zero.
    Vector4 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vector4(x / m, y / m, z / m, w / m) : zero();
    }

    friend constexpr Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
    friend constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
    friend constexpr Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
    friend constexpr Vector4 operator*(Vector4 a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
    friend constexpr Vector4 operator*(float d, Vector4 a) { return a * d; }
    friend constexpr Vector4 operator/(Vector4 a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
    // The squared distance is compared with 1e-10, so vectors closer than 1e-5 are equal; a NaN
    // component makes a vector unequal even to itself.
    friend bool operator==(Vector4 a, Vector4 b) { return (a - b).sqrMagnitude() < 1e-10f; }
    friend bool operator!=(Vector4 a, Vector4 b) { return !(a == b); }

    static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // t is held to the range 0 to 1, so the result stays between a and b.
    static Vector4 Lerp(Vector4 a, Vector4 b, float t) { return a + (b - a) * FloatMath::Clamp01(t); }
    static bool Approximately(Vector4 a, Vector4 b, float eps = 1e-4f) {
        return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps &&
               std::fabs(a.w - b.w) <= eps;
    }
};

}  // namespace engine
