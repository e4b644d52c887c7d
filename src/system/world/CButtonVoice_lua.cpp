/*
 * Exposes the click sound component to Lua, with voiceName open to change at run time.
 */
#include "script/Class.h"
#include "system/world/CButtonVoice.h"

void RegisterCButtonVoice(lua_State* L) {
    script::Class<CButtonVoice>(L, "CButtonVoice")
        .Base<engine::SwitchableComponent>()
        .Field("voiceName", &CButtonVoice::voiceName);
}
