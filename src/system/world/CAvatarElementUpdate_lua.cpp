/*
 * Exposes the avatar part record, the part merger and the material binder to Lua. A script creates
 * a CAvatarElementData, fills its fields or calls SetData on it, and hands it to the updater's own
 * SetData. The lambdas turn script-side handles into the raw pointers and references that the C++
 * methods take.
 */
#include "script/Class.h"
#include "system/world/CAvatarBinder.h"
#include "system/world/CAvatarElementUpdate.h"

void RegisterCAvatarElementData(lua_State* L) {
    using D = CAvatarElementData;
    script::Class<D>(L, "CAvatarElementData")
        .Constructor([] { return std::make_shared<D>(); })
        .Field("avatarID", &D::avatarID)
        .Field("part", &D::part)
        .Field("partAssetName", &D::partAssetName)
        .Field("partFolderName", &D::partFolderName)
        .Method("SetData", &D::SetData);
}

void RegisterCAvatarElementUpdate(lua_State* L) {
    using E = CAvatarElementUpdate;
    script::Class<E>(L, "CAvatarElementUpdate")
        .Base<engine::SwitchableComponent>()
        .Method("SetAvatar", [](E& e, engine::Ref<engine::GameObject> go) { e.SetAvatar(go.get()); })
        .Method("SetData",
                [](E& e, std::shared_ptr<CAvatarElementData> d) {
                    // An empty record is ignored here, because the C++ method takes a reference
                    // and cannot be given null.
                    if (d) e.SetData(*d);
                })
        .Method("GetMaterial", &E::GetMaterial)
        .Field("uid", &E::uid)
        .Property("m_partDatas",
                  [](const E& e) {
                      script::Value::DictT slots;
                      // The table is built anew on each read, so changing it in a script leaves
                      // m_partDatas as it was. A slot without an entry reads as an empty string.
                      for (const auto& [slot, entry] : e.m_partDatas)
                          slots.emplace_back(slot, script::Value(entry ? entry->key : std::string()));
                      return script::Value::Dict(std::move(slots));
                  })
        .WriteOnlyProperty("callback", [](E& e, EVENT_ELEMENT cb) { e.callback = std::move(cb); });
}

void RegisterCAvatarBinder(lua_State* L) {
    using B = CAvatarBinder;
    script::Class<B>(L, "CAvatarBinder")
        .Base<engine::SwitchableComponent>()
        .Field("materials", &B::materials)
        .Field("shaders", &B::shaders)
        .Field("shadersGUID", &B::shadersGUID)
        .Field("renderers", &B::renderers)
        .Method("Awake", [](B& b) { b.Awake(); });
}
