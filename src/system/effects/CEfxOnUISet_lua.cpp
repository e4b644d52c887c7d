/*
 * Exposes CEfxOnUISet to Lua as a class derived from engine::SwitchableComponent. Most members are
 * bound directly, the asset and layer names go through their getter and setter pairs, and small
 * lambdas adapt the rest. The two load callbacks can be set by a script but not read back.
 */
#include "script/Class.h"
#include "system/effects/CEfxOnUISet.h"

void RegisterCEfxOnUISet(lua_State* L) {
    using C = CEfxOnUISet;
    // The strings are the names scripts use, so spellings such as finshEventID must stay as they
    // are. efxObj has no setter here; a script replaces the object through SetEfx.
    script::Class<C>(L, "CEfxOnUISet")
        .Base<engine::SwitchableComponent>()
        .Field("exfScale", &C::exfScale)
        .Field("renderQueue", &C::renderQueue)
        .Field("canClick", &C::canClick)
        .Field("targetKey", &C::targetKey)
        .Field("eventID", &C::eventID)
        .Field("finshEventID", &C::finshEventID)
        .Field("IsSharedMat", &C::IsSharedMat)
        .WriteOnlyProperty("onLoadFinish", [](C& c, EVENT_VOID f) { c.onLoadFinish = std::move(f); })
        .WriteOnlyProperty("onLoadFinishThis", [](C& c, EVENT_ELEMENT f) { c.onLoadFinishThis = std::move(f); })
        .Field("isLoading", &C::isLoading)
        .Field("widget", &C::widget)
        .Field("isByWidgetRefresh", &C::isByWidgetRefresh)
        .Field("IsUIEffect", &C::IsUIEffect)
        .Property("assetName", &C::GetAssetName, &C::SetAssetName)
        .Property("layerName", &C::GetLayerName, &C::SetLayerName)
        .Property("efxObj", [](C& c) { return engine::Ref<engine::GameObject>(c.efxObj()); })
        .Method("SetEfx", [](C& c, engine::Ref<engine::GameObject> obj) { c.SetEfx(std::move(obj)); })
        .Method("LoadResourceAsset", &C::LoadResourceAsset)
        .Method("clearEfx", &C::clearEfx)
        .Method("setEfxActive", &C::setEfxActive)
        .Method("SetRenderQueue", &C::SetRenderQueue)
        .Method("SetSortOrder", &C::SetSortOrder)
        .Method("ForceScaleEfx", &C::ForceScaleEfx);
}
