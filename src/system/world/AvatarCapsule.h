#pragma once
// An avatar's collider dimensions: a capsule collider or the character
// controller that its movement moves.

#include <cstdint>

#include "engine/Vector3.h"

class AvatarCapsule {
public:
    enum CapsuleType : int32_t { ColliderCapsule = 0, ControllerCapsule = 1 };

    int32_t capsuleType = ColliderCapsule;
    engine::Vector3 center{0, 0.8f, 0};
    float radius = 0.5f;
    float height = 1.8f;
    float boundRadius = 0.5f;
};
