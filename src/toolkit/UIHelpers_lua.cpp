// Script exports of the play helpers, the event hooks and the button
// helpers. Callbacks are added with Add* methods (a Lua function each).

#include <stdexcept>
#include <string>

#include "script/Class.h"
#include "toolkit/UIAnimationTrigger.h"
#include "toolkit/UIClickActivate.h"
#include "toolkit/UIClickMessage.h"
#include "toolkit/UIClickSound.h"
#include "toolkit/UIEventHooks.h"
#include "toolkit/UIKeyTrigger.h"
#include "toolkit/UIPressOffset.h"
#include "toolkit/UIPressRotation.h"
#include "toolkit/UIPressScale.h"
#include "toolkit/UITweenTrigger.h"

using namespace toolkit;

// The settings are plain fields, so writing one starts nothing; set them before calling Play. Each
// AddFinished call adds one more handler to onFinished and none can be removed from script, so add
// handlers once and not before every Play.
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

// Follows the same pattern as UITweenTrigger but picks its animation by clipName, and it has no
// tweenGroup, includeChildren or resetIfDisabled. isPlaying has no setter; scripts start playback
// with Play.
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

void RegisterUIEventHooks(lua_State* L) {
    script::Class<UIEventHooks>(L, "UIEventHooks")
        .Base<engine::Behaviour>()
        .Method("Add",
                [](UIEventHooks& h, const std::string& list, std::function<void()> fn) {
                    UIDelegate* d = h.List(list);
                    // A misspelt name is reported at once, since otherwise the handler would be
                    // dropped and simply never run. Asking for a list "foo" that does not exist
                    // gives the text: UIEventHooks: no list named 'foo'.
                    if (!d) throw std::runtime_error("UIEventHooks: no list named '" + list + "'");
                    d->Add(std::move(fn));
                })
        .Method("Clear",
                [](UIEventHooks& h, const std::string& list) {
                    // Unlike Add, an unknown name is ignored here, as there is nothing to clear.
                    // All handlers of the list go, including those added by other scripts.
                    if (UIDelegate* d = h.List(list)) d->Clear();
                })
        .Property("lastDelta", [](const UIEventHooks& h) { return h.lastDelta; })
        .Property("lastObject", [](const UIEventHooks& h) { return h.lastObject; })
        .StaticProperty("current", [] { return engine::Ref<UIEventHooks>(UIEventHooks::current); });
}

// Common base of the three press exports below, so tweenTarget, duration and pose are bound once.
// pose can be read but not set.
void RegisterUIPressMotion(lua_State* L) {
    script::Class<UIPressMotion>(L, "UIPressMotion")
        .Base<engine::Behaviour>()
        .Field("tweenTarget", &UIPressMotion::tweenTarget)
        .Field("duration", &UIPressMotion::duration)
        .Property("pose", &UIPressMotion::pose);
}

// hover and pressed are bound on this type and not on UIPressMotion, so code that works with just
// the base cannot count on them.
void RegisterUIPressScale(lua_State* L) {
    script::Class<UIPressScale>(L, "UIPressScale")
        .Base<UIPressMotion>()
        .Field("hover", &UIPressScale::hover)
        .Field("pressed", &UIPressScale::pressed);
}

// Binds its own hover and pressed, as UIPressScale does; the timing and target come from the base.
void RegisterUIPressOffset(lua_State* L) {
    script::Class<UIPressOffset>(L, "UIPressOffset")
        .Base<UIPressMotion>()
        .Field("hover", &UIPressOffset::hover)
        .Field("pressed", &UIPressOffset::pressed);
}

void RegisterUIPressRotation(lua_State* L) {
    script::Class<UIPressRotation>(L, "UIPressRotation")
        .Base<UIPressMotion>()
        .Field("hover", &UIPressRotation::hover)
        .Field("pressed", &UIPressRotation::pressed);
}

// volume and pitch belong to one component, while soundVolume is a static shared by all of them: a
// script that sets it changes the value for every UIClickSound.
void RegisterUIClickSound(lua_State* L) {
    script::Class<UIClickSound>(L, "UIClickSound")
        .Base<engine::Behaviour>()
        .Field("trigger", &UIClickSound::trigger)
        .Field("volume", &UIClickSound::volume)
        .Field("pitch", &UIClickSound::pitch)
        .StaticProperty(
            "soundVolume", [] { return UIClickSound::soundVolume; }, [](float v) { UIClickSound::soundVolume = v; });
}

// Send is exported so that a script can send the message itself, without waiting for the event
// chosen by trigger.
void RegisterUIClickMessage(lua_State* L) {
    script::Class<UIClickMessage>(L, "UIClickMessage")
        .Base<engine::Behaviour>()
        .Field("target", &UIClickMessage::target)
        .Field("functionName", &UIClickMessage::functionName)
        .Field("trigger", &UIClickMessage::trigger)
        .Field("includeChildren", &UIClickMessage::includeChildren)
        .Method("Send", &UIClickMessage::Send);
}

// Scripts see keyCode as a plain integer, so both accessors cast. The setter does no range check,
// and the number must be a value of engine::KeyCode.
void RegisterUIKeyTrigger(lua_State* L) {
    script::Class<UIKeyTrigger>(L, "UIKeyTrigger")
        .Base<engine::Behaviour>()
        .Property(
            "keyCode", [](const UIKeyTrigger& k) { return static_cast<int>(k.keyCode); },
            [](UIKeyTrigger& k, int code) { k.keyCode = static_cast<engine::KeyCode>(code); })
        .Field("modifier", &UIKeyTrigger::modifier)
        .Field("action", &UIKeyTrigger::action)
        .Property("isPressed", &UIKeyTrigger::isPressed);
}

// The targets list is not exposed as a field; scripts change it through AddTarget and ClearTargets
// only. Adding the same object twice stores it twice.
void RegisterUIClickActivate(lua_State* L) {
    script::Class<UIClickActivate>(L, "UIClickActivate")
        .Base<engine::Behaviour>()
        .Field("state", &UIClickActivate::state)
        .Field("flip", &UIClickActivate::flip)
        .Method("AddTarget",
                [](UIClickActivate& a, engine::Ref<engine::GameObject> go) {
                    // An empty reference is skipped, so this path never puts a null entry in the
                    // list.
                    if (go) a.targets.push_back(std::move(go));
                })
        .Method("ClearTargets", [](UIClickActivate& a) { a.targets.clear(); })
        .Method("Activate", &UIClickActivate::Activate);
}
