/*
 * Lets Lua set both end heights of a resize, on top of what UITweener's binding offers.
 */
#include <stdexcept>

#include "engine/Log.h"
#include "script/Class.h"
#include "toolkit/tweens/HeightTween.h"

using namespace toolkit;

void RegisterHeightTween(lua_State* L) {
    script::Class<HeightTween>(L, "HeightTween")
        .Base<UITweener>()
        .Field("from", &HeightTween::from)
        .Field("to", &HeightTween::to);
}
