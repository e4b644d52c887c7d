#pragma once
// The ray-pick manager. Least form: no map colliders are loaded, so the map
// is the ground plane y = 0 on the "Map" layer.

#include <cstdint>

#include "engine/Ray.h"
#include "engine/SwitchableComponent.h"
#include "script/RaycastHit.h"

class CRayCastManager : public engine::SwitchableComponent {
public:
    static engine::Ref<CRayCastManager> g_instance;
    // Added to the main camera's object when missing.
    static CRayCastManager* getInstance();

    // A ray against the map within maxDistance, when mask holds "Map".
    static bool Raycast(const engine::Ray& ray, float maxDistance, int32_t mask, engine::RaycastHit* hit);
};
