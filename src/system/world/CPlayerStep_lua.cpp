/*
 * Exposes the local player's path walker to Lua: scripts hand it the avatar and a path, and may
 * clear, hold or report by hand. The tick is not bound here.
 */
#include "script/Class.h"
#include "system/world/CAvatar.h"
#include "system/world/CPlayerStep.h"

void RegisterCPlayerStep(lua_State* L) {
    using P = CPlayerStep;
    using V = engine::Vector3;
    // Clearing `isCallLua` silences "ava_move.UpdateMove" but not the position reports. Writing
    // `endPos` during a walk changes where re-routing aims.
    script::Class<P>(L, "CPlayerStep")
        .Base<engine::SwitchableComponent>()
        .StaticMethod("getInstance", [] { return engine::Ref<P>(P::getInstance()); })
        .StaticProperty("g_instance", [] { return P::g_instance; })
        .StaticProperty("NEAR_RANGE", [] { return P::NEAR_RANGE; })
        .Method("SetAvatar", [](P& p, engine::Ref<CAvatar> avatar) { p.SetAvatar(avatar.get()); })
        .Method("GetAvatar", [](const P& p) { return engine::Ref<CAvatar>(p.GetAvatar()); })
        .Method("sendMove", &P::sendMove)
        .Method("APathMove", [](P& p, const std::vector<V>& path, float dis, V pos) { p.APathMove(path, dis, pos); })
        .Method("ClearPath", &P::ClearPath)
        .Method("WaitPath", &P::WaitPath)
        .Field("isCallLua", &P::isCallLua)
        .Field("endPos", &P::endPos);
}
