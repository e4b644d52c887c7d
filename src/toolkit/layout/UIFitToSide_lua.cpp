/*
 * Makes the settings of UIFitToSide scriptable and exposes Apply, which resizes at once, even
 * after runOnlyOnce has stopped the updates.
 */
#include "script/Class.h"
#include "toolkit/layout/UIFitToSide.h"

using namespace toolkit;

void RegisterUIFitToSide(lua_State* L) {
    script::Class<UIFitToSide>(L, "UIFitToSide")
        .Base<engine::Behaviour>()
        .Field("style", &UIFitToSide::style)
        .Field("container", &UIFitToSide::container)
        .Field("relativeSize", &UIFitToSide::relativeSize)
        .Field("border", &UIFitToSide::border)
        .Field("runOnlyOnce", &UIFitToSide::runOnlyOnce)
        .Method("Apply", &UIFitToSide::Apply);
}
