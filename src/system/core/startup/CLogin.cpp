/*
 * Restarts the client as a task begun in Start. Restart lets the current frame end and waits half
 * a second, then clears the managers, destroys the named scene objects and the script host, and
 * finally loads the Main scene.
 */
#include "system/core/startup/CLogin.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "system/core/log/DB.h"
#include "system/core/startup/CMainwork.h"
#include "system/core/startup/StartupServices.h"

// ClearData walks this list in order, so a name's position decides when its instance is cleared.
const std::vector<std::string>& CLogin::ClearedManagers() {
    static const std::vector<std::string> names = {
        "CNetMonitor",   "CMonUIManager",  "CLuaManager",     "CAvatarManager",     "CBattleManager",
        "CPlayerStep",   "CSoundsManager", "CBadWordChecker", "ZebSDKCallback",     "CEfxManager",
        "CSceneManager", "CJoySystem",     "CMovePath",       "COnClick",           "CRayCastManager",
        "CamCtrl",       "CGray",          "CByteBufferPool", "CSubPackageManager", "CDefaultAssetManager",
        "CLoaderManager",
    };
    return names;
}

void CLogin::ClearData() {
    const StartupServices& s = StartupServices::Get();
    // Has to come before the loop: CNetMonitor is the first name cleared there, and this slot
    // needs its instance still alive.
    if (s.releaseNetMonitor) s.releaseNetMonitor();
    for (const std::string& name : ClearedManagers()) s.ClearManager(name);
}

void CLogin::Start() { StartTask(Restart()); }

engine::Task CLogin::Restart() {
    const StartupServices& s = StartupServices::Get();
    DB::Log("CLogin.Restart");
    if (s.clearNotifications) s.clearNotifications();
    co_await engine::EndOfFrame{};
    if (engine::Application::GetPlatform() == engine::RuntimePlatform::Android && !engine::Application::IsEditor()) {
        CMainwork::SetDesignContentScale();
    }
    co_await engine::Seconds{0.5f};

    // From here on in one go, within this frame.
    ClearData();
    for (const char* name : {"Directional light", "Main Camera", "Head Camera", "UI Root"}) {
        if (engine::Ref<engine::GameObject> go = engine::GameObject::Find(name)) {
            engine::GameObject::DestroyImmediate(go);
        }
    }
    if (s.destroyScriptHost) s.destroyScriptHost();
    // Runs after the teardown, so that what the managers and the script host held can go in this
    // same collection.
    if (s.collectGarbage) s.collectGarbage();
    engine::SceneManager::LoadScene("Main");
}
