/*
 * Registers the width tween's two end values for Lua, on top of the UITweener base.
 */
#include <stdexcept>

#include "engine/Log.h"
#include "script/Class.h"
#include "toolkit/tweens/WidthTween.h"

using namespace toolkit;

void RegisterWidthTween(lua_State* L) {
    script::Class<WidthTween>(L, "WidthTween")
        .Base<UITweener>()
        .Field("from", &WidthTween::from)
        .Field("to", &WidthTween::to);
}
