/*
 * Provides stateless helpers for clamping, interpolation, wrapping, angles and rounding. The angle
 * functions rest on Repeat, which wraps a value into a range, and on DeltaAngle, which turns the
 * wrapped difference into the shorter signed turn. Lerp, LerpAngle and SmoothStep clamp their
 * fraction to 0..1 first.
 */
#pragma once
// Scalar helpers in the engine's conventions (degrees, float precision).

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

class FloatMath {
public:
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    // The smallest positive float, not the rounding step near 1: adding it to 1 changes nothing.
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    // Relative comparison: tolerates float noise on large values and still
    // tells tiny values apart.
    static bool Approximately(float a, float b) {
        // The Epsilon floor lets two zeros pass the strict comparison. For 1000000 and 1000000.5
        // the tolerance is about 1, so they count as equal.
        return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    }
    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    static float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
    static float MoveTowards(float current, float target, float maxDelta) {
        if (std::fabs(target - current) <= maxDelta) return target;
        return current + Sign(target - current) * maxDelta;
    }
    // 1 for zero, as the engine does.
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
    // Floor makes negative input wrap upwards: Repeat(-30, 360) is -30 + 360 = 330. The clamp
    // catches rounding that lands just outside the range.
    static float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
    static float PingPong(float t, float length) {
        t = Repeat(t, length * 2.0f);
        return length - std::fabs(t - length);
    }
    // The result lies above -180 and up to 180. From 350 to 10, -340 wraps to 20; from 10 to 350,
    // 340 becomes -20.
    static float DeltaAngle(float current, float target) {
        float d = Repeat(target - current, 360.0f);
        return d > 180.0f ? d - 360.0f : d;
    }
    static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
    // Aims at current + d so the step takes the shorter way. The result is not wrapped: from 350
    // towards 10 by 15 gives 365.
    static float MoveTowardsAngle(float current, float target, float maxDelta) {
        float d = DeltaAngle(current, target);
        if (-maxDelta < d && d < maxDelta) return target;
        return MoveTowards(current, current + d, maxDelta);
    }
    static float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }
    // Round half to even, like the engine's Round.
    static float Round(float f) { return std::nearbyint(f); }
    static int RoundToInt(float f) { return static_cast<int>(std::nearbyint(f)); }
    static int FloorToInt(float f) { return static_cast<int>(std::floor(f)); }
    static int CeilToInt(float f) { return static_cast<int>(std::ceil(f)); }
    static float Abs(float f) { return std::fabs(f); }
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static float Sqrt(float f) { return std::sqrt(f); }
    // v & (v - 1) clears the lowest set bit: 8 & 7 is 0, 12 & 11 is 8.
    static bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
};

}  // namespace engine
