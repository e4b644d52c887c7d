/*
 * Binds the movement component to Lua, where a script can create one, point it at an object
 * through `avatar`, start a run, path, charge or push and then drive it by calling onUpdate. Plain
 * state such as `pause` and `pausePoint` is read and written directly on the component. The
 * target, end point and path are computed on each read and have no setter.
 */
#include "script/Class.h"
#include "system/world/CAnimationMotion.h"
#include "system/world/CMoveMotion.h"

void RegisterCMoveMotion(lua_State* L) {
    using M = CMoveMotion;
    using V = engine::Vector3;
    // `m_callBack` can be set but not read back. Writing true to `IsMoveStop` does just what
    // setStay does, so the move stops without completing. `moveSpeed` reads as half of
    // m_FirstSpeed while isWalk is set: 5 at the default of 10.
    script::Class<M>(L, "CMoveMotion")
        .Base<engine::SwitchableComponent>()
        // A movement of its own, driven by whoever calls onUpdate; `avatar`
        // points it at the object it moves.
        .Constructor([] { return engine::MakeRef<M>(); })
        .Method("setMotionRun", &M::setMotionRun)
        .Method("setMovePath", [](M& m, const std::vector<V>& path, float dis,
                                  float moveDis) { return m.setMovePath(path, dis, moveDis); })
        .Method("Charge", &M::Charge)
        .Method("BePushed", &M::BePushed)
        .Method("MoveComplete", &M::MoveComplete)
        .Method("setPause", &M::setPause)
        .Method("setStay", &M::setStay)
        .Method("setAngleDesireY", &M::setAngleDesireY)
        .Method("reset", &M::reset)
        .Method("dispose", &M::dispose)
        .Method("onAwake", &M::onAwake)
        .Method("onUpdate", &M::onUpdate)
        .WriteOnlyProperty("m_callBack", [](M& m, EVENT_ELEMENT cb) { m.m_callBack = std::move(cb); })
        .Field("callBackParam", &M::callBackParam)
        .Field("uid", &M::uid)
        .Field("uType", &M::uType)
        .Field("isIdle", &M::isIdle)
        .Field("isWalk", &M::isWalk)
        .Field("isTurnto", &M::isTurnto)
        .Field("pause", &M::pause)
        .Field("pausePoint", &M::pausePoint)
        .Property(
            "avatar", [](const M& m) { return engine::Ref<engine::GameObject>(m.getAvatar()); },
            [](M& m, engine::Ref<engine::GameObject> go) { m.setAvatar(go.get()); })
        .Field("animationMotion", &M::animationMotion)
        .Property(
            "IsMoveStop", [](const M& m) { return m.m_isMoveStop; }, [](M& m, bool v) { m.m_isMoveStop = v; })
        .Property("moveSpeed", &M::getMoveSpeed, &M::setMoveSpeed)
        .Property("moveTarget", &M::moveTarget)
        .Property("endPoint", &M::endPoint)
        .Property("movePath", [](const M& m) { return m.movePath(); });
}
