#include "system/all/SystemHooks.h"

#include "engine/GameObject.h"
#include "system/all/BindCustom.h"
#include "system/all/SettingsHooks.h"
#include "system/core/startup/StartupServices.h"
#include "system/lua/CLuaManager.h"
#include "system/lua/CLuaManagerServices.h"

namespace {

// The Lua bridge's slots in start-up and the export list of the state manager.
void InstallLuaHooks() {
    CLuaManagerServices::Get().bindList = &BindCustom::GetBindList;

    StartupServices& s = StartupServices::Get();
    s.initLua = [](const std::string& main) { CLuaManager::getInstance()->initLua(main); };
    s.luaTick = [] {
        engine::Ref<CLuaManager> mgr(CLuaManager::getInstance());
        return StartupServices::Tick([mgr] {
            if (mgr) mgr->onUpdate();
        });
    };
    s.destroyScriptHost = [] {
        CLuaManager* mgr = CLuaManager::g_instance.get();
        if (mgr && mgr->m_luaSvr) {
            if (engine::GameObject* host = mgr->m_luaSvr->HostObject()) engine::GameObject::Destroy(host);
        }
    };
    s.collectGarbage = [] {
        if (CLuaManager* mgr = CLuaManager::g_instance.get()) mgr->GCAll();
    };
    s.managers["CLuaManager"] = {[] { CLuaManager::getInstance(); }, [] { CLuaManager::g_instance.reset(); }};
}

}  // namespace

void InstallSystemHooks() {
    InstallLuaHooks();
    InstallSettingsHooks();
}
