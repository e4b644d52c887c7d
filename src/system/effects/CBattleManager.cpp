#include "system/effects/CBattleManager.h"

#include "system/core/scene/ManagerHost.h"

engine::Ref<CBattleManager> CBattleManager::g_instance;

CBattleManager* CBattleManager::getInstance() { return ManagerOnMainCamera(g_instance); }

void CBattleManager::Awake() {
    if (CCamera* holder = CCamera::getInstance()) m_floatParent = holder->uiGame;
}
