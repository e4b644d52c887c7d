/*
 * Makes the hint text and the delay of a source readable and writable from Lua.
 */
#include "script/Class.h"
#include "toolkit/widgets/UIHintSource.h"

using namespace toolkit;

void RegisterUIHintSource(lua_State* L) {
    script::Class<UIHintSource>(L, "UIHintSource")
        .Base<engine::Behaviour>()
        .Field("text", &UIHintSource::text)
        .Field("delay", &UIHintSource::delay);
}
