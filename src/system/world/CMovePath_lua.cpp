/*
 * Lets scripts run the walk check; g_instance only reads the slot, while getInstance can add the
 * missing component.
 */
#include "script/Class.h"
#include "system/world/CMovePath.h"

void RegisterCMovePath(lua_State* L) {
    using M = CMovePath;
    script::Class<M>(L, "CMovePath")
        .StaticMethod("getInstance", [] { return engine::Ref<M>(M::getInstance()); })
        .StaticProperty("g_instance", [] { return M::g_instance; })
        .Method("isCanMovePoint", &M::isCanMovePoint);
}
