/*
 * Exposes ShakeOrder to Lua with an argument-free constructor, reset and all its fields, readable
 * and writable under their C++ names.
 */
#include "script/Class.h"
#include "system/world/ShakeOrder.h"

void RegisterShakeOrder(lua_State* L) {
    using S = ShakeOrder;
    // The strings are the names scripts use; a field added to ShakeOrder stays unknown to them
    // until it is listed here.
    script::Class<S>(L, "ShakeOrder")
        .Constructor<>()
        .Method("reset", &S::reset)
        .Field("isShake", &S::isShake)
        .Field("shakeTimes", &S::shakeTimes)
        .Field("shakeX", &S::shakeX)
        .Field("shakeY", &S::shakeY)
        .Field("shakeZ", &S::shakeZ)
        .Field("shakeXTimes", &S::shakeXTimes)
        .Field("shakeYTimes", &S::shakeYTimes)
        .Field("shakeZTimes", &S::shakeZTimes)
        .Field("shakeXLife", &S::shakeXLife)
        .Field("shakeYLife", &S::shakeYLife)
        .Field("shakeZLife", &S::shakeZLife)
        .Field("directionX", &S::directionX)
        .Field("directionY", &S::directionY)
        .Field("directionZ", &S::directionZ)
        .Field("delay", &S::delay);
}
