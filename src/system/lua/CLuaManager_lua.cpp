/*
 * Exposes the manager to Lua: scripts obtain the instance from getInstance and call the other
 * bindings on it.
 */
#include "system/lua/CLuaManager_lua.h"

#include "script/Class.h"
#include "system/lua/CLuaManager.h"

void RegisterCLuaManager(lua_State* L) {
    script::Class<CLuaManager>(L, "CLuaManager")
        .StaticMethod("getInstance", [] { return engine::Ref<CLuaManager>(CLuaManager::getInstance()); })
        .Method("reInitLua", &CLuaManager::reInitLua)
        .Method("doTaskNextFrame", &CLuaManager::doTaskNextFrame)
        .Method("QuitGame", [](CLuaManager&) { CLuaManager::QuitGame(); });
}
