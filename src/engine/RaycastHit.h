#pragma once
// The record of one ray-cast hit: the point and normal in world space, the
// distance along the ray, the collider hit and its object (whose transform
// and layer the callers read).

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Vector3.h"

namespace engine {

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Ref<GameObject> gameObject;
    Ref<Collider> collider;

    Transform* transform() const { return gameObject ? gameObject->GetTransform() : nullptr; }
    int layer() const { return gameObject ? gameObject->GetLayer() : -1; }
};

}  // namespace engine
