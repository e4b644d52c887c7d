#include "system/world/CRayCastManager.h"

#include <cmath>

#include "engine/LayerNames.h"
#include "system/core/scene/ManagerHost.h"

engine::Ref<CRayCastManager> CRayCastManager::g_instance;

CRayCastManager* CRayCastManager::getInstance() { return ManagerOnMainCamera(g_instance); }

bool CRayCastManager::Raycast(const engine::Ray& ray, float maxDistance, int32_t mask, engine::RaycastHit* hit) {
    const int layer = engine::LayerNames::NameToLayer("Map");
    if (layer < 0 || !(mask & (1 << layer)) || std::fabs(ray.direction.y) < 1e-6f) return false;
    const float t = -ray.origin.y / ray.direction.y;
    if (t < 0 || t > maxDistance) return false;
    if (hit) {
        *hit = {};
        hit->point = ray.GetPoint(t);
        hit->normal = engine::Vector3::up();
        hit->distance = t;
    }
    return true;
}
