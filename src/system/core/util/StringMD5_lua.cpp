/*
 * Exposes strToMD5 to Lua as a static method; FileToMD5 stays C++ only.
 */
#include "system/core/util/StringMD5_lua.h"

#include "script/Class.h"
#include "system/core/util/StringMD5.h"

void RegisterStringMD5(lua_State* L) {
    script::Class<StringMD5>(L, "StringMD5").StaticMethod("strToMD5", &StringMD5::strToMD5);
}
