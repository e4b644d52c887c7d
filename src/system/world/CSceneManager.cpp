#include "system/world/CSceneManager.h"

#include "engine/Time.h"
#include "system/core/scene/ManagerHost.h"
#include "system/lua/CLuaManager.h"

engine::Ref<CSceneManager> CSceneManager::g_instance;
int32_t CSceneManager::gcInterval = 27000;

CSceneManager* CSceneManager::getInstance() { return ManagerOnMainCamera(g_instance); }

void CSceneManager::onUpdate() {
    ++updateCount;
    if (gcInterval <= 0 || engine::Time::GetFrameCount() % gcInterval != 0) return;
    ++gcCount;
    // The loader facade's collection joins here once the loader exists.
    if (CLuaManager* lua = CLuaManager::g_instance.get()) lua->GCAll();
}
