/*
 * Gives scripts a constructor and the reporting call; the key and task helpers stay unexported.
 */
#include "script/Class.h"
#include "system/core/report/CSendPoint.h"
#include "system/core/report/CSendPoint_lua.h"

void RegisterCSendPoint(lua_State* L) {
    script::Class<CSendPoint>(L, "CSendPoint")
        .Constructor<>()
        .StaticMethod("SendPointData", &CSendPoint::SendPointData);
}
