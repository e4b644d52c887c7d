/*
 * Ticks the managers every frame in two phases: network, then avatars in Update; script events,
 * then player and scene in LateFrame. Start collects the references once, and a manager missing
 * then is skipped from there on, not looked up again.
 */
#include "system/startup/CUpdatework.h"

#include "engine/Input.h"
#include "system/lua/CLuaManager.h"
#include "system/net/CNetMonitor.h"
#include "system/platform/SDKInterface.h"
#include "system/platform/ZebSDKCallback.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CPlayerStep.h"
#include "system/world/CSceneManager.h"

void CUpdatework::Start() {
    m_netMonitor = CNetMonitor::getInstance();
    m_luaManager = CLuaManager::getInstance();
    CAvatarManager::getInstance();
    // The getter's result is not kept; the call makes sure the registry exists, and the member
    // then shares ownership through g_instance.
    m_avatarManager = CAvatarManager::g_instance;
    m_playerStep = CPlayerStep::getInstance();
    m_sceneManager = CSceneManager::getInstance();
}

void CUpdatework::Update() {
    if (m_netMonitor) m_netMonitor->onUpdate();
    if (m_avatarManager) m_avatarManager->onUpdate();
    // With the SDK bridge alive it answered the key on its way down: one
    // press is one back report.
    if (engine::Input::GetKeyUp(engine::Key::Escape) && !SDKInterface::Exists()) {
        if (ZebSDKCallback* cb = ZebSDKCallback::getInstance()) cb->OnBackPressed();
    }
}

void CUpdatework::LateFrame() {
    if (m_luaManager) m_luaManager->onUpdate();
    if (m_playerStep) m_playerStep->onUpdate();
    if (m_sceneManager) m_sceneManager->onUpdate();
}
