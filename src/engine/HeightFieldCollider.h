#pragma once
// A height field (terrain): resolutionX by resolutionZ samples spread over
// size.x by size.z world units from its object's position, each sample's
// height heights[z * resolutionX + x] times size.y. It follows its object's
// position only (no turning or scaling, as terrains go). A field whose
// samples do not match its resolution, or that holds a non-finite sample,
// cannot be hit.

#include <vector>

#include "engine/Collider.h"

namespace engine {

class HeightFieldCollider : public Collider {
public:
    int GetResolutionX() const { return m_resolutionX; }
    int GetResolutionZ() const { return m_resolutionZ; }
    Vector3 GetSize() const { return m_size; }
    const std::vector<float>& GetHeights() const { return m_heights; }
    void SetResolution(int x, int z) {
        m_resolutionX = x;
        m_resolutionZ = z;
        ShapeChanged();
    }
    void SetResolutionX(int x) { SetResolution(x, m_resolutionZ); }
    void SetResolutionZ(int z) { SetResolution(m_resolutionX, z); }
    void SetSize(Vector3 s) {
        m_size = s;
        ShapeChanged();
    }
    void SetHeights(std::vector<float> h) {
        m_heights = std::move(h);
        ShapeChanged();
    }
    bool IsValid() const;
    // The surface height under world (x, z); false outside the field.
    bool SampleHeight(float x, float z, float& y) const;

    Bounds ComputeWorldBounds() const override;
    bool IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const override;
    bool ResolveCapsule(Vector3 a, Vector3 b, float r, Vector3& push) const override;
    static void DeclareFields(Fields<HeightFieldCollider>& f);

private:
    // Lowest and highest sample, worked out again whenever the samples differ.
    struct Span {
        const float* data = nullptr;
        size_t count = 0;
        int rx = 0, rz = 0;
        float scale = 0;
        bool valid = false;
        float minY = 0, maxY = 0;
    };
    const Span& GetSpan() const;
    float Sample(int x, int z) const;
    Vector3 Origin() const;
    bool HitCell(int i, int j, Vector3 o, Vector3 d, float& t, Vector3& n) const;

    int m_resolutionX = 2;
    int m_resolutionZ = 2;
    Vector3 m_size{1, 1, 1};
    std::vector<float> m_heights{0, 0, 0, 0};
    mutable Span m_span;
};

}  // namespace engine
