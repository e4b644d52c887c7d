#pragma once
// Ray and closest-point tests of the physics shapes, in world units. A ray's
// direction is a unit vector; distances are along it.

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Bounds.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"

namespace engine::shape_math {

constexpr float kInf = std::numeric_limits<float>::infinity();

inline bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Entry and exit of a ray (any direction length) through a box; false when it misses.
inline bool RayBox(Vector3 o, Vector3 d, Vector3 mn, Vector3 mx, float& tEnter, float& tExit) {
    float t0 = -kInf, t1 = kInf;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0.0f) {
            if (o[i] < mn[i] || o[i] > mx[i]) return false;
            continue;
        }
        const float inv = 1.0f / d[i];
        float a = (mn[i] - o[i]) * inv, b = (mx[i] - o[i]) * inv;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    tEnter = t0;
    tExit = t1;
    return true;
}

// First entry of a ray into a sphere at t >= 0; false when the ray starts
// inside or misses.
inline bool RaySphere(Vector3 o, Vector3 d, Vector3 c, float r, float& t) {
    const Vector3 m = o - c;
    const float c0 = Vector3::Dot(m, m) - r * r;
    if (c0 <= 0.0f) return false;
    const float b = Vector3::Dot(m, d);
    if (b > 0.0f) return false;
    const float disc = b * b - c0;
    if (disc < 0.0f) return false;
    t = -b - std::sqrt(disc);
    return t >= 0.0f;
}

inline Vector3 ClosestOnSegment(Vector3 a, Vector3 b, Vector3 p) {
    const Vector3 ab = b - a;
    const float len2 = Vector3::Dot(ab, ab);
    if (len2 <= 0.0f) return a;
    return a + ab * std::clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f);
}

// Closest points of two segments (p1-q1, p2-q2). Movers call it many times
// a move, so it is always inlined and takes its points by reference (a
// 12-byte point by value is packed into registers through memory, which
// stalls the loads that follow).
[[gnu::always_inline]] inline void ClosestSegmentSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2,
                                                         const Vector3& q2, Vector3& c1, Vector3& c2) {
    if (p1.x == q1.x && p1.z == q1.z && p2.x == q2.x && p2.z == q2.z) {
        // Both upright, as standing capsules are: the nearest heights
        // directly, where the general solve below divides by a determinant
        // that is zero but for rounding.
        const float lo1 = std::min(p1.y, q1.y), hi1 = std::max(p1.y, q1.y);
        const float lo2 = std::min(p2.y, q2.y), hi2 = std::max(p2.y, q2.y);
        const float y1 = hi1 < lo2 ? hi1 : lo1 > hi2 ? lo1 : std::max(lo1, lo2);
        const float y2 = hi1 < lo2 ? lo2 : lo1 > hi2 ? hi2 : y1;
        c1 = {p1.x, y1, p1.z};
        c2 = {p2.x, y2, p2.z};
        return;
    }
    const Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = Vector3::Dot(d1, d1), e = Vector3::Dot(d2, d2), f = Vector3::Dot(d2, r);
    float s = 0, t = 0;
    if (a <= 1e-12f && e <= 1e-12f) {
        c1 = p1;
        c2 = p2;
        return;
    }
    if (a <= 1e-12f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = Vector3::Dot(d1, r);
        if (e <= 1e-12f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = Vector3::Dot(d1, d2), denom = a * e - b * b;
            s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

// First entry of a ray into a capsule (segment a-b, radius r) at t >= 0.
inline bool RayCapsule(Vector3 o, Vector3 d, Vector3 a, Vector3 b, float r, float& t) {
    {
        const Vector3 c = ClosestOnSegment(a, b, o);
        if ((o - c).sqrMagnitude() <= r * r) return false;  // starts inside
    }
    float best = kInf;
    const Vector3 ab = b - a;
    const float len2 = Vector3::Dot(ab, ab);
    if (len2 > 1e-12f) {
        // The side: the infinite cylinder, kept between the end planes.
        const Vector3 axis = ab / std::sqrt(len2);
        const Vector3 m = o - a;
        const Vector3 dp = d - axis * Vector3::Dot(d, axis);
        const Vector3 mp = m - axis * Vector3::Dot(m, axis);
        const float qa = Vector3::Dot(dp, dp), qb = 2.0f * Vector3::Dot(dp, mp), qc = Vector3::Dot(mp, mp) - r * r;
        const float disc = qb * qb - 4.0f * qa * qc;
        if (qa > 1e-12f && disc >= 0.0f) {
            const float tc = (-qb - std::sqrt(disc)) / (2.0f * qa);
            const float along = Vector3::Dot(m + d * tc, axis);
            if (tc >= 0.0f && along >= 0.0f && along * along <= len2) best = tc;
        }
    }
    float ts = 0;
    if (RaySphere(o, d, a, r, ts)) best = std::min(best, ts);
    if (RaySphere(o, d, b, r, ts)) best = std::min(best, ts);
    if (best == kInf) return false;
    t = best;
    return true;
}

// A ray against a triangle from either side (t >= 0).
inline bool RayTriangle(Vector3 o, Vector3 d, Vector3 v0, Vector3 v1, Vector3 v2, float& t) {
    const Vector3 e1 = v1 - v0, e2 = v2 - v0;
    const Vector3 p = Vector3::Cross(d, e2);
    const float det = Vector3::Dot(e1, p);
    if (std::fabs(det) < 1e-12f) return false;
    const float inv = 1.0f / det;
    const Vector3 s = o - v0;
    const float u = Vector3::Dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    const Vector3 q = Vector3::Cross(s, e1);
    const float v = Vector3::Dot(d, q) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    t = Vector3::Dot(e2, q) * inv;
    return t >= 0.0f;
}

// The point of a triangle closest to p.
inline Vector3 ClosestOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const Vector3 bp = p - b;
    const float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - c;
    const float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Push of a capsule (segment s0-s1, radius r) out of a triangle; false when apart.
inline bool CapsuleTrianglePush(Vector3 s0, Vector3 s1, float r, Vector3 a, Vector3 b, Vector3 c, Vector3& push) {
    // Alternate closest points: converges for convex pairs in a few rounds.
    Vector3 ps = ClosestOnSegment(s0, s1, (a + b + c) / 3.0f);
    Vector3 pt = ClosestOnTriangle(ps, a, b, c);
    for (int i = 0; i < 3; ++i) {
        ps = ClosestOnSegment(s0, s1, pt);
        pt = ClosestOnTriangle(ps, a, b, c);
    }
    const Vector3 gap = ps - pt;
    const float dist = gap.magnitude();
    if (dist >= r) return false;
    Vector3 n;
    if (dist > 1e-6f) {
        n = gap / dist;
    } else {
        n = Vector3::Cross(b - a, c - a).normalized();
        if (n == Vector3::zero()) return false;
        if (Vector3::Dot(n, (s0 + s1) * 0.5f - a) < 0.0f) n = -n;
    }
    push = n * (r - dist);
    return true;
}

// Push of capsule 1 out of capsule 2; false when apart. Inlined into the
// movers' rounds, as the closest points above.
[[gnu::always_inline]] inline bool CapsuleCapsulePush(const Vector3& a1, const Vector3& b1, float r1, const Vector3& a2,
                                                      const Vector3& b2, float r2, Vector3& push) {
    Vector3 c1, c2;
    ClosestSegmentSegment(a1, b1, a2, b2, c1, c2);
    const Vector3 gap = c1 - c2;
    const float dist = gap.magnitude(), reach = r1 + r2;
    if (dist >= reach) return false;
    // Centred on each other: any side will do; keep it horizontal.
    const Vector3 n = dist > 1e-6f ? gap / dist : Vector3::right();
    push = n * (reach - dist);
    return true;
}

// A capsule of a transform in world space: centre, radius and height in the
// transform's space along axis `direction` (0 X, 1 Y, 2 Z); the radius takes
// the larger scale of the other two axes.
inline void WorldCapsule(const Transform& t, Vector3 center, float radius, float height, int direction, Vector3& a,
                         Vector3& b, float& r) {
    const Vector3 s = t.GetLossyScale();
    const int axis = std::clamp(direction, 0, 2);
    const float sa = std::fabs(s[axis]);
    const float so = std::max(std::fabs(s[(axis + 1) % 3]), std::fabs(s[(axis + 2) % 3]));
    r = std::fabs(radius) * so;
    const float half = std::max(0.0f, std::fabs(height) * sa * 0.5f - r);
    Vector3 unit;
    unit[axis] = 1.0f;
    const Vector3 dir = t.GetRotation() * unit;
    const Vector3 c = t.TransformPoint(center);
    a = c - dir * half;
    b = c + dir * half;
}

// Vector3::Min and Max to the bit (NaNs go to the library as there), without
// a library call for ordinary numbers: movers take a box every round.
inline Vector3 MinOf(Vector3 a, Vector3 b) {
    if (!Finite(a) || !Finite(b)) return Vector3::Min(a, b);
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
}
inline Vector3 MaxOf(Vector3 a, Vector3 b) {
    if (!Finite(a) || !Finite(b)) return Vector3::Max(a, b);
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
}

[[gnu::always_inline]] inline Bounds CapsuleBounds(Vector3 a, Vector3 b, float r) {
    Bounds box;
    box.SetMinMax(MinOf(a, b) - Vector3(r, r, r), MaxOf(a, b) + Vector3(r, r, r));
    return box;
}

}  // namespace engine::shape_math
