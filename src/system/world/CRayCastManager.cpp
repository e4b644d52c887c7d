#include "system/world/CRayCastManager.h"

#include "engine/Physics.h"
#include "system/core/scene/ManagerHost.h"

engine::Ref<CRayCastManager> CRayCastManager::g_instance;

CRayCastManager* CRayCastManager::getInstance() { return ManagerOnMainCamera(g_instance); }

bool CRayCastManager::Raycast(const engine::Ray& ray, float maxDistance, int32_t mask, engine::RaycastHit* hit) {
    return engine::Physics::Raycast(ray, hit, maxDistance, mask);
}
