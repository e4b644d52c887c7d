/*
 * Registers CSceneManager with Lua. getNavWays goes through a hand-written function because its
 * result is one table holding both the points and a flag.
 */
#include "script/Class.h"
#include "system/world/CSceneManager.h"

namespace {

// getNavWays(tarPos, elemLen): the way points under 1, 2, ... and "ret" true;
// an empty table without a path (or for an element length that is not a
// positive number).
int GetNavWaysFromScript(lua_State* L) {
    const engine::Vector3 target = script::Stack<engine::Vector3>::Check(L, 1);
    // Arguments are checked before the vector of points exists, since a Lua error can leave the
    // function without running destructors.
    const auto elemLen = static_cast<float>(luaL_checknumber(L, 2));
    const std::optional<std::vector<engine::Vector3>> ways = CSceneManager::getNavWays(target, elemLen);
    // The sizes only reserve room: three points give three array slots and one named slot for
    // "ret".
    lua_createtable(L, ways ? static_cast<int>(ways->size()) : 0, ways ? 1 : 0);
    if (!ways) return 1;
    for (size_t i = 0; i < ways->size(); ++i) {
        script::Stack<engine::Vector3>::Push(L, (*ways)[i]);
        // The table lies under the point just pushed, hence -2; the call pops the point. Index 0
        // goes to key 1, as Lua lists start there.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, "ret");
    return 1;
}

}  // namespace

void RegisterCSceneManager(lua_State* L) {
    using S = CSceneManager;
    script::Class<S>(L, "CSceneManager")
        .StaticMethod("getInstance", [] { return engine::Ref<S>(S::getInstance()); })
        .StaticProperty("g_instance", [] { return S::g_instance; })
        .StaticMethod("getFloorY", &S::getFloorY)
        .RawStaticMethod("getNavWays", &GetNavWaysFromScript)
        .Method("InitGrid", &S::InitGrid)
        .Method("loadSceneAsync", &S::loadSceneAsync)
        .Method("LoadCreateRoleSce", &S::LoadCreateRoleSce)
        .Method("preLoadRes", &S::preLoadRes)
        .Method("preLoadEfxRes", &S::preLoadEfxRes)
        .Method("PreLoadUIRes", &S::PreLoadUIRes)
        .Method("SkipICloud", &S::SkipICloud)
        .Method("SetGCInterval", &S::SetGCInterval)
        .Method("SetWinResolution", &S::SetWinResolution)
        .Property("IsLoading", &S::IsLoading);
}
