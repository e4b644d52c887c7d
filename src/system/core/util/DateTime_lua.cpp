/*
 * Binds DateTime to Lua so scripts can construct one, read its parts and Ticks, and call
 * AddSeconds and ToString. Printing and comparing go through metamethods that forward to the C++
 * operators.
 */
#include "system/core/util/DateTime_lua.h"

#include "script/Class.h"
#include "system/core/util/DateTime.h"

void RegisterDateTime(lua_State* L) {
    // Lua derives ~=, > and >= from these metamethods, by negating __eq or swapping the operands.
    script::Class<DateTime>(L, "DateTime")
        .Constructor<>()
        .Property("Ticks", &DateTime::Ticks)
        .Property("Year", &DateTime::Year)
        .Property("Month", &DateTime::Month)
        .Property("Day", &DateTime::Day)
        .Property("Hour", &DateTime::Hour)
        .Property("Minute", &DateTime::Minute)
        .Property("Second", &DateTime::Second)
        .Property("Millisecond", &DateTime::Millisecond)
        .Method("AddSeconds", &DateTime::AddSeconds)
        .Method("ToString", &DateTime::ToString)
        .MetaMethod("__tostring", [](const DateTime& d) { return d.ToString(); })
        .MetaMethod("__eq", [](const DateTime& a, const DateTime& b) { return a == b; })
        .MetaMethod("__lt", [](const DateTime& a, const DateTime& b) { return a < b; })
        .MetaMethod("__le", [](const DateTime& a, const DateTime& b) { return a <= b; });
}
