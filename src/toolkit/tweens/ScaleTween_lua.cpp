/*
 * Lets Lua set both end scales of a resize, on top of what UITweener's binding offers.
 */
#include <stdexcept>

#include "engine/Log.h"
#include "script/Class.h"
#include "toolkit/tweens/ScaleTween.h"

using namespace toolkit;

void RegisterScaleTween(lua_State* L) {
    script::Class<ScaleTween>(L, "ScaleTween")
        .Base<UITweener>()
        .Field("from", &ScaleTween::from)
        .Field("to", &ScaleTween::to);
}
