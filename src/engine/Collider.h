#pragma once
// Base of the shapes rays and character controllers collide with. An enabled
// collider on an active object belongs to the physics world, sorted there by
// its object's layer; a shape tells the world when its own data changed
// (moves of transforms the world notices by itself).

#include <cstdint>

#include "engine/Bounds.h"
#include "engine/ComponentRegistry.h"
#include "engine/Ray.h"
#include "engine/SwitchableComponent.h"
#include "engine/Vector3.h"

namespace engine {

class Collider : public SwitchableComponent {
public:
    ~Collider() override;

    bool GetIsTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool t) { m_isTrigger = t; }
    // The box around the shape in world space.
    Bounds GetBounds() const { return ComputeWorldBounds(); }
    bool Raycast(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const {
        return IntersectRay(ray, maxDistance, distance, normal);
    }

    // World-space box around the shape; an empty box (zero extents at the
    // object) for a shape that cannot be hit.
    virtual Bounds ComputeWorldBounds() const = 0;
    // The nearest hit of a world ray in [0, maxDistance]: its distance and
    // world normal. A ray starting inside a solid shape does not hit it.
    virtual bool IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const = 0;
    // The shortest push that moves a capsule (segment a-b, radius r) out of
    // this shape; false when they do not overlap.
    virtual bool ResolveCapsule(Vector3 a, Vector3 b, float r, Vector3& push) const = 0;
    // What a mover may keep of this shape while nothing else moves: a
    // capsule hands over its world segment and radius (pushes out of it are
    // then worked out without asking it again); other shapes answer for
    // themselves each time.
    enum class CapsuleForm { NotACapsule, Capsule, Unsound };
    virtual CapsuleForm AsCapsule(Vector3& a, Vector3& b, float& r) const {
        (void)a;
        (void)b;
        (void)r;
        return CapsuleForm::NotACapsule;
    }

    void OnEnable() override;
    void OnDisable() override;
    static void DeclareFields(Fields<Collider>& f);

protected:
    // The shape's own data changed: the world looks at it again.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    bool m_isTrigger = false;
    int32_t m_worldSlot = -1;
};

}  // namespace engine
