/*
 * Registers CFollowBlood and its nested record types with Lua, one function per type. A script
 * sets the template, container, curves and pauses, then fills an AddParam for each text and passes
 * it to Add. It may also build Curve, CurveEnd and Pause records and write the lists itself.
 */
#include <optional>

#include "engine/SwitchableComponent.h"
#include "script/Class.h"
#include "system/effects/CFollowBlood.h"

void RegisterCFollowBlood(lua_State* L) {
    using F = CFollowBlood;
    using C = engine::AnimationCurve;
    // The shown, waiting and idle lists are not bound, so scripts never hold an Entry pointer;
    // they end texts through ClearList.
    script::Class<F>(L, "CFollowBlood")
        .Base<engine::SwitchableComponent>()
        .Method("LoadFont", &F::LoadFont)
        .Method("InitCurve",
                [](F& f, const C& offsetSelf, const C& offsetOther, const C& alphaSelf, const C& alphaOther,
                   const C& scaleSelf, const C& scaleOther, const C& offsetSp, const C& alphaSp, const C& scaleSp) {
                    // The curves arrive by const reference and are copied into the by-value
                    // parameters, leaving the script's own objects untouched. All nine share one
                    // type, so a swapped pair would compile without complaint; keep the order of
                    // the declaration.
                    f.InitCurve(offsetSelf, offsetOther, alphaSelf, alphaOther, scaleSelf, scaleOther, offsetSp,
                                alphaSp, scaleSp);
                })
        .Method("InitPause", &F::InitPause)
        .Method("Add", &F::Add)
        .Method("ClearList", &F::ClearList)
        .Field("gameCamera", &F::gameCamera)
        .Field("uiCamera", &F::uiCamera)
        .Field("mFollowClone", &F::mFollowClone)
        .Field("followContainer", &F::followContainer)
        .Field("maxCount", &F::maxCount)
        .Field("curveOffsetList", &F::curveOffsetList)
        .Field("curveAlphaList", &F::curveAlphaList)
        .Field("curveScaleList", &F::curveScaleList)
        .Field("curveOffsetEndList", &F::curveOffsetEndList)
        .Field("curveAlphaEndList", &F::curveAlphaEndList)
        .Field("curveScaleEndList", &F::curveScaleEndList)
        .Field("pauseList", &F::pauseList)
        .Field("panelDepth", &F::panelDepth);
}

void RegisterCFollowBlood_AddParam(lua_State* L) {
    using P = CFollowBlood::AddParam;
    // A new record starts with zero numbers and empty strings, which makes it category 0 unless
    // the script sets isSelf.
    script::Class<P>(L, "CFollowBlood.AddParam")
        .Constructor<>()
        .Field("uid", &P::uid)
        .Field("isSelf", &P::isSelf)
        .Field("type", &P::type)
        .Field("offsetXmin", &P::offsetXmin)
        .Field("offsetXmax", &P::offsetXmax)
        .Field("offsetYmin", &P::offsetYmin)
        .Field("offsetYmax", &P::offsetYmax)
        .Field("startOffset", &P::startOffset)
        .Field("startTransform", &P::startTransform)
        .Field("fontName", &P::fontName)
        .Field("fontSize", &P::fontSize)
        .Field("text", &P::text)
        .Field("delay", &P::delay)
        .Field("depth", &P::depth)
        .Field("panelDepth", &P::panelDepth);
}

void RegisterCFollowBlood_Curve(lua_State* L) {
    using K = CFollowBlood::Curve;
    // Since reading ac yields a copy, changing that copy has no effect until it is assigned back.
    script::Class<K>(L, "CFollowBlood.Curve")
        .Constructor<>()
        .Field("name", &K::name)
        // A copy either way: texts on screen keep the curve they started with.
        .Property(
            "ac", [](const K& k) { return k.ac ? std::optional<engine::AnimationCurve>(*k.ac) : std::nullopt; },
            [](K& k, const engine::AnimationCurve& c) { k.ac = std::make_shared<const engine::AnimationCurve>(c); });
}

void RegisterCFollowBlood_CurveEnd(lua_State* L) {
    using E = CFollowBlood::CurveEnd;
    // Assigning a curve's ac does not update its end time; only InitCurve derives it. A script
    // that replaces a curve must write the matching end as well.
    script::Class<E>(L, "CFollowBlood.CurveEnd").Constructor<>().Field("end", &E::end);
}

void RegisterCFollowBlood_Pause(lua_State* L) {
    using P = CFollowBlood::Pause;
    // Update picks the record by its position in pauseList, not by its name.
    script::Class<P>(L, "CFollowBlood.Pause").Constructor<>().Field("name", &P::name).Field("times", &P::times);
}
