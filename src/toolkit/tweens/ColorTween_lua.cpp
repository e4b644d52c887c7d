/*
 * Lets Lua set both end colours of a tint, on top of what UITweener's binding offers.
 */
#include <stdexcept>

#include "engine/Log.h"
#include "script/Class.h"
#include "toolkit/tweens/ColorTween.h"

using namespace toolkit;

void RegisterColorTween(lua_State* L) {
    script::Class<ColorTween>(L, "ColorTween")
        .Base<UITweener>()
        .Field("from", &ColorTween::from)
        .Field("to", &ColorTween::to);
}
