/*
 * Turns messages and toggle changes into plays of a target's tweens. ReceiveMessage and the
 * listener added by Start match what happened against the trigger setting and call Play, which
 * finds the target, starts the tweens of the chosen group and counts them in mRunning. Their ends
 * come back to TweenFinished, and the last one hides the target if asked and then runs onFinished.
 * mPlay numbers the plays, so an end that belongs to an earlier play is ignored.
 */
#include "toolkit/tweens/UITweenTrigger.h"

#include "engine/ComponentFields.h"
#include "engine/JsonFields.h"
#include "toolkit/UIObjectPath.h"
#include "toolkit/tweens/UITweener.h"
#include "toolkit/widgets/UIToggle.h"

namespace toolkit {

void UITweenTrigger::DeclareFields(engine::Fields<UITweenTrigger>& f) {
    f.Field("tweenTarget", &UITweenTrigger::tweenTargetPath)
        .Field("tweenGroup", &UITweenTrigger::tweenGroup)
        .Field("trigger", &UITweenTrigger::trigger)
        .Custom("playDirection",
                [](UITweenTrigger& t, const nlohmann::json& v) {
                    // When ReadInt fails, && stops before PlayDirectionFrom, so the initial 0 is
                    // not taken for a direction.
                    int i = 0;
                    return engine::JsonFields::ReadInt(v, i) && PlayDirectionFrom(i, t.playDirection);
                })
        .Field("resetOnPlay", &UITweenTrigger::resetOnPlay)
        .Field("resetIfDisabled", &UITweenTrigger::resetIfDisabled)
        .Field("includeChildren", &UITweenTrigger::includeChildren)
        .Field("ifDisabledOnPlay", &UITweenTrigger::ifDisabledOnPlay)
        .Field("disableWhenFinished", &UITweenTrigger::disableWhenFinished);
}

UITweenTrigger* UITweenTrigger::current = nullptr;

engine::Ref<engine::GameObject> UITweenTrigger::Target() {
    if (!tweenTarget && !tweenTargetPath.empty())
        tweenTarget = engine::Ref<engine::GameObject>(FindByPath(GetGameObject(), tweenTargetPath));
    if (tweenTarget) return tweenTarget;
    // A path that finds nothing gives null rather than this object, and the lookup is tried again
    // on the next call.
    return tweenTargetPath.empty() ? engine::Ref<engine::GameObject>(GetGameObject()) : nullptr;
}

bool UITweenTrigger::Play(bool forward) {
    engine::Ref<engine::GameObject> target = Target();
    if (!target) return false;
    if (!target->IsActiveInHierarchy()) {
        if (ifDisabledOnPlay != WhenInactive::EnableThenPlay) return false;
        target->SetActive(true);
        if (!target->IsActiveInHierarchy()) return false;  // a parent is off
    }
    std::vector<engine::Ref<UITweener>> tweens =
        includeChildren ? target->GetComponentsInChildren<UITweener>(true) : target->GetComponents<UITweener>();
    // A new play replaces the one under way: its tweens' ends no longer count.
    const int play = ++mPlay;
    mRunning = 0;
    const bool fwd = PlaysForward(playDirection, forward);
    engine::Ref<UITweenTrigger> self(this);
    for (const engine::Ref<UITweener>& tw : tweens) {
        if (!tw || tw->tweenGroup != tweenGroup) continue;
        // Read before Toggle or Play, since both enable the tween and it would then look as if it
        // had been running.
        const bool wasRunning = tw->GetEnabled();
        if (playDirection == PlayDirection::Toggle)
            tw->Toggle();
        else
            tw->Play(fwd);
        // The reset must follow Play: it picks the starting end from the direction just set, so a
        // reversed tween starts at 1 and runs down to 0.
        if (resetOnPlay || (resetIfDisabled && !wasRunning)) tw->ResetToBeginning();
        ++mRunning;
        UITweener* raw = tw.get();
        tw->onFinished.Add([self, play, raw] { self->TweenFinished(play, raw); }, true);
    }
    return mRunning > 0;
}

void UITweenTrigger::TweenFinished(int play, UITweener* tween) {
    if (IsDestroyed() || play != mPlay || mRunning <= 0) return;
    // With three tweens the count goes 2, 1, 0, and just the third end passes this line.
    if (--mRunning > 0) return;
    // The tween that ends last decides the direction, which matters when toggled tweens ran
    // different ways.
    const bool forward = tween->direction() > 0;
    engine::Ref<engine::GameObject> target = Target();
    if (target && DisablesAfter(disableWhenFinished, forward)) target->SetActive(false);
    // The target is already hidden when the callbacks run. The previous value is put back
    // afterwards, so a finish nested in another trigger's callbacks leaves that trigger current.
    UITweenTrigger* was = current;
    current = this;
    onFinished.Execute();
    current = was;
}

bool UITweenTrigger::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (!IsActiveAndEnabled()) return false;
    const TriggerMatch m = MatchMessage(trigger, name, arg);
    if (!m.fires) return false;
    // A matching message counts as handled even when Play found nothing to play.
    Play(m.forward);
    return true;
}

void UITweenTrigger::Start() {
    Target();
    // mListening keeps a second listener from being added to the same toggle.
    if (!IsToggleTrigger(trigger) || mListening) return;
    engine::Ref<UIToggle> toggle = GetComponent<UIToggle>();
    if (!toggle) return;
    mListening = true;
    engine::Ref<UITweenTrigger> self(this);
    toggle->onChange.Add([self] {
        // Checked at the time of the change, because the trigger may have been destroyed or
        // disabled since it began listening.
        if (self->IsDestroyed() || !self->IsActiveAndEnabled() || !UIToggle::current) return;
        const TriggerMatch m = MatchToggle(self->trigger, UIToggle::current->value());
        if (m.fires) self->Play(m.forward);
    });
}

void UITweenTrigger::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    const auto& o = static_cast<const UITweenTrigger&>(source);
    // Copied by hand: DeclareFields lists the path rather than the resolved target, and
    // playDirection just through a custom reader.
    tweenTarget = o.tweenTarget, playDirection = o.playDirection;
}

void UITweenTrigger::RemapReferences(const engine::ReferenceMap& map) { map.Remap(tweenTarget); }

}  // namespace toolkit
