/*
 * Makes the animator component and the forced cross-fade callable from scripts, filling in
 * trailing arguments that a script leaves out.
 */
#include "system/core/util/UtilAnimator_lua.h"

#include "script/Class.h"
#include "system/core/util/UtilAnimator.h"

// The animator component is registered here: no other export offers it
// (the engine list comes first).
void RegisterUtilAnimator(lua_State* L) {
    using engine::Animator;
    const auto noTime = Animator::kNoTime;
    // The lambdas pick the overloads that take a state name; Play also has a form that takes a
    // hash.
    script::Class<Animator>(L, "Animator")
        .Base<engine::SwitchableComponent>()
        .Method(
            "Play", [](Animator& a, std::string_view name, int layer, float t) { a.Play(name, layer, t); },
            script::Defaults(-1, noTime))
        .Method(
            "CrossFade",
            [](Animator& a, std::string_view name, float d, int layer, float t) { a.CrossFade(name, d, layer, t); },
            script::Defaults(-1, noTime))
        .Method("IsInTransition", &Animator::IsInTransition);
    // An omitted layer is 0 here, but -1 for Play and CrossFade above.
    script::Class<UtilAnimator>(L, "UtilAnimator")
        .StaticMethod("ForceCrossFade", &UtilAnimator::ForceCrossFade,
                      script::Defaults(int32_t{0}, engine::Animator::kNoTime));
}
