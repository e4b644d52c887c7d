/*
 * Binds EfxOrder to Lua so that scripts can build, fill and reset play requests. The callback can
 * be set but not read back, and its setter moves the value into the order. moveParam is a shared
 * pointer, so reset only drops the order's own share.
 */
#include "script/Class.h"
#include "system/effects/EfxOrder.h"

void RegisterEfxOrder(lua_State* L) {
    using O = EfxOrder;
    script::Class<O>(L, "EfxOrder")
        .Constructor<>()
        .Method("reset", &O::reset)
        .Field("name", &O::name)
        .Field("delay", &O::delay)
        .Field("buf_delay", &O::buf_delay)
        .Field("duration", &O::duration)
        .Field("parent", &O::parent)
        .Field("scale", &O::scale)
        .Field("particlesScale", &O::particlesScale)
        .WriteOnlyProperty("callback", [](O& o, EVENT_ELEMENT cb) { o.callback = std::move(cb); })
        .Field("param", &O::param)
        .Field("key", &O::key)
        .Field("pos", &O::pos)
        .Field("Euler", &O::Euler)
        .Field("moveParam", &O::moveParam)
        .Field("layer", &O::layer)
        .Field("isForce", &O::isForce)
        .Field("isSkill", &O::isSkill);
}
