/*
 * Exposes the clip player to Lua scripts under the name CAnimationMotion, so that they can create
 * one, look clips up, and start, pause, continue or stop them.
 */
#include "script/Class.h"
#include "system/world/CAnimationMotion.h"

void RegisterCAnimationMotion(lua_State* L) {
    using A = CAnimationMotion;
    // play goes through a lambda taking the callback by value, and Defaults supplies an empty one
    // when a script leaves it out.
    script::Class<A>(L, "CAnimationMotion")
        .Constructor([] { return std::make_shared<A>(); })
        .Method("getClip", &A::getClip)
        .Method("getAnimation", &A::getAnimation)
        .Method("getAnimationByIndex", &A::getAnimationByIndex)
        .Method("getAnimationAll", &A::getAnimationAll)
        .Method(
            "play", [](A& a, const std::string& name, EVENT_ELEMENT cb) { a.play(name, std::move(cb)); },
            script::Defaults(EVENT_ELEMENT()))
        .Method("continueAnimation", &A::continueAnimation)
        .Method("pauseAnimation", &A::pauseAnimation)
        .Method("stopAnimation", &A::stopAnimation)
        .Field("uid", &A::uid)
        .Property("lstAniamtionCount", &A::lstAniamtionCount)
        .Property("CurrentAnimation", [](const A& a) { return a.m_curAnimation; });
}
