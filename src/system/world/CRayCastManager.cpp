#include "system/world/CRayCastManager.h"

#include "system/core/scene/ManagerHost.h"

engine::Ref<CRayCastManager> CRayCastManager::g_instance;

CRayCastManager* CRayCastManager::getInstance() { return ManagerOnMainCamera(g_instance); }
