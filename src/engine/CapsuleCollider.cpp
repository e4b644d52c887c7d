/*
 * Answers bounds, ray and overlap queries for a capsule by first turning its local fields into a
 * world segment a-b with radius r. WorldShape does that conversion for all three queries, and the
 * geometry itself is in shape_math.
 */
#include "engine/CapsuleCollider.h"

#include "engine/ComponentFields.h"
#include "engine/ShapeMath.h"
#include "engine/Transform.h"

namespace engine {

void CapsuleCollider::DeclareFields(Fields<CapsuleCollider>& f) {
    f.Base<Collider>()
        .Field("center", &CapsuleCollider::m_center, &CapsuleCollider::SetCenter)
        .Field("radius", &CapsuleCollider::m_radius, &CapsuleCollider::SetRadius)
        .Field("height", &CapsuleCollider::m_height, &CapsuleCollider::SetHeight)
        .Field("direction", &CapsuleCollider::m_direction, &CapsuleCollider::SetDirection);
}

// False without a transform or when a value is not finite, so a broken scale or position makes the
// queries report empty bounds or no hit.
bool CapsuleCollider::WorldShape(Vector3& a, Vector3& b, float& r) const {
    const Transform* t = GetTransform();
    if (!t) return false;
    shape_math::WorldCapsule(*t, m_center, m_radius, m_height, static_cast<int>(m_direction), a, b, r);
    return shape_math::Finite(a) && shape_math::Finite(b) && std::isfinite(r);
}

Bounds CapsuleCollider::ComputeWorldBounds() const {
    Vector3 a, b;
    float r;
    if (!WorldShape(a, b, r)) return Bounds();
    return shape_math::CapsuleBounds(a, b, r);
}

bool CapsuleCollider::IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const {
    Vector3 a, b;
    float r, t;
    if (!WorldShape(a, b, r) || !shape_math::RayCapsule(ray.origin, ray.direction, a, b, r, t) || t > maxDistance)
        return false;
    const Vector3 p = ray.GetPoint(t);
    // The outputs are written only on a hit. The normal points from the nearest point of the
    // segment to the hit: nearest (0, 0, 0) and hit (0.5, 0, 0) give (1, 0, 0).
    distance = t;
    normal = (p - shape_math::ClosestOnSegment(a, b, p)).normalized();
    return true;
}

bool CapsuleCollider::ResolveCapsule(Vector3 a, Vector3 b, float r, Vector3& push) const {
    Vector3 a2, b2;
    float r2;
    return WorldShape(a2, b2, r2) && shape_math::CapsuleCapsulePush(a, b, r, a2, b2, r2, push);
}

}  // namespace engine
