/*
 * Makes the sub-package downloader callable from Lua: scripts obtain the instance, begin or pause
 * a download, and ask for the permission flag, a static function wrapped so that it is called on
 * an instance.
 */
#include "system/launcher/subpackage/CSubPackageManager_lua.h"

#include "script/Class.h"
#include "system/launcher/subpackage/CSubPackageManager.h"

void RegisterCSubPackageManager(lua_State* L) {
    script::Class<CSubPackageManager>(L, "CSubPackageManager")
        .Base<engine::Behaviour>()
        .StaticMethod("getInstance", &CSubPackageManager::getInstance)
        .Method("BeginSubPackage", &CSubPackageManager::BeginSubPackage)
        .Method("Pause", &CSubPackageManager::Pause)
        .Method("IsCanDownloadPackage", [](CSubPackageManager&) { return CSubPackageManager::IsCanDownloadPackage(); })
        .StaticField("m_instance", &CSubPackageManager::m_instance);
}
