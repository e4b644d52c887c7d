/*
 * Publishes the avatar component and its capsule description to Lua. Capsules are plain data that
 * scripts may create themselves, whereas avatars get no constructor here and are reached through
 * existing objects. Most of the avatar's state is bound directly as fields, and values that need a
 * getter or setter call are bound as properties. Transforms are handed out as Ref wrappers.
 */
#include "script/Class.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarElementUpdate.h"

void RegisterAvatarCapsule(lua_State* L) {
    using C = AvatarCapsule;
    // A capsule built by a script is held by shared_ptr, so it stays alive while either Lua or C++
    // still keeps it.
    script::Class<C>(L, "AvatarCapsule")
        .Constructor([] { return std::make_shared<C>(); })
        .Field("capsuleType", &C::capsuleType)
        .Field("center", &C::center)
        .Field("radius", &C::radius)
        .Field("height", &C::height)
        .Field("boundRadius", &C::boundRadius);
    // The enum values are published as plain integers under a dotted class name, which lets
    // scripts compare them with the capsuleType field.
    script::Class<C>(L, "AvatarCapsule.CapsuleType")
        .Constant("ColliderCapsule", static_cast<int32_t>(C::ColliderCapsule))
        .Constant("ControllerCapsule", static_cast<int32_t>(C::ControllerCapsule));
}

void RegisterCAvatar(lua_State* L) {
    using A = CAvatar;
    using T = engine::Ref<engine::Transform>;
    // Of the six body point properties only rightWeaponTransform can be assigned. Its setter
    // unwraps the Ref, so an empty one reaches setRightWeaponTransform as a null pointer.
    script::Class<A>(L, "CAvatar")
        .Base<engine::SwitchableComponent>()
        .Field("avatarElementUpdate", &A::avatarElementUpdate)
        .Field("mIsVisible", &A::mIsVisible)
        .Field("avatar", &A::avatar)
        .Field("mLayer", &A::mLayer)
        .Field("avatarCapsule", &A::avatarCapsule)
        .Field("moveMotion", &A::moveMotion)
        .Field("animationMotion", &A::animationMotion)
        .Field("m_transform", &A::m_transform)
        .Field("uid", &A::uid)
        .Field("animation", &A::animation)
        .Property("mLayerInt", &A::mLayerInt)
        .Property("avatarUid", &A::getAvatarUid, &A::setAvatarUid)
        .Property("avatarType", &A::getAvatarType, &A::setAvatarType)
        .Property("animator", [](A& a) { return a.getAnimator(); })
        .Property("headTransform", [](A& a) { return T(a.headTransform()); })
        .Property("hookTransform", [](A& a) { return T(a.hookTransform()); })
        .Property("leftTransform", [](A& a) { return T(a.leftTransform()); })
        .Property("rightTransform", [](A& a) { return T(a.rightTransform()); })
        .Property("leftWeaponTransform", [](A& a) { return T(a.leftWeaponTransform()); })
        .Property(
            "rightWeaponTransform", [](A& a) { return T(a.rightWeaponTransform()); },
            [](A& a, T t) { a.setRightWeaponTransform(t.get()); })
        .Method("InitElementUpdate", &A::InitElementUpdate)
        .Method("SetCapsuleController", &A::SetCapsuleController)
        .Method("UpdataCapsuleController", &A::UpdataCapsuleController)
        .Method("DetRigidbody", &A::DetRigidbody)
        .Method("SetLayer", &A::SetLayer)
        .Method("initPoint", &A::initPoint)
        .Method("unserialMarkPoint", &A::unserialMarkPoint)
        .Method("ClearWeaponTransform", &A::ClearWeaponTransform)
        .Method("SetDie", &A::SetDie)
        .Method("IsVisible", &A::IsVisible)
        .Method("IsWingVisible", &A::IsWingVisible)
        .Method("ChangeColor", &A::ChangeColor)
        .Method("ChangeBrightness", &A::ChangeBrightness)
        .Method("GetBrightness", &A::GetBrightness);
}
