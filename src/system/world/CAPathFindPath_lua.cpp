/*
 * Exposes the path finder to Lua: its instance, through a call or a property, and the FindingPath
 * search.
 */
#include "script/Class.h"
#include "system/world/CAPathFindPath.h"

void RegisterCAPathFindPath(lua_State* L) {
    using P = CAPathFindPath;
    script::Class<P>(L, "CAPathFindPath")
        .StaticMethod("getInstance", [] { return engine::Ref<P>(P::getInstance()); })
        .StaticProperty("g_instance", [] { return P::g_instance; })
        .Method("FindingPath", &P::FindingPath);
}
