/*
 * Binds EffectMoveData to Lua so that scripts can create one, fill in its flight fields and reset
 * it. The DIR_ and PATH_ constants are not bound, so scripts assign plain numbers, such as path 1
 * for PATH_CURVE.
 */
#include "script/Class.h"
#include "system/effects/EffectMoveData.h"

void RegisterEffectMoveData(lua_State* L) {
    using D = EffectMoveData;
    script::Class<D>(L, "EffectMoveData")
        .Constructor<>()
        .Method("reset", &D::reset)
        .Field("startPos", &D::startPos)
        .Field("endPos", &D::endPos)
        .Field("speed", &D::speed)
        .Field("rate", &D::rate)
        .Field("minHeight", &D::minHeight)
        .Field("maxHeight", &D::maxHeight)
        .Field("delay", &D::delay)
        .Field("random", &D::random)
        .Field("direction", &D::direction)
        .Field("path", &D::path)
        .Field("targetUid", &D::targetUid)
        .Field("posType", &D::posType)
        .Field("isLookAt", &D::isLookAt);
}
