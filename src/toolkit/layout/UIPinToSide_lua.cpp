/*
 * Binds UIPinToSide to Lua with its settings as plain fields; Apply repositions at once, even
 * after the single pass of runOnlyOnce.
 */
#include "script/Class.h"
#include "toolkit/layout/UIPinToSide.h"

using namespace toolkit;

void RegisterUIPinToSide(lua_State* L) {
    script::Class<UIPinToSide>(L, "UIPinToSide")
        .Base<engine::Behaviour>()
        .Field("side", &UIPinToSide::side)
        .Field("container", &UIPinToSide::container)
        .Field("relativeOffset", &UIPinToSide::relativeOffset)
        .Field("pixelOffset", &UIPinToSide::pixelOffset)
        .Field("runOnlyOnce", &UIPinToSide::runOnlyOnce)
        .Method("Apply", &UIPinToSide::Apply);
}
