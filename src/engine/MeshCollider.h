#pragma once
// A triangle mesh (the floor of a map), turned and scaled with its transform
// and hit from either side. The triangles are kept in a bounding-volume tree
// built when the mesh is set: a mesh changed in place is seen once it is
// set again.

#include <cstdint>
#include <vector>

#include "engine/Assets.h"
#include "engine/Collider.h"

namespace engine {

class MeshCollider : public Collider {
public:
    const Ref<Mesh>& GetSharedMesh() const { return m_sharedMesh; }
    void SetSharedMesh(Ref<Mesh> mesh) {
        m_sharedMesh = std::move(mesh);
        m_tree.mesh = nullptr;
        ShapeChanged();
    }

    Bounds ComputeWorldBounds() const override;
    bool IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const override;
    bool ResolveCapsule(Vector3 a, Vector3 b, float r, Vector3& push) const override;
    static void DeclareFields(Fields<MeshCollider>& f);

private:
    struct Node {
        Vector3 min, max;
        int32_t first = 0;  // leaf: first triangle in order; inner: left child (right is left + 1)
        int32_t count = 0;  // triangles in a leaf, 0 for an inner node
    };
    struct Tree {
        const Mesh* mesh = nullptr;
        size_t vertexCount = 0, indexCount = 0;
        std::vector<Node> nodes;
        std::vector<int32_t> order;  // triangle numbers, leaf by leaf
        bool valid = false;
    };
    const Tree& GetTree() const;
    void Build(Tree& t, int32_t node, int32_t first, int32_t count, const std::vector<Vector3>& centroids) const;
    void Triangle(int32_t tri, Vector3& a, Vector3& b, Vector3& c) const;

    Ref<Mesh> m_sharedMesh;
    mutable Tree m_tree;
};

}  // namespace engine
