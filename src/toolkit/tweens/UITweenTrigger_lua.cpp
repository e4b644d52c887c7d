/*
 * Registers the tween trigger for Lua, with its settings as plain fields next to Play, AddFinished
 * and the static current. In scripts tweenTarget is the object itself, while DeclareFields uses
 * the same name for a path.
 */
#include <stdexcept>
#include <string>

#include "script/Class.h"
#include "toolkit/tweens/UITweenTrigger.h"

using namespace toolkit;

// AddFinished appends a script function to onFinished; current is null unless a trigger's finish
// callbacks are running.
void RegisterUITweenTrigger(lua_State* L) {
    script::Class<UITweenTrigger>(L, "UITweenTrigger")
        .Base<engine::Behaviour>()
        .Field("tweenTarget", &UITweenTrigger::tweenTarget)
        .Field("tweenGroup", &UITweenTrigger::tweenGroup)
        .Field("trigger", &UITweenTrigger::trigger)
        .Field("playDirection", &UITweenTrigger::playDirection)
        .Field("resetOnPlay", &UITweenTrigger::resetOnPlay)
        .Field("resetIfDisabled", &UITweenTrigger::resetIfDisabled)
        .Field("includeChildren", &UITweenTrigger::includeChildren)
        .Field("ifDisabledOnPlay", &UITweenTrigger::ifDisabledOnPlay)
        .Field("disableWhenFinished", &UITweenTrigger::disableWhenFinished)
        .Method("Play", &UITweenTrigger::Play)
        .Method("AddFinished", [](UITweenTrigger& t, std::function<void()> fn) { t.onFinished.Add(std::move(fn)); })
        .StaticProperty("current", [] { return engine::Ref<UITweenTrigger>(UITweenTrigger::current); });
}
