#pragma once
// Position, rotation and scale relative to the parent, with the parent link
// and the ordered children. World values are cached: a change marks the
// transform and its subtree stale, and the next query recomputes each stale
// placement once, from its parent's.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Matrix3x4.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"

namespace engine {

enum class Space { World, Self };

class Transform : public Component {
public:
    Transform();
    ~Transform() override;
    // Every Transform lives in its object's block (GameObject::Create).
    static void* operator new(std::size_t) = delete;
    static void operator delete(void* p) noexcept;

    Transform* GetParent() const { return m_parent; }
    // Keeps the world position, rotation and (as far as it can) scale when
    // worldPositionStays, else keeps the local values. A parent that is this
    // transform or one of its descendants is refused.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* GetRoot();
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    int childCount() const { return GetChildCount(); }
    Transform* GetChild(int index) const;  // null when out of range
    // Child by name or path "a/b/c", inactive children included.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* parent) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();

    Vector3 GetLocalPosition() const { return m_localPosition; }
    void SetLocalPosition(Vector3 p) {
        m_localPosition = p;
        Invalidate();
    }
    Quaternion GetLocalRotation() const { return m_localRotation; }
    void SetLocalRotation(Quaternion q) {
        m_localRotation = q.normalized();
        Invalidate();
    }
    Vector3 GetLocalScale() const { return m_localScale; }
    void SetLocalScale(Vector3 s) {
        m_localScale = s;
        Invalidate();
    }
    Vector3 GetLocalEulerAngles() const { return m_localRotation.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) {
        m_localRotation = Quaternion::Euler(e);
        Invalidate();
    }

    // A root's world position is its local one (what the recompute would
    // give, to the bit), so reading it right after a move costs nothing.
    Vector3 GetPosition() const { return m_stale && !m_parent ? m_localPosition : World().localToWorld.origin; }
    void SetPosition(Vector3 world);
    Quaternion GetRotation() const { return World().rotation; }
    void SetRotation(Quaternion world);
    Vector3 GetEulerAngles() const { return GetRotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion q) {
        SetPosition(p);
        SetRotation(q);
    }
    // Product of the scales up the chain (exact without rotated, non-uniform parents).
    Vector3 GetLossyScale() const { return World().lossyScale; }

    Vector3 GetForward() const { return GetRotation() * Vector3::forward(); }
    Vector3 GetRight() const { return GetRotation() * Vector3::right(); }
    Vector3 GetUp() const { return GetRotation() * Vector3::up(); }
    void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());
    void LookAt(const Transform* target, Vector3 worldUp = Vector3::up());
    void Translate(Vector3 translation, Space relativeTo = Space::Self);
    void Rotate(Vector3 eulers, Space relativeTo = Space::Self);
    void Rotate(Vector3 axis, float angle, Space relativeTo = Space::Self);
    void RotateAround(Vector3 point, Vector3 axis, float angle);

    // Local space of this transform to world space and back.
    Vector3 TransformPoint(Vector3 p) const { return World().localToWorld.MultiplyPoint(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return WorldToLocal().MultiplyPoint(p); }
    // Rotation only.
    Vector3 TransformDirection(Vector3 d) const { return GetRotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(GetRotation()) * d; }
    // Rotation and scale, no translation.
    Vector3 TransformVector(Vector3 v) const { return World().localToWorld.MultiplyVector(v); }
    Vector3 InverseTransformVector(Vector3 v) const { return WorldToLocal().MultiplyVector(v); }
    // The maps themselves, for callers that place many points at once. A
    // collapsed axis (zero scale) maps to 0 on the way back.
    const Matrix3x4& localToWorldMatrix() const { return World().localToWorld; }
    const Matrix3x4& worldToLocalMatrix() const { return WorldToLocal(); }
    // Moves on whenever this transform's world placement was recomputed (its
    // own change or any parent's): a value derived from the placement holds
    // while the stamp stays. Stamps are never reused, not even by a transform
    // made where a freed one was.
    uint64_t worldStamp() const { return World().stamp; }

    void CopyFrom(const Component& source) override;

    // Moves on whenever any transform's local values or parent change, or a
    // transform is made or goes away: caches of world values (the UI's hit
    // test) hold while it stays put.
    static uint64_t changeStamp() { return s_changeStamp; }

private:
    struct Placement {
        Matrix3x4 localToWorld, worldToLocal;
        Quaternion rotation;
        Vector3 lossyScale{1, 1, 1};
        uint64_t stamp = 0;
    };
    const Placement& World() const {
        if (m_stale) Recompute();
        return m_world.value;
    }
    void Recompute() const;
    // The way back is asked far less often than the way out (movers place
    // themselves every frame and never map back), so it waits until asked.
    const Matrix3x4& WorldToLocal() const {
        const Placement& w = World();
        if (m_inverseStale) RecomputeInverse();
        return w.worldToLocal;
    }
    void RecomputeInverse() const;
    // After a change of the local values or the parent link: this subtree's
    // placements go stale.
    void Invalidate() {
        Changed();
        MarkStale();
    }
    void MarkStale();
    static void Changed() { ++s_changeStamp; }
    static inline uint64_t s_changeStamp = 0;
    static inline uint64_t s_worldStamps = 0;
    friend class GameObject;
    friend class Engine;
    friend class ObjectDocument;
    friend class PhysicsWorld;
    void RemoveChild(GameObject* child);

    Transform* m_parent = nullptr;
    std::vector<Ref<GameObject>> m_children;
    Vector3 m_localPosition;
    Quaternion m_localRotation;
    Vector3 m_localScale{1, 1, 1};
    // A stale transform's descendants are all stale too, so marking stops
    // at the first one already marked.
    mutable bool m_stale = true;
    mutable bool m_inverseStale = true;  // m_world.worldToLocal is not for the current placement
    // Whether m_world holds a placement yet: a new transform leaves it
    // unwritten (four lines of stores for every object made, and most are
    // never asked where they are); the first recompute makes it.
    mutable bool m_placed = false;
    union PlacementSlot {
        PlacementSlot() {}
        Placement value;
    };
    mutable PlacementSlot m_world;
    // First of the physics world's entries for this object's colliders
    // (chained there): a fresh placement going stale tells the world, so it
    // looks again at those colliders alone.
    int32_t m_physicsFirst = -1;
};

}  // namespace engine
