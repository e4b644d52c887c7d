// Script exports of motion and events: tweens, sprite animation, the event
// sink.

#include "engine/Log.h"
#include "script/Class.h"
#include "script/LuaRef.h"

#include <stdexcept>
#include "toolkit/UIEventSink.h"
#include "toolkit/UISpriteAnimation.h"
#include "toolkit/UITweens.h"

using namespace toolkit;

namespace {

// {{time, inTangent, outTangent, value}, ...} as the scripts pass curves.
void SetCurve(UITweener& t, script::LuaTable keys) {
    // Clearing comes before the nil test, so nil from a script empties the curve, and a new list
    // replaces the old keys instead of joining them.
    t.ClearAnimationCurveKey();
    if (keys.IsNil()) return;
    keys.ForEach([&](lua_State* S, int, int value) {
        // A bad entry stops the walk. The old keys are gone by then, and the entries before the
        // bad one stay added.
        if (!lua_istable(S, value)) throw std::runtime_error("SetAnimationCurve: each key must be a table");
        // Zeros stand in for missing entries, so {0.5, 0, 0} gives a key at time 0.5 with value 0.
        float v[4] = {0, 0, 0, 0};
        int i = 0;
        // lua_next takes a key off the stack and pushes the next key with its value; nil asks for
        // the first pair.
        lua_pushnil(S);
        while (lua_next(S, value) != 0) {
            // Entries past the fourth are walked and popped but not stored, as they would overrun
            // v.
            if (i < 4) {
                if (!lua_isnumber(S, -1)) {
                    // The key and the value are both still on the stack here, so two slots are
                    // popped before the throw.
                    lua_pop(S, 2);
                    throw std::runtime_error("SetAnimationCurve: key values must be numbers");
                }
                v[i++] = static_cast<float>(lua_tonumber(S, -1));
            }
            // Only the value is popped; lua_next needs the key to find the next pair.
            lua_pop(S, 1);
        }
        // Scripts put the value last while Keyframe takes it second: {0, 1, 2, 5} becomes
        // Keyframe(0, 5, 1, 2).
        t.animationCurve.AddKey(engine::Keyframe(v[0], v[3], v[1], v[2]));
    });
}

}  // namespace

// tweenFactor is written through SetTweenFactor, not straight into a member. Play called without
// an argument gets true and so runs forward. SetAnimationCurve binds the free function above, with
// the tweener as its first parameter. AddFinished appends to onFinished and keeps the callbacks
// already there.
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

// Adds only the end points; timing, playback and curve calls come from the UITweener base.
// worldSpace is not exported here.
void RegisterPositionTween(lua_State* L) {
    script::Class<PositionTween>(L, "PositionTween")
        .Base<UITweener>()
        .Field("from", &PositionTween::from)
        .Field("to", &PositionTween::to);
}
void RegisterScaleTween(lua_State* L) {
    script::Class<ScaleTween>(L, "ScaleTween")
        .Base<UITweener>()
        .Field("from", &ScaleTween::from)
        .Field("to", &ScaleTween::to);
}
void RegisterRotationTween(lua_State* L) {
    script::Class<RotationTween>(L, "RotationTween")
        .Base<UITweener>()
        .Field("from", &RotationTween::from)
        .Field("to", &RotationTween::to);
}
void RegisterAlphaTween(lua_State* L) {
    script::Class<AlphaTween>(L, "AlphaTween")
        .Base<UITweener>()
        .Field("from", &AlphaTween::from)
        .Field("to", &AlphaTween::to);
}
void RegisterColorTween(lua_State* L) {
    script::Class<ColorTween>(L, "ColorTween")
        .Base<UITweener>()
        .Field("from", &ColorTween::from)
        .Field("to", &ColorTween::to);
}
void RegisterWidthTween(lua_State* L) {
    script::Class<WidthTween>(L, "WidthTween")
        .Base<UITweener>()
        .Field("from", &WidthTween::from)
        .Field("to", &WidthTween::to);
}
void RegisterHeightTween(lua_State* L) {
    script::Class<HeightTween>(L, "HeightTween")
        .Base<UITweener>()
        .Field("from", &HeightTween::from)
        .Field("to", &HeightTween::to);
}

// namePrefix and FrameList are written through setters, so the component's own code runs on a
// change. FrameList takes an optional, which lets a script assign nil. The string
// RebulidSpriteListByFrameList is the name scripts call, so its spelling is part of the interface.
void RegisterUISpriteAnimation(lua_State* L) {
    script::Class<UISpriteAnimation>(L, "UISpriteAnimation")
        .Base<engine::Behaviour>()
        .Property(
            "namePrefix", [](const UISpriteAnimation& a) { return a.namePrefix; },
            [](UISpriteAnimation& a, std::string p) { a.SetNamePrefix(std::move(p)); })
        .Property("FrameList", &UISpriteAnimation::frameList,
                  [](UISpriteAnimation& a, std::optional<std::string> l) { a.SetFrameList(l.value_or("")); })
        .Field("framesPerSecond", &UISpriteAnimation::framesPerSecond)
        .Field("loop", &UISpriteAnimation::loop)
        .Property("isPlaying", &UISpriteAnimation::isPlaying)
        .Property("frames", [](const UISpriteAnimation& a) { return a.frames(); })
        .Method("Play", &UISpriteAnimation::Play)
        .Method("Pause", &UISpriteAnimation::Pause)
        .Method("ResetToBeginning", &UISpriteAnimation::ResetToBeginning)
        .Method("RebulidSpriteListByFrameList", &UISpriteAnimation::RebulidSpriteListByFrameList);
}

// Get answers a nil object with an empty reference instead of passing it on. Handlers are
// assigned, so a new one replaces the last, and a script cannot read them back.
void RegisterUIEventSink(lua_State* L) {
    script::Class<UIEventSink>(L, "UIEventSink")
        .Base<engine::Component>()
        .StaticMethod("Get",
                      [](engine::GameObject* go) { return go ? UIEventSink::Get(go) : engine::Ref<UIEventSink>(); })
        .WriteOnlyProperty("onClick",
                           [](UIEventSink& s, std::function<void(engine::GameObject*)> fn) { s.onClick = fn; })
        .WriteOnlyProperty("onPress",
                           [](UIEventSink& s, std::function<void(engine::GameObject*, bool)> fn) { s.onPress = fn; })
        .WriteOnlyProperty("onDrag", [](UIEventSink& s, std::function<void(engine::GameObject*, engine::Vector2)> fn) {
            s.onDrag = fn;
        });
}
