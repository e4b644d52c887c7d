/*
 * Exposes clip events and clip play states to Lua. Both constructors with arguments build shared
 * objects, matching the shared pointers in which UnitAnimation holds its events. Parameter lists
 * cross the border as script arrays, with a separate flag telling an absent list from an empty
 * one.
 */
#include "script/Class.h"
#include "script/Value.h"
#include "system/world/UnitAnimation.h"

namespace {

// Without the flag the result is a default Value; with it, an empty list still comes back as an
// array.
script::Value ParamsOrNil(const std::vector<std::string>& params, bool has) {
    if (!has) return {};
    script::Value::ArrayT items;
    for (const auto& p : params) items.emplace_back(p);
    return script::Value::Array(std::move(items));
}

}  // namespace

void RegisterCClipEvent(lua_State* L) {
    using E = CClipEvent;
    using S = CClipEvent::ClipSata;
    script::Class<S>(L, "CClipEvent.ClipSata")
        .Constructor<>()
        .Field("uid", &S::uid)
        .Property(
            "ParamSe", [](const S& s) { return ParamsOrNil(s.ParamSe, s.hasParams); },
            [](S& s, script::Value v) {
                // The old entries go first, so assigning anything but an array leaves no
                // parameters and a cleared flag.
                s.ParamSe.clear();
                s.hasParams = v.GetKind() == script::Value::Kind::Array;
                if (s.hasParams) {
                    for (const auto& item : v.AsArray()) s.ParamSe.push_back(item.AsString());
                }
            });
    // m_strParamSet has only a getter here, so scripts cannot assign it; addClipEvent fills it
    // from its text instead.
    script::Class<E>(L, "CClipEvent")
        .Constructor([](std::string name, std::string id, float trigger) {
            return std::make_shared<E>(std::move(name), std::move(id), trigger);
        })
        .Field("m_strName", &E::m_strName)
        .Field("m_strEventID", &E::m_strEventID)
        .Field("m_fRateTrigger", &E::m_fRateTrigger)
        .Property("m_strParamSet", [](const E& e) { return ParamsOrNil(e.m_strParamSet, e.m_hasParamSet); })
        .Field("m_bIsTriggered", &E::m_bIsTriggered)
        .Method("CallEvent", &E::CallEvent)
        .Method("reset", &E::reset);
}

void RegisterUnitAnimation(lua_State* L) {
    using U = UnitAnimation;
    // The crossMode field and the CrossMode property differ: writing the field changes only a
    // string, while the property goes through setCrossMode and changes how the clip starts.
    // Likewise, writing loopTime leaves the passes still left as they are until setLoopTime copies
    // it over. The over flag can only be read, through IsPlaying and IsOver.
    script::Class<U>(L, "UnitAnimation")
        .Constructor([](std::string name, float length, uint32_t uid) {
            return std::make_shared<U>(std::move(name), length, uid);
        })
        .Property("name", &U::getName, &U::setName)
        .Field("CM_DIRECT", &U::CM_DIRECT)
        .Field("CM_CROSSFABE", &U::CM_CROSSFABE)
        .Field("crossMode", &U::crossMode)
        .Field("m_fLength", &U::m_fLength)
        .Field("m_fTimePlay", &U::m_fTimePlay)
        .Field("wrapMode", &U::wrapMode)
        .Field("isCrossMode", &U::isCrossMode)
        .Field("m_FadeFactor", &U::m_FadeFactor)
        .Field("loopTime", &U::loopTime)
        .Field("m_uid", &U::m_uid)
        .Field("m_lstClipEvent", &U::m_lstClipEvent)
        .Field("m_rate", &U::m_rate)
        .Property("animationRatio", &U::animationRatio)
        .Property("IsPlaying", &U::IsPlaying)
        .Property("IsOver", &U::IsOver)
        .Property("CrossMode", &U::getCrossMode, &U::setCrossMode)
        .Method("setClipLength", &U::setClipLength)
        .Method("setLoopTime", &U::setLoopTime)
        .Method("getClipEvent", &U::getClipEvent)
        .Method("addClipEvent",
                [](U& u, const std::string& name, const std::string& id, float trigger, script::Value params) {
                    // A missing argument becomes the empty text, which addClipEvent takes as an
                    // event without parameters.
                    u.addClipEvent(name, id, trigger, params.IsNone() ? std::string() : params.AsString());
                })
        .Method("removeClipEvent", &U::removeClipEvent)
        .Method("ClearClipEvent", &U::ClearClipEvent)
        .Method("clearClipEvent", &U::clearClipEvent)
        .Method("update", &U::update)
        .Method("reset", &U::reset);
}
