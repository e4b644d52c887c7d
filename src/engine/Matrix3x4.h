#pragma once
// An affine map of 3D space: p -> origin + ax * p.x + ay * p.y + az * p.z.
// Transforms keep their local-to-world and world-to-local maps in this form.

#include "engine/Quaternion.h"
#include "engine/Vector3.h"

namespace engine {

struct Matrix3x4 {
    Vector3 ax{1, 0, 0}, ay{0, 1, 0}, az{0, 0, 1};
    Vector3 origin;

    Vector3 MultiplyPoint(Vector3 p) const { return origin + MultiplyVector(p); }
    Vector3 MultiplyVector(Vector3 v) const { return ax * v.x + ay * v.y + az * v.z; }

    // this after b: (this * b)(p) == this(b(p)).
    friend Matrix3x4 operator*(const Matrix3x4& a, const Matrix3x4& b) {
        return {a.MultiplyVector(b.ax), a.MultiplyVector(b.ay), a.MultiplyVector(b.az), a.MultiplyPoint(b.origin)};
    }

    // Translate, rotate, scale: p -> pos + rot * (scale * p).
    static Matrix3x4 TRS(Vector3 pos, Quaternion rot, Vector3 scale) {
        return {rot * Vector3(scale.x, 0, 0), rot * Vector3(0, scale.y, 0), rot * Vector3(0, 0, scale.z), pos};
    }
    // The inverse of TRS, where a zero scale axis maps everything to 0 on
    // that axis instead of dividing by zero.
    static Matrix3x4 InverseTRS(Vector3 pos, Quaternion rot, Vector3 scale) {
        const Quaternion inv = Quaternion::Inverse(rot);
        const float sx = scale.x == 0 ? 0 : 1 / scale.x;
        const float sy = scale.y == 0 ? 0 : 1 / scale.y;
        const float sz = scale.z == 0 ? 0 : 1 / scale.z;
        // Rows of the inverse rotation, scaled, give the columns below.
        const Vector3 c0 = inv * Vector3::right(), c1 = inv * Vector3::up(), c2 = inv * Vector3::forward();
        Matrix3x4 m{{c0.x * sx, c0.y * sy, c0.z * sz},
                    {c1.x * sx, c1.y * sy, c1.z * sz},
                    {c2.x * sx, c2.y * sy, c2.z * sz},
                    {}};
        m.origin = -m.MultiplyVector(pos);
        return m;
    }
};

}  // namespace engine
