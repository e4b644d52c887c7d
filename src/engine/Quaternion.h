#pragma once
// Rotations. Euler angles are in degrees and follow the engine's order:
// Z first, then X, then Y (q = qy * qx * qz). The frame is left-handed with
// +Y up and +Z forward.

#include <cmath>

#include "engine/Vector3.h"

namespace engine {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    static Quaternion AngleAxis(float angleDeg, Vector3 axis);
    // Rotation whose +Z looks along forward and whose +Y is as close to up as possible.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    // Inline, with the rotation of a vector below: every placement of a
    // transform runs them several times.
    static Quaternion Inverse(Quaternion q) {
        const float n = Dot(q, q);
        if (n < FloatMath::Epsilon) return identity();
        return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
    }
    static Quaternion Normalize(Quaternion q) {
        const float m = std::sqrt(Dot(q, q));
        if (m < FloatMath::Epsilon) return identity();
        return {q.x / m, q.y / m, q.z / m, q.w / m};
    }
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle in degrees between two rotations.
    static float Angle(Quaternion a, Quaternion b);

    // Euler angles in [0, 360).
    Vector3 eulerAngles() const;
    void SetEulerAngles(Vector3 e) { *this = Euler(e); }
    Quaternion normalized() const { return Normalize(*this); }
    void ToAngleAxis(float& angleDeg, Vector3& axis) const;

    friend Quaternion operator*(Quaternion a, Quaternion b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    friend Vector3 operator*(Quaternion q, Vector3 v) {
        // v' = v + 2w(u x v) + 2u x (u x v)
        const Vector3 u(q.x, q.y, q.z);
        const Vector3 t = 2.0f * Vector3::Cross(u, v);
        return v + q.w * t + Vector3::Cross(u, t);
    }
    // Same rotation (q and -q included) within float noise.
    friend bool operator==(Quaternion a, Quaternion b) { return Dot(a, b) > 1.0f - 1e-6f; }
    friend bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }

    static bool Approximately(Quaternion a, Quaternion b, float angleEpsDeg = 0.01f) {
        return Angle(a, b) <= angleEpsDeg;
    }
};

}  // namespace engine
