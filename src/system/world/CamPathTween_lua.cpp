/*
 * Lets Lua start, skip or end a camera flight and choose how it ends; SetPath's optional text may
 * be absent, which selects the configured path.
 */
#include "script/Class.h"
#include "system/world/CamPathTween.h"

void RegisterCamPathTween(lua_State* L) {
    using P = CamPathTween;
    script::Class<P>(L, "CamPathTween")
        .Base<engine::SwitchableComponent>()
        .Method("SetPath", [](P& p, std::optional<std::string> text) { p.SetPath(text); })
        .Method("EndTween", &P::EndTween)
        .Method("ResetMainCam", &P::ResetMainCam)
        .Field("EndResetMainCam", &P::EndResetMainCam)
        .Field("EndEvent", &P::EndEvent);
}
