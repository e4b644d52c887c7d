/*
 * Exposes the head bar to Lua: its settings, the view test and the static lookup on a transform.
 * Cameras, projected points and the isFirst flag are not bound, so scripts steer the bar through
 * uid, offsets and layers.
 */
#include "script/Class.h"
#include "system/world/CFollowAvatar.h"

void RegisterCFollowAvatar(lua_State* L) {
    using F = CFollowAvatar;
    script::Class<F>(L, "CFollowAvatar")
        .Base<engine::SwitchableComponent>()
        .Method("IsInView", &F::IsInView)
        .StaticMethod("Get", [](engine::Ref<engine::Transform> tf) { return F::Get(tf.get()); })
        .Field("HIDE_DISTANCE", &F::HIDE_DISTANCE)
        .Field("LAYER_HIDE", &F::LAYER_HIDE)
        .Field("LAYER_HEAD", &F::LAYER_HEAD)
        .Field("LAYER_HEAD_HIDE", &F::LAYER_HEAD_HIDE)
        .Field("uid", &F::uid)
        .Field("offsetH", &F::offsetH)
        .Field("offsetX", &F::offsetX)
        .Field("offsetY", &F::offsetY)
        .Field("offsetZ", &F::offsetZ);
}
