/*
 * Builds rotations from Euler angles, an axis or directions, blends between two of them, and reads
 * angles back out. Callers deal in degrees; half angles in radians stay inside. A zero-length axis
 * or direction gives the identity. RotateTowards goes through Angle and SlerpUnclamped, so their
 * tolerances decide when it lands on the target.
 */
#include "engine/Quaternion.h"

#include <cmath>

namespace engine {

namespace {
// Wraps into [0, 360): -90 becomes 270 and 725 becomes 5. A tiny negative input can round to
// exactly 360 in the addition, which the last check folds to 0.
float NormalizeAngle(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f - 1e-4f) r = 0.0f;  // 359.99997 is 0 for every caller
    return r;
}
}  // namespace

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    float hx = xDeg * FloatMath::Deg2Rad * 0.5f, hy = yDeg * FloatMath::Deg2Rad * 0.5f,
          hz = zDeg * FloatMath::Deg2Rad * 0.5f;
    Quaternion qx(std::sin(hx), 0, 0, std::cos(hx));
    Quaternion qy(0, std::sin(hy), 0, std::cos(hy));
    Quaternion qz(0, 0, std::sin(hz), std::cos(hz));
    return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float angleDeg, Vector3 axis) {
    Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f) return identity();
    float h = angleDeg * FloatMath::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Vector3 Quaternion::eulerAngles() const {
    Quaternion q = Normalize(*this);
    float m02 = 2 * (q.x * q.z + q.w * q.y);
    float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    float m10 = 2 * (q.x * q.y + q.w * q.z);
    float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    float m12 = 2 * (q.y * q.z - q.w * q.x);
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    float m20 = 2 * (q.x * q.z - q.w * q.y);
    // In this rotation order m12 is -sin X. The clamp keeps rounding error from taking asin
    // outside its domain, which would give NaN.
    float sx = FloatMath::Clamp(-m12, -1.0f, 1.0f);
    float ex = std::asin(sx);
    float ey, ez;
    // Both atan2 arguments carry a factor cos X that cancels out, but within about a quarter
    // degree of straight up or down it is too small to trust.
    if (std::fabs(sx) < 0.99999f) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: Z folds into Y.
        ey = std::atan2(-m20, m00);
        // At X = 90 only Y minus Z can be recovered: Euler(90, 30, 10) reads back as about (90,
        // 20, 0), the same rotation.
        ez = 0.0f;
    }
    return {NormalizeAngle(ex * FloatMath::Rad2Deg), NormalizeAngle(ey * FloatMath::Rad2Deg),
            NormalizeAngle(ez * FloatMath::Rad2Deg)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.sqrMagnitude() < 1e-12f) {
        // forward parallel to up: any perpendicular right axis will do
        // Forward parallel to up: looking straight up keeps -Z as up, straight
        // down keeps +Z, so right stays +X.
        Vector3 alt = std::fabs(f.y) > 0.5f ? (f.y > 0 ? Vector3::back() : Vector3::forward()) : Vector3::up();
        r = Vector3::Cross(alt, f);
    }
    r = r.normalized();
    // Already unit length, since f and r are unit and perpendicular.
    Vector3 u = Vector3::Cross(f, r);
    // Columns r, u, f form the rotation matrix.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    Quaternion q;
    float trace = m00 + m11 + m22;
    // Each branch first finds a component that can't be near zero, because s, four times that
    // component, divides the others. A half turn about Y has diagonal -1, 1, -1: the trace is -1,
    // the m11 branch gets s = 4, and y = 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q.w = 0.25f * s;
        q.x = (m21 - m12) / s;
        q.y = (m02 - m20) / s;
        q.z = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q.w = (m21 - m12) / s;
        q.x = 0.25f * s;
        q.y = (m01 + m10) / s;
        q.z = (m02 + m20) / s;
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q.w = (m02 - m20) / s;
        q.x = (m01 + m10) / s;
        q.y = 0.25f * s;
        q.z = (m12 + m21) / s;
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q.w = (m10 - m01) / s;
        q.x = (m02 + m20) / s;
        q.y = (m12 + m21) / s;
        q.z = 0.25f * s;
    }
    return Normalize(q);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
    float d = Vector3::Dot(a, b);
    if (d > 1.0f - 1e-7f) return identity();
    // For opposite vectors the cross product and 1 + d both vanish, leaving no axis. Any
    // perpendicular axis serves for the half turn; the second cross product covers a vector along
    // X.
    if (d < -1.0f + 1e-7f) {
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-8f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // Normalizing halves the angle without trigonometry: at 90 degrees the cross product has
    // length 1 and w is 1, so both become 0.7071, the sine and cosine of 45.
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

// Expects unit quaternions, as the last return doesn't normalize. A t outside 0 to 1 carries on
// past the ends.
Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float d = Dot(a, b);
    if (d < 0) {  // take the short way round
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Here sin(theta) is close to zero and would divide the weights, so nearly equal rotations are
    // blended linearly.
    if (d > 0.9995f) {
        return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
    }
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, FloatMath::Clamp01(t));
}

// Avoids the trigonometry of Slerp, but a wide turn runs faster in the middle than at its ends.
Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = FloatMath::Clamp01(t);
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // The absolute value makes q and -q count as one rotation; the dot product is the cosine of
    // half the angle, hence the doubling below.
    float d = std::fabs(Dot(Normalize(a), Normalize(b)));
    if (d > 1.0f - 1e-7f) return 0.0f;
    return std::acos(std::fmin(d, 1.0f)) * 2.0f * FloatMath::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // With 90 degrees to go and a step of 30, t is 1/3. The cap prevents overshoot; a negative
    // step turns away from the target.
    return SlerpUnclamped(from, to, std::fmin(1.0f, maxDegreesDelta / angle));
}

void Quaternion::ToAngleAxis(float& angleDeg, Vector3& axis) const {
    Quaternion q = Normalize(*this);
    angleDeg = 2.0f * std::acos(FloatMath::Clamp(q.w, -1.0f, 1.0f)) * FloatMath::Rad2Deg;
    float s = std::sqrt(std::fmax(0.0f, 1.0f - q.w * q.w));
    // With almost no turn the axis is undefined, so +X stands in rather than dividing by a tiny s.
    axis = s < 1e-6f ? Vector3::right() : Vector3(q.x / s, q.y / s, q.z / s);
}

}  // namespace engine
