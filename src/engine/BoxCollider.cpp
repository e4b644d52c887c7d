/*
 * Answers bounds, ray and capsule queries for a box that may be turned and scaled. WorldFrame
 * turns the component's centre and size into a world centre, three axes and half sizes; each query
 * begins with it and gives up when it fails. Measured along those axes the box is axis-aligned, so
 * rays and capsules need just per-axis comparisons, and the normal or push is turned back to world
 * space at the end.
 */
#include "engine/BoxCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentFields.h"
#include "engine/ShapeMath.h"
#include "engine/Transform.h"

namespace engine {

void BoxCollider::DeclareFields(Fields<BoxCollider>& f) {
    f.Base<Collider>()
        .Field("center", &BoxCollider::m_center, &BoxCollider::SetCenter)
        .Field("size", &BoxCollider::m_size, &BoxCollider::SetSize);
}

bool BoxCollider::WorldFrame(Frame& f) const {
    const Transform* t = GetTransform();
    if (!t) return false;
    const Quaternion q = t->GetRotation();
    const Vector3 s = t->GetLossyScale();
    f.center = t->TransformPoint(m_center);
    f.axis[0] = q * Vector3::right();
    f.axis[1] = q * Vector3::up();
    f.axis[2] = q * Vector3::forward();
    // A negative scale mirrors the box, so the sign is dropped: scale -2 and size 3 give a half
    // size of 3.
    for (int i = 0; i < 3; ++i) f.half[i] = std::fabs(s[i] * m_size[i]) * 0.5f;
    return shape_math::Finite(f.center) && shape_math::Finite(f.half);
}

Bounds BoxCollider::ComputeWorldBounds() const {
    Frame f;
    if (!WorldFrame(f)) return Bounds();
    Bounds b;
    b.center = f.center;
    // Sums the reach of the three box axes along each world axis: a square of half size 1 turned
    // by 45 degrees reaches about 1.41.
    for (int j = 0; j < 3; ++j)
        b.extents[j] = std::fabs(f.axis[0][j]) * f.half.x + std::fabs(f.axis[1][j]) * f.half.y +
                       std::fabs(f.axis[2][j]) * f.half.z;
    return b;
}

bool BoxCollider::IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const {
    Frame f;
    if (!WorldFrame(f)) return false;
    float tEnter = -shape_math::kInf, tExit = shape_math::kInf;
    int enterAxis = -1;
    float enterSign = 0;
    const Vector3 m = ray.origin - f.center;
    for (int i = 0; i < 3; ++i) {
        const float o = Vector3::Dot(m, f.axis[i]), d = Vector3::Dot(ray.direction, f.axis[i]);
        // A ray parallel to this pair of faces either misses for good or is not limited by them;
        // dividing by d would be meaningless.
        if (std::fabs(d) < 1e-12f) {
            if (o < -f.half[i] || o > f.half[i]) return false;
            continue;
        }
        float a = (-f.half[i] - o) / d, b = (f.half[i] - o) / d;
        float sign = -1.0f;  // entering through the -axis face
        if (a > b) {
            std::swap(a, b);
            sign = 1.0f;
        }
        // The ray is inside only while it is between all three pairs of faces, so the latest entry
        // must not come after the earliest exit.
        if (a > tEnter) {
            tEnter = a;
            enterAxis = i;
            enterSign = sign;
        }
        tExit = std::min(tExit, b);
        if (tEnter > tExit) return false;
    }
    if (enterAxis < 0 || tEnter < 0.0f || tEnter > maxDistance) return false;  // inside, behind or too far
    distance = tEnter;
    normal = f.axis[enterAxis] * enterSign;
    return true;
}

bool BoxCollider::ResolveCapsule(Vector3 a, Vector3 b, float r, Vector3& push) const {
    Frame f;
    if (!WorldFrame(f)) return false;
    auto toLocal = [&](Vector3 p) {
        const Vector3 m = p - f.center;
        return Vector3(Vector3::Dot(m, f.axis[0]), Vector3::Dot(m, f.axis[1]), Vector3::Dot(m, f.axis[2]));
    };
    auto clampBox = [&](Vector3 p) {
        return Vector3(std::clamp(p.x, -f.half.x, f.half.x), std::clamp(p.y, -f.half.y, f.half.y),
                       std::clamp(p.z, -f.half.z, f.half.z));
    };
    const Vector3 la = toLocal(a), lb = toLocal(b);
    Vector3 p = shape_math::ClosestOnSegment(la, lb, Vector3::zero());
    Vector3 q = clampBox(p);
    // Alternates between the nearest point on the segment and the nearest point in the box, which
    // brings the two closer to the real closest pair.
    for (int i = 0; i < 3; ++i) {
        p = shape_math::ClosestOnSegment(la, lb, q);
        q = clampBox(p);
    }
    const Vector3 gap = p - q;
    const float dist = gap.magnitude();
    if (dist >= r) return false;
    Vector3 n;
    float depth;
    if (dist > 1e-6f) {
        n = gap / dist;
        depth = r - dist;
    } else {
        // The segment runs through the box: out through the nearest face.
        int axis = 0;
        float least = shape_math::kInf;
        for (int i = 0; i < 3; ++i) {
            const float room = f.half[i] - std::fabs(p[i]);
            if (room < least) {
                least = room;
                axis = i;
            }
        }
        n = Vector3::zero();
        n[axis] = p[axis] < 0.0f ? -1.0f : 1.0f;
        // Moving by least only brings the point to the face; r more clears the capsule's radius.
        depth = least + r;
    }
    push = (f.axis[0] * n.x + f.axis[1] * n.y + f.axis[2] * n.z) * depth;
    return true;
}

}  // namespace engine
