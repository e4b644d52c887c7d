#pragma once
// The ray-pick manager.

#include <cstdint>

#include "engine/Ray.h"
#include "engine/SwitchableComponent.h"
#include "engine/RaycastHit.h"

class CRayCastManager : public engine::SwitchableComponent {
public:
    static engine::Ref<CRayCastManager> g_instance;
    // Added to the main camera's object when missing.
    static CRayCastManager* getInstance();

    // The nearest collider hit within maxDistance on the layers of mask.
    static bool Raycast(const engine::Ray& ray, float maxDistance, int32_t mask, engine::RaycastHit* hit);
};
