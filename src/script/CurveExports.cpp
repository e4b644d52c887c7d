// The engine's keyed curves as the scripts see them: keys by value, a curve
// built from keys or key by key, evaluated at a time.

#include "engine/AnimationCurve.h"
#include "script/Class.h"

#include <vector>

namespace script {

void RegisterCurves(lua_State* L) {
    using namespace engine;
    Class<Keyframe>(L, "Keyframe")
        .Constructor([](float t, float v, float inT, float outT) { return Keyframe(t, v, inT, outT); },
                     Defaults(0.0f, 0.0f, 0.0f, 0.0f))
        .Field("time", &Keyframe::time)
        .Field("value", &Keyframe::value)
        .Field("inTangent", &Keyframe::inTangent)
        .Field("outTangent", &Keyframe::outTangent);
    Class<AnimationCurve>(L, "AnimationCurve")
        .Constructor<>()
        .Constructor([](std::vector<Keyframe> keys) { return AnimationCurve(std::move(keys)); })
        .Method("AddKey", [](AnimationCurve& c, const Keyframe& k) { return c.AddKey(k); })
        .Method("AddKey", [](AnimationCurve& c, float t, float v) { return c.AddKey(t, v); })
        .Method("Evaluate", &AnimationCurve::Evaluate)
        .Property("length", &AnimationCurve::length)
        .Property(
            "keys", [](const AnimationCurve& c) { return c.keys(); },
            [](AnimationCurve& c, std::vector<Keyframe> keys) { c.SetKeys(std::move(keys)); });
}

}  // namespace script
