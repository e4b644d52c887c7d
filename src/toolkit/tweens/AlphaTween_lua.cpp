/*
 * Lets Lua set both ends of an alpha fade, on top of what UITweener's binding offers.
 */
#include <stdexcept>

#include "engine/Log.h"
#include "script/Class.h"
#include "toolkit/tweens/AlphaTween.h"

using namespace toolkit;

void RegisterAlphaTween(lua_State* L) {
    script::Class<AlphaTween>(L, "AlphaTween")
        .Base<UITweener>()
        .Field("from", &AlphaTween::from)
        .Field("to", &AlphaTween::to);
}
