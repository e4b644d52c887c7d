#include "system/world/CSoundsManager.h"

#include "system/core/scene/ManagerHost.h"

engine::Ref<CSoundsManager> CSoundsManager::g_instance;

CSoundsManager* CSoundsManager::getInstance() { return ManagerOnMainCamera(g_instance); }
