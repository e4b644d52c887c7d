#include "system/world/CSceneManager.h"

#include "engine/Time.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/scene/ManagerHost.h"
#include "system/lua/CLuaManager.h"

engine::Ref<CSceneManager> CSceneManager::g_instance;
int32_t CSceneManager::gcInterval = 27000;

CSceneManager* CSceneManager::getInstance() { return ManagerOnMainCamera(g_instance); }

void CSceneManager::onUpdate() {
    ++updateCount;
    if (gcInterval <= 0 || engine::Time::GetFrameCount() % gcInterval != 0) return;
    ++gcCount;
    if (CLoaderManager::m_instance) CLoaderManager::m_instance->GCAll();
    if (CLuaManager* lua = CLuaManager::g_instance.get()) lua->GCAll();
}
