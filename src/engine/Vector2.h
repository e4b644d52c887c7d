/*
 * A 2D float vector passed by value, with arithmetic, interpolation and angle helpers. The
 * compound operators and most helpers build on the basic operators, so a change to those carries
 * through. Comparison is by closeness, so two equal vectors may still differ in their bits.
 */
#pragma once

#include <cmath>

#include "engine/FloatMath.h"

namespace engine {

struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 down() { return {0, -1}; }
    static constexpr Vector2 left() { return {-1, 0}; }
    static constexpr Vector2 right() { return {1, 0}; }

    // Every index other than 0 gives y.
    float& operator[](int i) { return i == 0 ? x : y; }
    float operator[](int i) const { return i == 0 ? x : y; }

    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector2 normalized() const {
        float m = magnitude();
        // Vectors no longer than 1e-5 become zero instead of being divided by almost nothing; (3,
        // 4) becomes (0.6, 0.8).
        return m > 1e-5f ? Vector2(x / m, y / m) : zero();
    }
    void Normalize() { *this = normalized(); }

    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
    friend constexpr Vector2 operator*(Vector2 a, float d) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator*(float d, Vector2 a) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator/(Vector2 a, float d) { return {a.x / d, a.y / d}; }
    Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    Vector2& operator*=(float d) { return *this = *this * d; }
    Vector2& operator/=(float d) { return *this = *this / d; }
    // Equal when closer than 1e-5, as engines compare vectors.
    friend bool operator==(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < 1e-10f; }
    // Closeness does not chain: a == b and b == c can hold while a != c.
    friend bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, FloatMath::Clamp01(t)); }
    // t is free here: 1.5 lands half the distance beyond b, where Lerp would stop at b.
    static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
        Vector2 d = target - current;
        float m = d.magnitude();
        // Returning the target itself avoids overshoot and ends exactly on it. The test for 0
        // prevents a division by zero when maxDelta is negative.
        if (m <= maxDelta || m == 0.0f) return target;
        // From (0, 0) towards (3, 4) with maxDelta 1 this gives (0.6, 0.8).
        return current + d / m * maxDelta;
    }
    static float Angle(Vector2 from, Vector2 to) {
        float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        // A zero vector has no direction, so the angle reads as 0.
        if (denom < 1e-15f) return 0.0f;
        // Rounding can push the cosine just past 1, where acos gives NaN. The result is unsigned,
        // 0 to 180 degrees.
        return std::acos(FloatMath::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * FloatMath::Rad2Deg;
    }
    static bool Approximately(Vector2 a, Vector2 b, float eps = 1e-4f) {
        // Tested per axis, with eps itself included, unlike ==, which measures the distance.
        return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
    }
};

}  // namespace engine
