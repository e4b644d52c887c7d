#pragma once
// Position, rotation and scale relative to the parent, with the parent link
// and the ordered children. World values are computed through the parents.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"

namespace engine {

enum class Space { World, Self };

class Transform : public Component {
public:
    Transform();
    ~Transform() override;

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
        Changed();
    }
    Quaternion GetLocalRotation() const { return m_localRotation; }
    void SetLocalRotation(Quaternion q) {
        m_localRotation = q.normalized();
        Changed();
    }
    Vector3 GetLocalScale() const { return m_localScale; }
    void SetLocalScale(Vector3 s) {
        m_localScale = s;
        Changed();
    }
    Vector3 GetLocalEulerAngles() const { return m_localRotation.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) {
        m_localRotation = Quaternion::Euler(e);
        Changed();
    }

    Vector3 GetPosition() const;
    void SetPosition(Vector3 world);
    Quaternion GetRotation() const;
    void SetRotation(Quaternion world);
    Vector3 GetEulerAngles() const { return GetRotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion q) {
        SetPosition(p);
        SetRotation(q);
    }
    // Product of the scales up the chain (exact without rotated, non-uniform parents).
    Vector3 GetLossyScale() const;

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
    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    // Rotation only.
    Vector3 TransformDirection(Vector3 d) const { return GetRotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(GetRotation()) * d; }
    // Rotation and scale, no translation.
    Vector3 TransformVector(Vector3 v) const;
    Vector3 InverseTransformVector(Vector3 v) const;

    void CopyFrom(const Component& source) override;

    // Moves on whenever any transform's local values or parent change, or a
    // transform is made or goes away: caches of world values (the UI's hit
    // test) hold while it stays put.
    static uint64_t changeStamp() { return s_changeStamp; }

private:
    static void Changed() { ++s_changeStamp; }
    static inline uint64_t s_changeStamp = 0;
    friend class GameObject;
    friend class Engine;
    friend class ObjectDocument;
    void RemoveChild(GameObject* child);

    Transform* m_parent = nullptr;
    std::vector<Ref<GameObject>> m_children;
    Vector3 m_localPosition;
    Quaternion m_localRotation;
    Vector3 m_localScale{1, 1, 1};
};

}  // namespace engine
