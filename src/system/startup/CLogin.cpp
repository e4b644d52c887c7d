/*
 * Restarts the client from inside: Start launches a coroutine that clears the notifications,
 * waits, drops the managers' static instances, destroys the objects that outlive scene loads and
 * loads "Main" again. After the half-second wait nothing yields any more, so no other frame runs
 * between the cleared managers and the load request.
 */
#include "system/startup/CLogin.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "script/LuaHost.h"
#include "system/assets/CDefaultAssetManager.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/log/DB.h"
#include "system/effects/CBattleManager.h"
#include "system/effects/CEfxManager.h"
#include "system/effects/CGray.h"
#include "system/launcher/subpackage/CSubPackageManager.h"
#include "system/lua/CLuaManager.h"
#include "system/net/CByteBufferPool.h"
#include "system/net/CNetMonitor.h"
#include "system/platform/NotificationManager.h"
#include "system/platform/ZebSDKCallback.h"
#include "system/startup/CMainwork.h"
#include "system/ui/CMonUIManager.h"
#include "system/ui/input/CJoySystem.h"
#include "system/ui/input/COnClick.h"
#include "system/ui/text/CBadWordChecker.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CMovePath.h"
#include "system/world/CPlayerStep.h"
#include "system/world/CRayCastManager.h"
#include "system/world/CSceneManager.h"
#include "system/world/CSoundsManager.h"
#include "system/world/CamCtrl.h"
#include "toolkit/input/UICamera.h"

void CLogin::ReleaseNetMonitor() {
    // Does nothing unless both the monitor and its game object are still there.
    // CMainwork::OnApplicationQuit calls this too, when the monitor may not have been made yet.
    if (CNetMonitor::g_instance && CNetMonitor::g_instance->GetGameObject()) CNetMonitor::g_instance->Release();
}

void CLogin::ClearData() {
    // Must come before the resets: once g_instance is empty, Release can no longer be reached
    // through it.
    ReleaseNetMonitor();
    // In the restart's order; the next use of each getter makes a new one.
    CNetMonitor::g_instance.reset();
    CMonUIManager::g_instance.reset();
    CLuaManager::g_instance.reset();
    // A reset drops only this static's share; a manager that another holder still references, as
    // CUpdatework does with this one, lives until that holder goes.
    CAvatarManager::g_instance.reset();
    CBattleManager::g_instance.reset();
    CBattleManager::sceneUIContent.reset();
    CPlayerStep::g_instance.reset();
    CSoundsManager::g_instance.reset();
    CSoundsManager::mLight.reset();
    CBadWordChecker::g_instance.reset();
    ZebSDKCallback::ClearInstance();
    CEfxManager::g_instance.reset();
    CSceneManager::g_instance.reset();
    CJoySystem::g_instance.reset();
    CMovePath::g_instance.reset();
    COnClick::g_Instance.reset();
    CRayCastManager::g_instance.reset();
    CamCtrl::g_instance.reset();
    CGray::g_instance.reset();
    CByteBufferPool::ClearInstance();
    CSubPackageManager::m_instance.reset();
    CDefaultAssetManager::m_instance.reset();
    CLoaderManager::m_instance.reset();
    // A press on the map that was held through the restart never ends: the
    // UI camera delivers again in the new start.
    toolkit::UICamera::ToggleNotify(true);
}

void CLogin::Start() { StartTask(Restart()); }

engine::Task CLogin::Restart() {
    DB::Log("CLogin.Restart");
    NotificationManager::Instance()->ClearAll();
    co_await engine::EndOfFrame{};
    if (engine::Application::GetPlatform() == engine::RuntimePlatform::Android && !engine::Application::IsEditor()) {
        CMainwork::SetDesignContentScale();
    }
    co_await engine::Seconds{0.5f};

    // From here on in one go, within this frame.
    ClearData();
    // CMainwork::Start marks the cameras, the UI root and the light to survive scene loads, so
    // LoadScene alone would leave them beside the new scene's own. DestroyImmediate removes them
    // before the load is requested; a name that is not found is skipped.
    for (const char* name : {"Directional light", "Main Camera", "Head Camera", "UI Root"}) {
        if (engine::Ref<engine::GameObject> go = engine::GameObject::Find(name)) {
            engine::GameObject::DestroyImmediate(go);
        }
    }
    if (auto host = engine::GameObject::Find(script::LuaHost::kObjectName)) engine::GameObject::DestroyImmediate(host);
    // The state manager was cleared above; a live one (another holder) still collects.
    if (CLuaManager* lua = CLuaManager::g_instance.get()) lua->GCAll();
    engine::SceneManager::LoadScene("Main");
}
