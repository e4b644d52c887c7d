/*
 * Binds CHeadRect for scripts as a SwitchableComponent; Width and Height are registered as
 * properties with one accessor apiece.
 */
#include "engine/SwitchableComponent.h"
#include "script/Class.h"
#include "system/effects/CHeadRect.h"

void RegisterCHeadRect(lua_State* L) {
    script::Class<CHeadRect>(L, "CHeadRect")
        .Base<engine::SwitchableComponent>()
        .Method("GetAnchorPoint", &CHeadRect::GetAnchorPoint)
        .Property("Width", &CHeadRect::Width)
        .Property("Height", &CHeadRect::Height);
}
