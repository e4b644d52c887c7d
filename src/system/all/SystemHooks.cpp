#include "system/all/SystemHooks.h"

#include "system/all/BindCustom.h"
#include "system/all/SettingsHooks.h"
#include "system/all/StartupHooks.h"
#include "system/all/UtilHooks.h"
#include "system/core/startup/StartupServices.h"
#include "system/lua/CLuaManager.h"
#include "system/lua/CLuaManagerServices.h"

namespace {

// The export list of the Lua state manager, and the restart's collection.
// (The start-up slots of the Lua bridge are filled by InstallStartupHooks.)
void InstallLuaHooks() {
    CLuaManagerServices::Get().bindList = &BindCustom::GetBindList;
    StartupServices::Get().collectGarbage = [] {
        if (CLuaManager* mgr = CLuaManager::g_instance.get()) mgr->GCAll();
    };
}

}  // namespace

void InstallSystemHooks() {
    InstallLuaHooks();
    InstallSettingsHooks();
    InstallStartupHooks();
    InstallUtilHooks();
}
