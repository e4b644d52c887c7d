#pragma once
// The colliders of the scene, sorted by layer, each layer with a uniform grid
// over X and Z: a ray walks the grid cells it crosses (nearest first) and
// tests only the colliders listed there, so casting against many colliders
// costs what the few near the ray cost. Colliders too large for the grid are
// tested on every ray of their layer. A layer's boxes are looked at again
// when any transform moved, when its colliders changed, or when objects
// changed layers, and only when a query asks for that layer.

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Bounds.h"
#include "engine/Collider.h"
#include "engine/Ray.h"
#include "engine/RaycastHit.h"

namespace engine {

class PhysicsWorld {
public:
    static PhysicsWorld& Instance();

    void Add(Collider* c);
    void Remove(Collider* c);
    void ShapeChanged(Collider* c);

    // The nearest hit within maxDistance on the layers of mask.
    bool Raycast(const Ray& ray, float maxDistance, int32_t mask, RaycastHit* hit);
    // Every collider whose box overlaps box, on the layers of mask.
    void Overlapping(const Bounds& box, int32_t mask, std::vector<Collider*>& out);

    void SetCellSize(float size);
    float GetCellSize() const { return m_cellSize; }
    bool queriesHitTriggers = true;
    // Layer i collides with the layers of collisionMasks[i].
    std::array<uint32_t, 32> collisionMasks{};
    size_t GetColliderCount() const { return m_count; }

private:
    PhysicsWorld();
    void Clear();

    struct Entry {
        Ref<Collider> collider;
        Bounds box;
        int layer = 0;
        int32_t member = -1;  // index in its bucket's member list
        uint32_t visit = 0;
    };
    struct Bucket {
        std::vector<int32_t> members;
        std::unordered_map<uint64_t, std::vector<int32_t>> cells;
        std::vector<int32_t> large;
        Bounds all;
        uint64_t transformStamp = ~uint64_t{0};
        bool dirty = true;
    };

    void SyncLayers();
    void Refresh(Bucket& b);
    void Rebuild(Bucket& b);
    void Join(int32_t slot, int layer);
    void Leave(int32_t slot);
    uint32_t NextVisit();
    void TestRay(int32_t slot, const Ray& ray, float& best, RaycastHit* hit, bool& found);
    void RaycastBucket(const Bucket& b, const Ray& ray, float& best, RaycastHit* hit, bool& found);
    bool CellRange(const Bounds& box, int64_t& x0, int64_t& z0, int64_t& x1, int64_t& z1) const;

    std::vector<Entry> m_entries;
    std::vector<int32_t> m_free;
    std::array<Bucket, 32> m_buckets;
    uint64_t m_layerStamp = 0;
    uint32_t m_visit = 0;
    float m_cellSize = 4.0f;
    size_t m_count = 0;
};

}  // namespace engine
