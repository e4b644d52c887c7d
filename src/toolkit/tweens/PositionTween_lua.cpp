/*
 * Lets Lua set both end points of a move, on top of what UITweener's binding offers.
 */
#include <stdexcept>

#include "engine/Log.h"
#include "script/Class.h"
#include "toolkit/tweens/PositionTween.h"

using namespace toolkit;

void RegisterPositionTween(lua_State* L) {
    script::Class<PositionTween>(L, "PositionTween")
        .Base<UITweener>()
        .Field("from", &PositionTween::from)
        .Field("to", &PositionTween::to);
}
