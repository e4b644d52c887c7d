#pragma once
// The colliders of the scene, sorted by layer, each layer with a uniform grid
// over X and Z: a ray walks the grid cells it crosses (nearest first) and
// tests only the colliders listed there, so casting against many colliders
// costs what the few near the ray cost. Colliders too large for the grid are
// tested on every ray of their layer. The grid is kept up to date entry by
// entry: a transform whose placement goes stale queues its own colliders,
// and the next query of their layer looks again at those alone and moves
// their grid entries, so a query after one move costs what that move costs.

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Bounds.h"
#include "engine/Collider.h"
#include "engine/Ray.h"
#include "engine/RaycastHit.h"

namespace engine {

class Transform;

class PhysicsWorld {
public:
    static PhysicsWorld& Instance();

    void Add(Collider* c);
    void Remove(Collider* c);
    void ShapeChanged(Collider* c);
    // A transform carrying colliders of the world went stale, or goes away.
    void TransformMoved(Transform* t);
    void TransformGone(Transform* t);

    // The nearest hit within maxDistance on the layers of mask.
    bool Raycast(const Ray& ray, float maxDistance, int32_t mask, RaycastHit* hit);
    // A collider and its box as the world holds it.
    struct Overlap {
        Collider* collider = nullptr;
        Vector3 min, max;
        int32_t slot = 0;
        bool Touches(const Bounds& box) const {
            const Vector3 lo = box.min(), hi = box.max();
            return min.x <= hi.x && max.x >= lo.x && min.y <= hi.y && max.y >= lo.y && min.z <= hi.z && max.z >= lo.z;
        }
    };
    // Every collider whose box overlaps box, on the layers of mask, in an
    // order that depends on the colliders alone (not on the box or the
    // grid): the colliders overlapping a smaller box come in the same order
    // when picked out of a larger box's list.
    void Overlapping(const Bounds& box, int32_t mask, std::vector<Overlap>& out);
    void Overlapping(const Bounds& box, int32_t mask, std::vector<Collider*>& out);
    // A listed collider's capsule form (Collider::AsCapsule) as it was when
    // its box was last brought up to date, which every query does first for
    // the layers it reads: movers take it from here rather than from each
    // collider in turn.
    Collider::CapsuleForm CapsuleOf(int32_t slot, Vector3& a, Vector3& b, float& r) const {
        const Shape& s = m_shapes[static_cast<size_t>(slot)];
        a = s.a;
        b = s.b;
        r = s.r;
        return s.form;
    }

    void SetCellSize(float size);
    float GetCellSize() const { return m_cellSize; }
    bool queriesHitTriggers = true;
    // Layer i collides with the layers of collisionMasks[i].
    std::array<uint32_t, 32> collisionMasks{};
    size_t GetColliderCount() const { return m_count; }

private:
    PhysicsWorld();
    void Clear();

    // The cells an entry is listed in; none when it is on the large list.
    struct CellSpan {
        int64_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        bool gridded = false;
        bool operator==(const CellSpan&) const = default;
    };
    struct Entry {
        Ref<Collider> collider;
        Bounds box;
        int layer = 0;
        int32_t member = -1;         // index in its bucket's member list
        Transform* owner = nullptr;  // the transform the box follows
        int32_t nextOfOwner = -1;    // the owner's next entry
        CellSpan span;
        bool placed = false;  // listed in its bucket's cells or large list
        bool queued = false;  // waits in its bucket's queue for its box to be looked at
    };
    // What every query reads of each entry, apart and packed: the box as
    // corners and the query that last looked at it.
    struct Hot {
        Vector3 min, max;
        uint32_t visit = 0;
    };
    struct Shape {
        Vector3 a, b;
        float r = 0;
        Collider::CapsuleForm form = Collider::CapsuleForm::NotACapsule;
    };
    struct Bucket {
        std::vector<int32_t> members;
        std::unordered_map<uint64_t, std::vector<int32_t>> cells;
        std::vector<int32_t> large;
        // Holds every finite box of the layer (corners); it only grows
        // between the recounts that moves trigger.
        Vector3 allMin, allMax;
        bool hasAll = false;
        size_t movesSinceRecount = 0;
        // Entries whose box may have changed, looked at by the next query
        // that asks for this layer.
        std::vector<int32_t> queue;
        bool dirty = false;  // the whole grid is built again (cell size changed)
    };

    void SyncLayers();
    static void Grow(Bucket& b, const Bounds& box);
    void Flush(Bucket& b);
    void Update(int32_t slot);
    void Queue(int32_t slot);
    void SetBox(int32_t slot, const Bounds& box);
    void KeepShape(int32_t slot);
    void Refresh(Bucket& b);
    void Rebuild(Bucket& b);
    void RecountAll(Bucket& b);
    CellSpan SpanOf(const Bounds& box) const;
    void Place(int32_t slot);
    void Unplace(int32_t slot);
    void Unlink(int32_t slot);
    void Join(int32_t slot, int layer);
    void Leave(int32_t slot);
    uint32_t NextVisit();
    void TestRay(int32_t slot, const Ray& ray, float& best, RaycastHit* hit, bool& found);
    void RaycastBucket(const Bucket& b, const Ray& ray, float& best, RaycastHit* hit, bool& found);
    bool CellRange(const Bounds& box, int64_t& x0, int64_t& z0, int64_t& x1, int64_t& z1) const;

    std::vector<Entry> m_entries;
    std::vector<Hot> m_hot;       // by slot, beside m_entries
    std::vector<Shape> m_shapes;  // by slot, beside m_entries
    std::vector<int32_t> m_free;
    std::array<Bucket, 32> m_buckets;
    uint32_t m_liveLayers = 0;  // the layers whose buckets have members
    uint64_t m_layerStamp = 0;
    uint32_t m_visit = 0;
    float m_cellSize = 4.0f;
    size_t m_count = 0;
};

}  // namespace engine
