/*
 * Exposes the effect controller to Lua: plain settings as direct fields, playback calls as
 * methods, and values that need work on access as properties. Assigning Speed or layer goes
 * through the controller's setters, while key, IsPlay and childrenEfxSet can only be read.
 */
#include "script/Class.h"
#include "system/effects/CEffectMove.h"
#include "system/effects/FXController.h"

void RegisterFXController(lua_State* L) {
    using F = FXController;
    // Where a C++ signature takes or returns a raw pointer, as PlayAnim and fxTransform do, a
    // lambda converts it to or from a Ref, the form in which scripts hold engine objects.
    script::Class<F>(L, "FXController")
        .Base<engine::SwitchableComponent>()
        .Field("isCache", &F::isCache)
        .Field("isSkill", &F::isSkill)
        .Field("remove_parent", &F::remove_parent)
        .Field("dontRecycle", &F::dontRecycle)
        .Field("duration", &F::duration)
        .Field("IsLoop", &F::IsLoop)
        .Field("PlayOnActive", &F::PlayOnActive)
        .Field("isAsynTexture", &F::isAsynTexture)
        .Property("childrenEfxSet",
                  [](F& f) {
                      // The parts are handed out as references to their base component type. The
                      // vector is a new one on each read, so a script that adds or removes
                      // elements changes its own list and not the controller's.
                      std::vector<engine::Ref<engine::SwitchableComponent>> out(f.childrenEfxSet.begin(),
                                                                                f.childrenEfxSet.end());
                      return out;
                  })
        .Field("isDetachParentObject", &F::isDetachParentObject)
        .Field("m_transform", &F::m_transform)
        .Method("init", &F::init)
        .Method("play", &F::play)
        .Method("playByFn", &F::playByFn)
        .Method("stop", &F::stop)
        .Method("rePlay", &F::rePlay)
        .Method("playEffect", &F::playEffect)
        .Method("resetEffect", &F::resetEffect)
        .Method("Recycle", &F::Recycle)
        .Method("scaleParticlesEffect", &F::scaleParticlesEffect)
        .Method("SetRenderQAfterHovik", &F::SetRenderQAfterHovik)
        .Method("SetSortOrder", &F::SetSortOrder)
        .Method("PlayAnim", [](F& f, engine::Ref<engine::GameObject> obj, const std::string& clip,
                               bool crossFade) { f.PlayAnim(obj.get(), clip, crossFade); })
        .Property("IsPlay", &F::IsPlay)
        .Property("fxTransform", [](F& f) { return engine::Ref<engine::Transform>(f.fxTransform()); })
        .Property(
            "efxOrder", [](F& f) { return f.efxOrder(); },
            [](F& f, std::shared_ptr<EfxOrder> o) { f.SetEfxOrder(std::move(o)); })
        .Property("layer", &F::GetLayer, &F::SetLayer)
        .Property("key", &F::GetKey)
        .Property("Speed", &F::GetSpeed, &F::SetSpeed);
}
