#pragma once
// Ray casts against the colliders of the scene, by layer mask, and the
// table of which layers collide with which (for character controllers).

#include <cstdint>
#include <limits>

#include "engine/Ray.h"
#include "engine/RaycastHit.h"

namespace engine {

class Physics {
public:
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr int32_t DefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
    static constexpr int32_t AllLayers = -1;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The nearest collider the ray enters within maxDistance on a layer of
    // layerMask. A ray starting inside a solid shape passes out of it
    // unreported; rays with a non-finite origin or direction hit nothing.
    static bool Raycast(const Ray& ray, RaycastHit* hit = nullptr, float maxDistance = kInfinity,
                        int32_t layerMask = DefaultRaycastLayers);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit = nullptr, float maxDistance = kInfinity,
                        int32_t layerMask = DefaultRaycastLayers);

    static bool GetQueriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // The layers a collider on `layer` collides with.
    static int32_t GetLayerCollisionMask(int layer);

    // Side of the grid cells the ray casts walk (world units, 4 by default).
    static void SetGridCellSize(float size);
    static float GetGridCellSize();
    static int GetColliderCount();
};

}  // namespace engine
