/*
 * Holds a box's centre and size and answers collider queries from them; both setters call
 * ShapeChanged, so new code that alters either field must do so too.
 */
#pragma once
// A box (centre and size in its transform's space), turned and scaled with
// its transform.

#include "engine/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vector3 GetCenter() const { return m_center; }
    void SetCenter(Vector3 c) {
        m_center = c;
        ShapeChanged();
    }
    Vector3 GetSize() const { return m_size; }
    void SetSize(Vector3 s) {
        m_size = s;
        ShapeChanged();
    }

    Bounds ComputeWorldBounds() const override;
    bool IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const override;
    bool ResolveCapsule(Vector3 a, Vector3 b, float r, Vector3& push) const override;
    static void DeclareFields(Fields<BoxCollider>& f);

private:
    // The box in world space, worked out afresh for each query; half holds half the size along
    // each axis.
    struct Frame {
        Vector3 center;
        Vector3 axis[3];
        Vector3 half;
    };
    bool WorldFrame(Frame& f) const;

    Vector3 m_center;
    Vector3 m_size{1, 1, 1};
};

}  // namespace engine
