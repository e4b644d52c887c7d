/*
 * Starts a clip when a message or a toggle change matches the trigger, then watches it until it
 * reaches the end it plays towards. Messages arrive through ReceiveMessage and toggle changes
 * through the listener added in Start; both lead to Play. Play sets the clip's time and signed
 * speed, and Update uses the remembered direction to detect the finish, hide the target and run
 * onFinished.
 */
#include "toolkit/tweens/UIAnimationTrigger.h"

#include <cmath>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/JsonFields.h"
#include "toolkit/UIObjectPath.h"
#include "toolkit/widgets/UIToggle.h"

namespace toolkit {

void UIAnimationTrigger::DeclareFields(engine::Fields<UIAnimationTrigger>& f) {
    f.Field("target", &UIAnimationTrigger::targetPath)
        .Field("clipName", &UIAnimationTrigger::clipName)
        .Field("trigger", &UIAnimationTrigger::trigger)
        .Custom("playDirection",
                [](UIAnimationTrigger& t, const nlohmann::json& v) {
                    int i = 0;
                    // A number outside -1..1 is refused and leaves the direction as it was.
                    return engine::JsonFields::ReadInt(v, i) && PlayDirectionFrom(i, t.playDirection);
                })
        .Field("resetOnPlay", &UIAnimationTrigger::resetOnPlay)
        .Field("ifDisabledOnPlay", &UIAnimationTrigger::ifDisabledOnPlay)
        .Field("disableWhenFinished", &UIAnimationTrigger::disableWhenFinished);
}

UIAnimationTrigger* UIAnimationTrigger::current = nullptr;

engine::Animation* UIAnimationTrigger::animation() {
    if (!target && !targetPath.empty())
        if (engine::GameObject* go = FindByPath(GetGameObject(), targetPath))
            target = go->GetComponent<engine::Animation>();
    if (target) return target.get();
    // A path that finds nothing gives null rather than this object's own animation; the lookup is
    // tried again on the next call.
    return targetPath.empty() ? GetComponent<engine::Animation>().get() : nullptr;
}

bool UIAnimationTrigger::Play(bool forward) {
    engine::Animation* anim = animation();
    if (!anim || clipName.empty()) return false;
    engine::GameObject* go = anim->GetGameObject();
    if (!go->IsActiveInHierarchy()) {
        if (ifDisabledOnPlay != WhenInactive::EnableThenPlay) return false;
        go->SetActive(true);
        // Still inactive when a parent is off.
        if (!go->IsActiveInHierarchy()) return false;
    }
    const std::shared_ptr<engine::AnimationState> state = anim->GetState(clipName);
    if (!state) return false;
    int dir;
    // Toggle ignores `forward` and turns the last play round; the first one, from 0, goes forward.
    if (playDirection == PlayDirection::Toggle)
        dir = mDirection > 0 ? -1 : 1;
    else
        dir = PlaysForward(playDirection, forward) ? 1 : -1;
    // Read before Play, so resuming does not depend on what Play does to the time.
    const float was = state->time;
    anim->Play(clipName);  // this clip alone
    if (resetOnPlay)
        state->time = dir > 0 ? 0 : state->length;
    else
        state->time = std::fmin(std::fmax(was, 0.0f), state->length);
    // Keeps the clip's pace and replaces only the sign: speed 2 in reverse becomes -2. Zero
    // becomes 1, or the clip would never reach an end.
    const float speed = std::fabs(state->speed);
    state->speed = (speed > 0 ? speed : 1.0f) * static_cast<float>(dir);
    mDirection = dir;
    mPlaying = true;
    return true;
}

void UIAnimationTrigger::Update() {
    if (!mPlaying) return;
    engine::Animation* anim = animation();
    const std::shared_ptr<engine::AnimationState> state = anim ? anim->GetState(clipName) : nullptr;
    if (!state || !state->enabled) {
        // Stopped or replaced by something else: no finish to report.
        mPlaying = false;
        return;
    }
    const bool done = mDirection > 0 ? state->time >= state->length : state->time <= 0;
    if (!done) return;
    // Pins the clip to its exact end, as a frame step may overshoot it.
    state->time = mDirection > 0 ? state->length : 0;
    state->enabled = false;
    // Cleared before onFinished, so a callback may call Play again without its new play being
    // cancelled.
    mPlaying = false;
    if (DisablesAfter(disableWhenFinished, mDirection > 0)) anim->GetGameObject()->SetActive(false);
    // Saved and put back so that a finish raised inside another's callback leaves `current` right
    // for the outer one.
    UIAnimationTrigger* was = current;
    current = this;
    onFinished.Execute();
    current = was;
}

bool UIAnimationTrigger::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (!IsActiveAndEnabled()) return false;
    const TriggerMatch m = MatchMessage(trigger, name, arg);
    if (!m.fires) return false;
    Play(m.forward);
    return true;
}

void UIAnimationTrigger::Start() {
    // Other triggers come through ReceiveMessage; mListening keeps the listener from being added
    // twice.
    if (!IsToggleTrigger(trigger) || mListening) return;
    engine::Ref<UIToggle> toggle = GetComponent<UIToggle>();
    if (!toggle) return;
    mListening = true;
    engine::Ref<UIAnimationTrigger> self(this);
    toggle->onChange.Add([self] {
        if (self->IsDestroyed() || !self->IsActiveAndEnabled() || !UIToggle::current) return;
        const TriggerMatch m = MatchToggle(self->trigger, UIToggle::current->value());
        if (m.fires) self->Play(m.forward);
    });
}

void UIAnimationTrigger::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    const auto& o = static_cast<const UIAnimationTrigger&>(source);
    // Copied by hand: target is not a declared field, and playDirection has a custom reader.
    target = o.target, playDirection = o.playDirection;
}

}  // namespace toolkit
