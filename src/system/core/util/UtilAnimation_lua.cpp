#include "system/core/util/UtilAnimation_lua.h"

#include "script/Class.h"
#include "system/core/util/UtilAnimation.h"

void RegisterUtilAnimation(lua_State* L)
{
    script::Class<UtilAnimation>(L, "UtilAnimation").StaticMethod("GetState", &UtilAnimation::GetState);
}
