#pragma once
// A capsule standing along its object's Y axis that moves its object and
// slides along the colliders in its way (those on layers its own layer
// collides with; triggers are passed through). Rays hit it like a capsule.

#include <cstdint>

#include "engine/Collider.h"

namespace engine {

enum class CollisionFlags : int32_t { None = 0, Sides = 1, Above = 2, Below = 4 };

class CharacterController : public Collider {
public:
    Vector3 GetCenter() const { return m_center; }
    void SetCenter(Vector3 c) {
        m_center = c;
        ShapeChanged();
    }
    float GetRadius() const { return m_radius; }
    void SetRadius(float r) {
        m_radius = r;
        ShapeChanged();
    }
    float GetHeight() const { return m_height; }
    void SetHeight(float h) {
        m_height = h;
        ShapeChanged();
    }
    float GetSlopeLimit() const { return m_slopeLimit; }
    void SetSlopeLimit(float degrees) { m_slopeLimit = degrees; }
    float GetMinMoveDistance() const { return m_minMoveDistance; }
    void SetMinMoveDistance(float d) { m_minMoveDistance = d; }
    // How deep another shape may reach into the capsule before it pushes:
    // a push no longer than this is contact, not overlap, and neither moves
    // the controller nor counts as touching. Without it, movers standing
    // shoulder to shoulder nudge each other by rounding errors every round.
    static constexpr float kDefaultSkinWidth = 1e-4f;
    float GetSkinWidth() const { return m_skinWidth; }
    void SetSkinWidth(float w) { m_skinWidth = w; }

    // Moves by motion, pushed out of whatever it runs into deeper than the
    // skin width; what it touched on the way (sides, above, below), as
    // CollisionFlags bits. A motion shorter than the least move distance, or
    // not finite, moves nothing.
    int32_t Move(Vector3 motion);
    bool IsGrounded() const { return (m_collisionFlags & static_cast<int32_t>(CollisionFlags::Below)) != 0; }
    int32_t GetCollisionFlags() const { return m_collisionFlags; }
    // Of the last move, per second of the frame it happened in.
    Vector3 GetVelocity() const { return m_velocity; }

    bool WorldShape(Vector3& a, Vector3& b, float& r) const;
    Bounds ComputeWorldBounds() const override;
    bool IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const override;
    bool ResolveCapsule(Vector3 a, Vector3 b, float r, Vector3& push) const override;
    CapsuleForm AsCapsule(Vector3& a, Vector3& b, float& r) const override {
        return WorldShape(a, b, r) ? CapsuleForm::Capsule : CapsuleForm::Unsound;
    }
    static void DeclareFields(Fields<CharacterController>& f);

private:
    Vector3 m_center;
    float m_radius = 0.5f;
    float m_height = 2.0f;
    float m_slopeLimit = 45.0f;
    float m_minMoveDistance = 0.001f;
    float m_skinWidth = kDefaultSkinWidth;
    int32_t m_collisionFlags = 0;
    Vector3 m_velocity;
    // The last world shape, for the placement and shape it was made from:
    // other movers resolve against it many times a frame.
    struct ShapeCache {
        uint64_t stamp = 0;
        Vector3 center;
        float radius = 0, height = 0;
        Vector3 a, b;
        float r = 0;
        bool ok = false;
    };
    mutable ShapeCache m_shape;
};

}  // namespace engine
