/*
 * Exposes the avatar widget to Lua as CAvatarModel on top of its SwitchableComponent base. Plain
 * settings are bound straight to the members, while assetName, aniName, layerName and
 * UpdateElement are write-only and pass through the setters, so a simple assignment in a script
 * can start work such as replacing the model. Engine objects cross the boundary inside Ref
 * wrappers, and small lambdas unwrap them to the raw pointers the C++ methods take.
 */
#include "script/Class.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarModel.h"

void RegisterCAvatarModel(lua_State* L) {
    using M = CAvatarModel;
    script::Class<M>(L, "CAvatarModel")
        .Base<engine::SwitchableComponent>()
        .Field("isActive", &M::isActive)
        .Field("speedRoate", &M::speedRoate)
        .Field("initAssetName", &M::initAssetName)
        .Field("canRotate", &M::canRotate)
        .Field("canClick", &M::canClick)
        .Field("targetKey", &M::targetKey)
        .Field("eventID", &M::eventID)
        .Field("efxRenderQueue", &M::efxRenderQueue)
        .WriteOnlyProperty("callback", [](M& m, EVENT_ELEMENT cb) { m.callback = std::move(cb); })
        .WriteOnlyProperty("assetName", [](M& m, const std::string& name) { m.setAssetName(name); })
        .WriteOnlyProperty("aniName", [](M& m, const std::string& name) { m.setAniName(name); })
        .WriteOnlyProperty("layerName", [](M& m, const std::string& name) { m.setLayerName(name); })
        .WriteOnlyProperty("UpdateElement",
                           [](M& m, std::shared_ptr<CAvatarElementData> d) {
                               // An empty pointer is ignored, because setUpdateElement takes a
                               // reference and needs a real object behind it.
                               if (d) m.setUpdateElement(*d);
                           })
        .Method(
            "Play", [](M& m, const std::string& clip, EVENT_ELEMENT cb) { m.Play(clip, std::move(cb)); },
            script::Defaults(EVENT_ELEMENT()))
        .Method("SetSize", &M::SetSize)
        .Method("ResetSize", &M::ResetSize)
        .Method("getCavatar", [](M& m) { return engine::Ref<CAvatar>(m.getCavatar()); })
        .Method("SetGuangHunRenderQueue",
                [](M& m, engine::Ref<engine::GameObject> go, int32_t q) { m.SetGuangHunRenderQueue(go.get(), q); })
        .Method("SetGameObjectLayer", [](M& m, engine::Ref<engine::GameObject> go,
                                         const std::string& layer) { m.SetGameObjectLayer(go.get(), layer); })
        .Method("SetMaterialShader", &M::SetMaterialShader)
        .Method("SetPlayerShader", &M::SetPlayerShader)
        .Method("ClearModel", &M::ClearModel);
}
