/*
 * Gives Lua scripts the tween's settings, playback calls, finish callbacks and curve editing.
 * SetCurve turns a table of key tables into keyframes, and errors in the table are thrown as
 * exceptions. Curves set here are the ones UITweener::Sample evaluates.
 */
#include <stdexcept>

#include "engine/Log.h"
#include "script/Class.h"
#include "toolkit/tweens/UITweener.h"

using namespace toolkit;

namespace {

// {{time, inTangent, outTangent, value}, ...} as the scripts pass curves.
void SetCurve(UITweener& t, script::LuaTable keys) {
    // Clearing comes before the nil check, so nil leaves the curve without keys.
    t.ClearAnimationCurveKey();
    if (keys.IsNil()) return;
    keys.ForEach([&](lua_State* S, int, int value) {
        if (!lua_istable(S, value)) throw std::runtime_error("SetAnimationCurve: each key must be a table");
        // Values left out stay 0.
        float v[4] = {0, 0, 0, 0};
        int i = 0;
        lua_pushnil(S);
        while (lua_next(S, value) != 0) {
            // Entries past the fourth are popped without being checked.
            if (i < 4) {
                if (!lua_isnumber(S, -1)) {
                    // Pops the value and the key, so the stack is balanced before the throw.
                    lua_pop(S, 2);
                    throw std::runtime_error("SetAnimationCurve: key values must be numbers");
                }
                v[i++] = static_cast<float>(lua_tonumber(S, -1));
            }
            // Pops just the value; lua_next needs the key to find the next entry.
            lua_pop(S, 1);
        }
        // The order changes here: {0.5, 1, 2, 0.8} becomes time 0.5, value 0.8, inTangent 1,
        // outTangent 2.
        t.animationCurve.AddKey(engine::Keyframe(v[0], v[3], v[1], v[2]));
    });
}

}  // namespace

// Play without an argument goes forward. EvaluateCurve reads the curve alone, without the easing
// method.
void RegisterUITweener(lua_State* L) {
    script::Class<UITweener>(L, "UITweener")
        .Base<engine::Behaviour>()
        .Field("duration", &UITweener::duration)
        .Field("delay", &UITweener::delay)
        .Field("style", &UITweener::style)
        .Field("method", &UITweener::method)
        .Field("ignoreTimeScale", &UITweener::ignoreTimeScale)
        .Field("tweenGroup", &UITweener::tweenGroup)
        .Field("tweenKey", &UITweener::tweenKey)
        .Field("eventID", &UITweener::eventID)
        .Field("interval", &UITweener::interval)
        .Property("tweenFactor", &UITweener::tweenFactor, &UITweener::SetTweenFactor)
        .Method("PlayForward", &UITweener::PlayForward)
        .Method("PlayReverse", &UITweener::PlayReverse)
        .Method("Play", &UITweener::Play, script::Defaults(true))
        .Method("ResetToBeginning", &UITweener::ResetToBeginning)
        .Method("Toggle", &UITweener::Toggle)
        .Method("SetAnimationCurve", &SetCurve)
        .Method("ClearAnimationCurveKey", &UITweener::ClearAnimationCurveKey)
        .Method("ShowCurveKeyValues", &UITweener::ShowCurveKeyValues)
        .Method("EvaluateCurve", [](const UITweener& t, float x) { return t.animationCurve.Evaluate(x); })
        .Method("AddFinished", [](UITweener& t, std::function<void()> fn) { t.onFinished.Add(std::move(fn)); });
}
