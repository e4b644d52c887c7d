/*
 * Binds the avatar creation record and the avatar registry to Lua. A script fills a CAvatarData
 * and passes it to CreateMyself or CreateAvatar, and gets the record back with the avatar in the
 * load-finished call. Avatars cross the boundary as engine::Ref handles, which the lambdas unwrap
 * on the way in and rebuild on the way out.
 */
#include "script/Class.h"
#include "system/world/CAvatarManager.h"

// Each creation needs a record of its own, because LoadFinish matches loads by record pointer. If
// one record is used twice while loading, the first load to end takes the entry and the second
// finds none.
void RegisterCAvatarData(lua_State* L) {
    using D = CAvatarData;
    script::Class<D>(L, "CAvatarData")
        .Constructor([] { return std::make_shared<D>(); })
        .Field("uid", &D::uid)
        .Field("isMyself", &D::isMyself)
        .Field("assetName", &D::assetName)
        .Field("assetPath", &D::assetPath)
        .Field("avaType", &D::avaType)
        .Field("isUI", &D::isUI)
        .Field("posX", &D::posX)
        .Field("posZ", &D::posZ)
        .Field("isInitCapsule", &D::isInitCapsule);
}

void RegisterCAvatarManager(lua_State* L) {
    using M = CAvatarManager;
    using A = engine::Ref<CAvatar>;
    // Scripts receive a shared_ptr from getInstance, so a script that keeps it shares ownership of
    // the registry with g_instance.
    script::Class<M>(L, "CAvatarManager")
        .StaticMethod("getInstance", [] { return M::getInstance()->shared_from_this(); })
        .Method("SetMyself", [](M& m, A a) { m.SetMyself(a.get()); })
        .Method("GetMyself", [](M& m) { return A(m.GetMyself()); })
        .Method("SetMyPet", [](M& m, A a) { m.SetMyPet(a.get()); })
        .Method("GetMyPet", [](M& m) { return A(m.GetMyPet()); })
        .Method("AddMySummon", [](M& m, uint32_t uid, A a) { m.AddMySummon(uid, a.get()); })
        .Method("RemoveMySummon", &M::RemoveMySummon)
        .Method("GetMySummons", [](M& m) { return m.GetMySummons(); })
        .Method("IsHaveCAvatar", &M::IsHaveCAvatar)
        .Method("GetCAvatar", [](M& m, uint32_t uid) { return A(m.GetCAvatar(uid)); })
        .Method("CreateMyself", &M::CreateMyself)
        .Method("CreateAvatar", &M::CreateAvatar)
        .Method("CreateStaticAvatar", &M::CreateStaticAvatar)
        .Method("ClearStaticAvatar", &M::ClearStaticAvatar)
        .Method("MoveAvatar", &M::MoveAvatar)
        .Method("RemoveAvatar", &M::RemoveAvatar)
        .Method("ClearMyself", &M::ClearMyself)
        .Method("ClearAvatars", &M::ClearAvatars)
        .Method("ClearAllAvatarsImmediate", &M::ClearAllAvatarsImmediate)
        .Method("SetElementData",
                [](M& m, std::shared_ptr<CAvatarElementData> d) {
                    if (d) m.SetElementData(*d);
                })
        .Field("m_dicAvatar", &M::m_dicAvatar);
}
