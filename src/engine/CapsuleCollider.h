#pragma once
// A capsule: centre, radius and height in its transform's space, along the
// transform's X, Y or Z axis.

#include "engine/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    enum class Direction { X = 0, Y = 1, Z = 2 };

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
    Direction GetDirection() const { return m_direction; }
    void SetDirection(Direction d) {
        m_direction = d;
        ShapeChanged();
    }

    // The capsule's segment and radius in world space.
    bool WorldShape(Vector3& a, Vector3& b, float& r) const;
    Bounds ComputeWorldBounds() const override;
    bool IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const override;
    bool ResolveCapsule(Vector3 a, Vector3 b, float r, Vector3& push) const override;
    CapsuleForm AsCapsule(Vector3& a, Vector3& b, float& r) const override {
        return WorldShape(a, b, r) ? CapsuleForm::Capsule : CapsuleForm::Unsound;
    }
    static void DeclareFields(Fields<CapsuleCollider>& f);

private:
    Vector3 m_center;
    float m_radius = 0.5f;
    float m_height = 2.0f;
    Direction m_direction = Direction::Y;
};

}  // namespace engine
