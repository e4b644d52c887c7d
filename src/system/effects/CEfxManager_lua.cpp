/*
 * Binds the effect manager to Lua. Objects cross the border as engine::Ref: the lambdas unwrap a
 * script's reference with get() before calling the manager and wrap the raw pointer it returns, so
 * a null result reaches the script as an empty reference.
 */
#include "script/Class.h"
#include "system/effects/CEfxManager.h"

// Scripts must call this binding's names exactly as spelled here. MaxCount and preLoadEfx are not
// bound, so the cap and preloading stay with C++ code.
void RegisterCEfxManager(lua_State* L) {
    using M = CEfxManager;
    using FX = engine::Ref<FXController>;
    using TF = engine::Ref<engine::Transform>;
    // getEffect is registered twice, with three and with four arguments; the short form passes
    // false for asynTexture. g_instance has a setter, so a script can replace or clear the shared
    // manager.
    script::Class<M>(L, "CEfxManager")
        .Base<engine::SwitchableComponent>()
        .StaticMethod("getInstance", [] { return engine::Ref<M>(M::getInstance()); })
        .StaticProperty(
            "g_instance", [] { return M::g_instance; }, [](engine::Ref<M> m) { M::g_instance = std::move(m); })
        .Field("efxOff", &M::efxOff)
        .Field("curShowCount", &M::curShowCount)
        .Field("unUseOrderList", &M::unUseOrderList)
        .Method("getEffect", [](M& m, const std::string& name, TF parent,
                                bool force) { return FX(m.getEffect(name, parent.get(), force)); })
        .Method("getEffect", [](M& m, const std::string& name, TF parent, bool force,
                                bool asyn) { return FX(m.getEffect(name, parent.get(), force, asyn)); })
        .Method("createAndPlay", [](M& m, FX fx) { m.createAndPlay(fx.get()); })
        .Method("Recycle", [](M& m, FX fx, bool isStop) { m.Recycle(fx.get(), isStop); })
        .Method("DeletePool", [](M& m, FX fx) { m.DeletePool(fx.get()); })
        .Method("freeEfxBuffer", &M::freeEfxBuffer)
        .Method("clearAllEfxBuff", &M::clearAllEfxBuff)
        .Method("getEfxByKey", [](M& m, const std::string& key) { return FX(m.getEfxByKey(key)); })
        .Method("getEfxByNameAndPos",
                [](M& m, const std::string& name, float x, float z) { return FX(m.getEfxByNameAndPos(name, x, z)); })
        .Method("AddToFastDic", [](M& m, const std::string& key, FX fx) { m.AddToFastDic(key, fx.get()); })
        .Method("RemoveFromFastDic", &M::RemoveFromFastDic)
        .Method("getGoEfxByFastDic",
                [](M& m, const std::string& key) { return engine::Ref<engine::GameObject>(m.getGoEfxByFastDic(key)); })
        .Method("nrintLog", &M::nrintLog);
}
