/*
 * Offers the camera stack operations to scripts as static functions of UtilCamera, bound directly
 * to the native ones.
 */
#include "system/core/util/UtilCamera_lua.h"

#include "script/Class.h"
#include "system/core/util/UtilCamera.h"

void RegisterUtilCamera(lua_State* L) {
    script::Class<UtilCamera>(L, "UtilCamera")
        .StaticMethod("AddStack", &UtilCamera::AddStack)
        .StaticMethod("RemoveStack", &UtilCamera::RemoveStack)
        .StaticMethod("ClearStack", &UtilCamera::ClearStack);
}
