/*
 * Keeps the parent and child links and works out world placements on demand. A change writes local
 * values and calls Invalidate, which moves the change stamp and marks the subtree stale; the next
 * query reaches Recompute through World, which asks the parent first. World-space setters convert
 * into the parent's space and store local values only. The parent's list holds references to the
 * child objects while m_parent is a plain pointer back, so both sides have to change together, as
 * in SetParent.
 */
#include "engine/Transform.h"

#include <algorithm>
#include <memory>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PhysicsWorld.h"

namespace engine {

namespace {
// A collapsed axis gives 0 instead of infinity or NaN.
float SafeDiv(float a, float b) { return b == 0.0f ? 0.0f : a / b; }
Vector3 SafeDiv(Vector3 a, Vector3 b) { return {SafeDiv(a.x, b.x), SafeDiv(a.y, b.y), SafeDiv(a.z, b.z)}; }
}  // namespace

Transform::Transform() : Component(ObjectKind::Transform) {
    m_frameHooks = false;
    Changed();
}
Transform::~Transform() {
    if (m_physicsFirst >= 0) PhysicsWorld::Instance().TransformGone(this);
    Changed();
}

// The memory is part of the object's block, so it is handed back through GameObject.
void Transform::operator delete(void* p) noexcept { GameObject::ReleaseTransformSlot(p); }

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* go = GetGameObject();
    if (!go || IsDestroyed() || parent == m_parent) return;
    if (parent) {
        // IsChildOf counts the transform itself, so this covers both cases. A cycle would keep
        // GetRoot and Recompute from ever ending.
        if (parent->IsChildOf(this)) {
            Log::Error("SetParent: '" + go->GetName() + "' cannot be parented under itself or its descendant");
            return;
        }
        GameObject* pgo = parent->GetGameObject();
        if (!pgo || parent->IsDestroyed() || pgo->m_destroying) {
            Log::Error("SetParent: the new parent of '" + go->GetName() + "' is destroyed");
            return;
        }
        if (pgo->IsTemplate() != go->IsTemplate()) {
            Log::Error("SetParent: template and scene objects cannot be mixed ('" + go->GetName() + "')");
            return;
        }
    }
    // Read before the link changes; afterwards these would be worked out from the new parent.
    Vector3 wp = GetPosition();
    Quaternion wr = GetRotation();
    Vector3 ws = GetLossyScale();
    // The old parent's list may hold the last reference, and RemoveChild erases it.
    Ref<GameObject> keep(go);
    if (m_parent) m_parent->RemoveChild(go);
    m_parent = parent;
    // Needed even when the local values stay, since the same values now mean another place in the
    // world.
    Invalidate();
    if (parent) parent->m_children.push_back(keep);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        // Divided axis by axis: a world scale of 2 under a parent scale of 4 becomes 0.5.
        m_localScale = parent ? SafeDiv(ws, parent->GetLossyScale()) : ws;
        Invalidate();
    }
    go->UpdateActiveInHierarchy();
}

void Transform::RemoveChild(GameObject* child) {
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (it->raw() == child) {
            m_children.erase(it);
            return;
        }
    }
}

Transform* Transform::GetRoot() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= GetChildCount()) return nullptr;
    GameObject* c = m_children[static_cast<size_t>(index)].raw();
    return c ? c->GetTransform() : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view seg = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty segments are skipped, so "/a//b" finds the same child as "a/b".
        if (seg.empty()) continue;
        const Transform* next = nullptr;
        for (const auto& c : cur->m_children) {
            if (c.get() && c->GetName() == seg) {
                // The first child of that name in sibling order is taken for good: if it lacks the
                // next segment, a later sibling of the same name is not tried.
                next = c->GetTransform();
                break;
            }
        }
        cur = next;
    }
    // cur is still this only when the path held no name, as in "" or "/".
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* parent) const {
    for (const Transform* t = this; t; t = t->m_parent) {
        if (t == parent) return true;
    }
    return false;
}

int Transform::GetSiblingIndex() const {
    // Roots have no sibling list here and read as 0.
    if (!m_parent) return 0;
    for (size_t i = 0; i < m_parent->m_children.size(); ++i) {
        if (m_parent->m_children[i].raw() == GetGameObject()) return static_cast<int>(i);
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    if (!m_parent) return;
    auto& v = m_parent->m_children;
    int cur = GetSiblingIndex();
    index = std::clamp(index, 0, static_cast<int>(v.size()) - 1);
    if (cur == index) return;
    Ref<GameObject> me = v[static_cast<size_t>(cur)];
    v.erase(v.begin() + cur);
    // index is the final place, counted after the removal: moving A to 2 in A, B, C leaves B, C,
    // then inserts A at the end.
    v.insert(v.begin() + index, me);
}

void Transform::SetAsLastSibling() {
    if (m_parent) SetSiblingIndex(static_cast<int>(m_parent->m_children.size()) - 1);
}

void Transform::DetachChildren() {
    // A copy, because SetParent erases from m_children during the loop.
    std::vector<Ref<GameObject>> kids = m_children;
    for (auto& k : kids) {
        if (k.get()) k->GetTransform()->SetParent(nullptr, true);
    }
}

void Transform::MarkStale() {
    // Ten moves with no query in between walk the subtree once; the other nine stop here.
    if (m_stale) return;
    m_stale = true;
    if (m_physicsFirst >= 0) PhysicsWorld::Instance().TransformMoved(this);
    for (const auto& c : m_children) {
        if (GameObject* g = c.raw()) {
            if (Transform* t = g->GetTransform()) t->MarkStale();
        }
    }
}

void Transform::Recompute() const {
    if (!m_placed) [[unlikely]] {
        // The slot is raw union storage, so a Placement has to be constructed before its members
        // are assigned.
        std::construct_at(&m_world.value);
        m_placed = true;
    }
    Placement& w = m_world.value;
    const Matrix3x4 local = Matrix3x4::TRS(m_localPosition, m_localRotation, m_localScale);
    if (m_parent) {
        // World brings a stale parent up to date first, and so on up the chain. A fresh transform
        // therefore has fresh ancestors, which MarkStale relies on when it stops early.
        const Placement& p = m_parent->World();
        w.localToWorld = p.localToWorld * local;
        w.rotation = (p.rotation * m_localRotation).normalized();
        w.lossyScale = Vector3::Scale(p.lossyScale, m_localScale);
    } else {
        w.localToWorld = local;
        w.rotation = m_localRotation;
        w.lossyScale = m_localScale;
    }
    // Counted up before use, so the first stamp handed out is 1.
    w.stamp = ++s_worldStamps;
    m_stale = false;
    m_inverseStale = true;
}

void Transform::RecomputeInverse() const {
    // From the same local values and the parent's current way back: what
    // the recompute above would have made with it.
    const Matrix3x4 back = Matrix3x4::InverseTRS(m_localPosition, m_localRotation, m_localScale);
    // The way back runs in reverse order: world to parent space first, then parent to local.
    // WorldToLocal calls World beforehand, so the slot already holds a placement.
    m_world.value.worldToLocal = m_parent ? back * m_parent->WorldToLocal() : back;
    m_inverseStale = false;
}

void Transform::SetPosition(Vector3 world) {
    // Under an unrotated parent at x = 10 with scale 2, world x = 14 is stored as local 2.
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(world) : world;
    Invalidate();
}

void Transform::SetRotation(Quaternion world) {
    // World rotation is parent * local, so the parent's inverse goes on the left. Normalizing
    // keeps rounding errors from building up.
    m_localRotation = (m_parent ? Quaternion::Inverse(m_parent->GetRotation()) * world : world).normalized();
    Invalidate();
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    Vector3 f = worldPosition - GetPosition();
    // A target within 1e-6 gives no usable direction; the rotation stays.
    if (f.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(f, worldUp));
}

void Transform::LookAt(const Transform* target, Vector3 worldUp) {
    if (target) LookAt(target->GetPosition(), worldUp);
}

void Transform::Translate(Vector3 translation, Space relativeTo) {
    // In Self space the offset is turned but not scaled, so its length is in world units either
    // way.
    if (relativeTo == Space::World)
        SetPosition(GetPosition() + translation);
    else
        SetPosition(GetPosition() + TransformDirection(translation));
}

void Transform::Rotate(Vector3 eulers, Space relativeTo) {
    Quaternion q = Quaternion::Euler(eulers);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (relativeTo == Space::Self)
        SetLocalRotation(m_localRotation * q);
    else
        SetRotation(q * GetRotation());
}

void Transform::Rotate(Vector3 axis, float angle, Space relativeTo) {
    Quaternion q = Quaternion::AngleAxis(angle, axis);
    if (relativeTo == Space::Self)
        SetLocalRotation(m_localRotation * q);
    else
        SetRotation(q * GetRotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angle) {
    Quaternion q = Quaternion::AngleAxis(angle, axis);
    // The offset from the point is turned, which keeps the distance; the same turn is then applied
    // to the object itself.
    SetPosition(point + q * (GetPosition() - point));
    SetRotation(q * GetRotation());
}

void Transform::CopyFrom(const Component& source) {
    const auto* t = dynamic_cast<const Transform*>(&source);
    if (!t) return;
    // Only local values are copied; the parent and children stay as they are.
    m_localPosition = t->m_localPosition;
    m_localRotation = t->m_localRotation;
    m_localScale = t->m_localScale;
    Invalidate();
}

}  // namespace engine
