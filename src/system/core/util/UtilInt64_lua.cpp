/*
 * Offers comparison and arithmetic on 64-bit decimal texts to scripts; the parsing functions are
 * not exported.
 */
#include "system/core/util/UtilInt64_lua.h"

#include "script/Class.h"
#include "system/core/util/UtilInt64.h"

void RegisterUtilInt64(lua_State* L) {
    script::Class<UtilInt64>(L, "UtilInt64")
        .StaticMethod("CompareLong", &UtilInt64::CompareLong)
        .StaticMethod("OperateLong", &UtilInt64::OperateLong)
        .StaticMethod("CompareULong", &UtilInt64::CompareULong)
        .StaticMethod("OperateULong", &UtilInt64::OperateULong);
}
