#include "engine/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/PhysicsWorld.h"
#include "engine/ShapeMath.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine {

namespace {
// A move is cut into steps of at most half the radius, so that it cannot pass
// through a thin wall; a very long move takes larger steps.
constexpr int kMaxSteps = 64;
// Rounds of pushing out per step; a step ends early once a round pushes by
// no more than the skin width.
constexpr int kResolveRounds = 4;
// The room a move's query leaves around its path for pushes, in radii. Most
// pushes are far shorter; a longer one only costs another query.
constexpr float kMoveRoom = 0.1f;
// What a move keeps of a collider it may run into.
struct Contact {
    Vector3 min, max;
    Collider* collider = nullptr;
    int32_t slot = 0;
    Vector3 a, b;
    float r = 0;
    Collider::CapsuleForm form = Collider::CapsuleForm::NotACapsule;
    bool known = false;  // form, a, b and r read from the world
    // The placement of the mover (see `placed` in Move) at which this
    // collider last pushed it by nothing.
    uint32_t clearAt = 0;
};

}  // namespace

void CharacterController::DeclareFields(Fields<CharacterController>& f) {
    f.Base<Collider>()
        .Field("center", &CharacterController::m_center, &CharacterController::SetCenter)
        .Field("radius", &CharacterController::m_radius, &CharacterController::SetRadius)
        .Field("height", &CharacterController::m_height, &CharacterController::SetHeight)
        .Field("slopeLimit", &CharacterController::m_slopeLimit)
        .Field("minMoveDistance", &CharacterController::m_minMoveDistance)
        .Field("skinWidth", &CharacterController::m_skinWidth);
}

bool CharacterController::WorldShape(Vector3& a, Vector3& b, float& r) const {
    const Transform* t = GetTransform();
    if (!t) return false;
    ShapeCache& c = m_shape;
    const uint64_t stamp = t->worldStamp();
    if (c.stamp != stamp || c.radius != m_radius || c.height != m_height || c.center.x != m_center.x ||
        c.center.y != m_center.y || c.center.z != m_center.z) {
        shape_math::WorldCapsule(*t, m_center, m_radius, m_height, 1, c.a, c.b, c.r);
        c.ok = shape_math::Finite(c.a) && shape_math::Finite(c.b) && std::isfinite(c.r);
        c.stamp = stamp;
        c.center = m_center;
        c.radius = m_radius;
        c.height = m_height;
    }
    a = c.a;
    b = c.b;
    r = c.r;
    return c.ok;
}

Bounds CharacterController::ComputeWorldBounds() const {
    Vector3 a, b;
    float r;
    if (!WorldShape(a, b, r)) return Bounds();
    return shape_math::CapsuleBounds(a, b, r);
}

bool CharacterController::IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const {
    Vector3 a, b;
    float r, t;
    if (!WorldShape(a, b, r) || !shape_math::RayCapsule(ray.origin, ray.direction, a, b, r, t) || t > maxDistance)
        return false;
    const Vector3 p = ray.GetPoint(t);
    distance = t;
    normal = (p - shape_math::ClosestOnSegment(a, b, p)).normalized();
    return true;
}

bool CharacterController::ResolveCapsule(Vector3 a, Vector3 b, float r, Vector3& push) const {
    Vector3 a2, b2;
    float r2;
    return WorldShape(a2, b2, r2) && shape_math::CapsuleCapsulePush(a, b, r, a2, b2, r2, push);
}

int32_t CharacterController::Move(Vector3 motion) {
    Transform* t = GetTransform();
    Vector3 a, b;
    float r;
    if (!t || !IsActiveAndEnabled() || !shape_math::Finite(motion) || !WorldShape(a, b, r)) return 0;
    const float length = motion.magnitude();
    if (length < m_minMoveDistance) {
        m_velocity = Vector3::zero();
        m_collisionFlags = 0;
        return 0;
    }
    const Vector3 start = t->GetPosition();
    const Vector3 offA = a - start, offB = b - start;
    const int steps = std::clamp(static_cast<int>(std::ceil(length / std::max(r * 0.5f, 1e-3f))), 1, kMaxSteps);
    const Vector3 step = motion / static_cast<float>(steps);
    const float groundCos = std::cos(m_slopeLimit * FloatMath::Deg2Rad);
    const int32_t mask = Physics::GetLayerCollisionMask(GetGameObject()->GetLayer());
    // A skin that is not a number, or deeper than half the radius, would let
    // shapes sink through each other.
    const float skin = std::isfinite(m_skinWidth) ? std::clamp(m_skinWidth, 0.0f, r * 0.5f) : 0.0f;
    int32_t flags = 0;
    Vector3 pos = start;
    // One query for the whole move, around its path with a little room for
    // pushes (kMoveRoom: a wider room lists crowd neighbours that every round
    // would test and skip, and the world's cells it reads fill up fast);
    // each round picks what touches its own box out of that list (the same
    // colliders, in the same order, as a query of its own would give), and
    // asks the world again only when pushes carried it outside. Nothing but
    // this mover moves until the move ends, so what the list holds of each
    // shape (its box, a capsule's world segment) holds for the whole move.
    // Reused: a move runs to its end before another starts.
    static std::vector<PhysicsWorld::Overlap> near;
    static std::vector<Contact> contacts;
    Bounds reach;
    bool haveReach = false;
    auto around = [&](Vector3 lo, Vector3 hi, float margin) {
        reach.SetMinMax(lo - Vector3(margin, margin, margin), hi + Vector3(margin, margin, margin));
        PhysicsWorld::Instance().Overlapping(reach, mask, near);
        haveReach = true;
        contacts.clear();
        for (const PhysicsWorld::Overlap& o : near) {
            if (o.collider == this || o.collider->GetIsTrigger()) continue;
            Contact& k = contacts.emplace_back();  // in place: a copy would stall on its own stores
            k.min = o.min;
            k.max = o.max;
            k.collider = o.collider;
            k.slot = o.slot;
        }
    };
    // Counts the mover's placements. The capsule is always made afresh from
    // the position, so a collider that pushed by nothing at one placement
    // would do so again until the mover is placed anew: a round after a
    // push tests only what has not been tested at the new place, and the
    // round that ends a step retests nothing that the push already saw.
    uint32_t placed = 1;
    const auto inside = [](const Bounds& in, const Bounds& out) {
        const Vector3 a = in.min(), b = in.max(), c = out.min(), d = out.max();
        return a.x >= c.x && a.y >= c.y && a.z >= c.z && b.x <= d.x && b.y <= d.y && b.z <= d.z;
    };
    for (int s = 0; s < steps; ++s) {
        pos += step;
        ++placed;
        for (int round = 0; round < kResolveRounds; ++round) {
            Vector3 ca = pos + offA, cb = pos + offB;
            const Bounds box = shape_math::CapsuleBounds(ca, cb, r);
            if (!haveReach || !inside(box, reach)) {
                const Vector3 rest = step * static_cast<float>(steps - s - 1);
                around(Vector3::Min(box.min(), box.min() + rest), Vector3::Max(box.max(), box.max() + rest),
                       r * kMoveRoom);
            }
            const Vector3 lo = box.min(), hi = box.max();
            // The round's box stays as it was made: a box test speaks for
            // the placement only before the round's first push.
            const uint32_t roundAt = placed;
            bool pushed = false;
            for (Contact& k : contacts) {
                if (k.clearAt == placed) continue;
                // One branch, not six: which boxes touch is hard to foresee.
                if (!((k.min.x <= hi.x) & (k.max.x >= lo.x) & (k.min.y <= hi.y) & (k.max.y >= lo.y) &
                      (k.min.z <= hi.z) & (k.max.z >= lo.z))) {
                    if (placed == roundAt) k.clearAt = placed;
                    continue;
                }
                k.clearAt = placed;  // a push below places the mover anew
                if (!k.known) {
                    k.form = PhysicsWorld::Instance().CapsuleOf(k.slot, k.a, k.b, k.r);
                    k.known = true;
                }
                Vector3 push;
                if (k.form == CapsuleForm::Capsule) {
                    if (!shape_math::CapsuleCapsulePush(ca, cb, r, k.a, k.b, k.r, push)) continue;
                } else if (k.form == CapsuleForm::Unsound || !k.collider->ResolveCapsule(ca, cb, r, push)) {
                    continue;
                }
                if (!shape_math::Finite(push)) continue;
                const float m = push.magnitude();
                if (!(m > skin)) continue;
                pos += push;
                ca = pos + offA;
                cb = pos + offB;
                ++placed;
                pushed = true;
                // The push's direction up or down, as Vector3::normalized
                // gives it; only that decides which side was touched.
                const float ny = m > 1e-5f ? push.y / m : 0.0f;
                flags |= static_cast<int32_t>(ny >= groundCos    ? CollisionFlags::Below
                                              : ny <= -groundCos ? CollisionFlags::Above
                                                                 : CollisionFlags::Sides);
            }
            if (!pushed) break;
        }
    }
    t->SetPosition(pos);
    const float dt = Time::GetDeltaTime();
    m_velocity = dt > 0 ? (pos - start) / dt : Vector3::zero();
    m_collisionFlags = flags;
    return flags;
}

}  // namespace engine
