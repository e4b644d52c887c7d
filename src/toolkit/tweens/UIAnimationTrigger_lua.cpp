/*
 * Lets Lua configure an animation trigger, start it and learn when it finishes. AddFinished adds a
 * callback to onFinished, and `current` names the trigger whose callbacks are running, so it is
 * meant to be read inside one. Play returns false when nothing could be started.
 */
#include <stdexcept>
#include <string>

#include "script/Class.h"
#include "toolkit/tweens/UIAnimationTrigger.h"

using namespace toolkit;

void RegisterUIAnimationTrigger(lua_State* L) {
    script::Class<UIAnimationTrigger>(L, "UIAnimationTrigger")
        .Base<engine::Behaviour>()
        .Field("clipName", &UIAnimationTrigger::clipName)
        .Field("trigger", &UIAnimationTrigger::trigger)
        .Field("playDirection", &UIAnimationTrigger::playDirection)
        .Field("resetOnPlay", &UIAnimationTrigger::resetOnPlay)
        .Field("ifDisabledOnPlay", &UIAnimationTrigger::ifDisabledOnPlay)
        .Field("disableWhenFinished", &UIAnimationTrigger::disableWhenFinished)
        .Property("isPlaying", &UIAnimationTrigger::isPlaying)
        .Method("Play", &UIAnimationTrigger::Play)
        .Method("AddFinished", [](UIAnimationTrigger& a, std::function<void()> fn) { a.onFinished.Add(std::move(fn)); })
        .StaticProperty("current", [] { return engine::Ref<UIAnimationTrigger>(UIAnimationTrigger::current); });
}
