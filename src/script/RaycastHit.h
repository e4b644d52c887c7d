#pragma once
// The record of one ray-cast hit, as callbacks hand it to scripts: the point
// and normal in world space, the distance along the ray and the object hit.
// The engine stand-in has no physics of its own yet; whatever casts rays
// (the ray-pick manager) fills this record.

#include "engine/GameObject.h"
#include "engine/Vector3.h"

namespace engine {

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Ref<GameObject> gameObject;
};

}  // namespace engine
