#include "engine/SwitchableComponent.h"
#include "script/Class.h"
#include "system/effects/CFollowBlood.h"

void RegisterCFollowBlood(lua_State* L) {
    using F = CFollowBlood;
    script::Class<F>(L, "CFollowBlood")
        .Base<engine::SwitchableComponent>()
        .Method("LoadFont", &F::LoadFont)
        .Method("ClearList", &F::ClearList)
        .Field("gameCamera", &F::gameCamera)
        .Field("uiCamera", &F::uiCamera)
        .Field("mFollowClone", &F::mFollowClone)
        .Field("followContainer", &F::followContainer)
        .Field("maxCount", &F::maxCount)
        .Field("panelDepth", &F::panelDepth);
}
