/*
 * Moves a factor between 0 and 1 frame by frame and hands the shaped result to the subclass
 * through OnUpdate. Update deals with pause, delay, step and wrapping, then calls Sample, which
 * applies the method and the curve. The sign of mAmountPerDelta is the direction: Play and Toggle
 * set it, and ResetToBeginning reads it to choose the starting end. A Once tween disables itself
 * at its end and then reports through the event, the delegates and the receiver's message, in that
 * order.
 */
#include "toolkit/tweens/UITweener.h"

#include <cmath>
#include <cstdio>

#include "engine/ComponentFields.h"
#include "engine/Log.h"
#include "engine/FloatMath.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "toolkit/input/UIEventHost.h"

namespace toolkit {

UITweener* UITweener::current = nullptr;

void UITweener::DeclareFields(engine::Fields<UITweener>& f) {
    // Set on the screen that carries it.
    f.Field("eventReceiver", &UITweener::eventReceiver);
    f.Field("duration", &UITweener::duration)
        .Field("delay", &UITweener::delay)
        .Field("style", &UITweener::style)
        .Field("method", &UITweener::method)
        .Field("ignoreTimeScale", &UITweener::ignoreTimeScale)
        .Field("tweenGroup", &UITweener::tweenGroup)
        .Field("callWhenFinished", &UITweener::callWhenFinished)
        .Field("tweenKey", &UITweener::tweenKey)
        .Field("eventID", &UITweener::eventID)
        .Field("interval", &UITweener::interval);
}

namespace {
float BounceLogic(float v) {
    auto sq = [](float d) { return 7.5625f * d * d; };
    if (v < 0.363636f) return sq(v);
    if (v < 0.727272f) return sq(v - 0.545454f) + 0.75f;
    if (v < 0.909090f) return sq(v - 0.818181f) + 0.9375f;
    return sq(v - 0.9545454f) + 0.984375f;
}
std::string FloatText(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(f));
    return buf;
}
}  // namespace

// Worked out from the present duration, with the sign of the stored step: 0.5 seconds gives 2 per
// second, or -2 in reverse. A duration of 0 or less gives 1000 instead of a division.
float UITweener::amountPerDelta() const {
    const float a = duration > 0 ? 1.0f / duration : 1000.0f;
    return mAmountPerDelta < 0 ? -a : a;
}

// Stores the factor without calling OnUpdate, so the subclass sees it at the next Sample.
void UITweener::SetTweenFactor(float f) { mFactor = engine::FloatMath::Clamp01(f); }

// At 0.5 EaseIn gives about 0.29 and EaseOut about 0.71; BounceIn is BounceOut mirrored in both
// time and value.
float UITweener::Shape(float val) const {
    constexpr float pi = engine::FloatMath::PI;
    switch (method) {
        case Method::Linear:
            return val;
        case Method::EaseIn:
            return 1.0f - std::sin(0.5f * pi * (1.0f - val));
        case Method::EaseOut:
            return std::sin(0.5f * pi * val);
        case Method::EaseInOut:
            return val - std::sin(val * 2 * pi) / (2 * pi);
        case Method::BounceIn:
            return 1.0f - BounceLogic(1.0f - val);
        case Method::BounceOut:
            return BounceLogic(val);
    }
    return val;
}

void UITweener::Sample(float factor, bool isFinished) {
    // Every second cycle end of a looping tween starts a pause.
    if (interval > 0 && style != Style::Once && mFactorCount >= 2 && mFactorCount % 2 == 0) {
        // Loop adds 2 per wrap and PingPong 1 per turn, so a loop pauses after one pass and a
        // ping-pong after going there and back. The present factor is still applied below before
        // Update starts to wait.
        mColdDown = interval;
        mFactorCount = 0;
    }
    const float val = Shape(engine::FloatMath::Clamp01(factor));
    // A curve without keys is skipped, and the method's value goes through unchanged.
    OnUpdate(animationCurve.length() > 0 ? animationCurve.Evaluate(val) : val, isFinished);
}

void UITweener::Update() {
    const float delta = ignoreTimeScale ? engine::Time::GetUnscaledDeltaTime() : engine::Time::GetDeltaTime();
    const double time =
        ignoreTimeScale ? engine::Time::GetRealtimeSinceStartupAsDouble() : engine::Time::GetTimeAsDouble();
    if (interval > 0 && style != Style::Once && mColdDown > 0) {
        mColdDown -= delta;
        return;
    }
    if (!mStarted) {
        mStarted = true;
        // Set on the first update after a reset, so the delay runs from then and not from the call
        // that started the tween.
        mStartTime = time + delay;
        // The frame that starts the tween counts from its start.
        if (delay > 0) return;
    }
    if (time < mStartTime) return;
    // Picks up a duration changed while the tween runs and keeps its direction.
    if (mLastDuration != duration) {
        mLastDuration = duration;
        mAmountPerDelta = std::fabs(duration > 0 ? 1.0f / duration : 1000.0f) * (mAmountPerDelta < 0 ? -1 : 1);
    }
    // A zero duration adds a whole unit, and a Once tween then ends in this same update.
    mFactor += (duration == 0) ? 1.0f : mAmountPerDelta * delta;
    if (style == Style::Loop) {
        if (mFactor > 1) {
            // Keeps the overshoot, so 1.25 goes on from 0.25.
            mFactor -= std::floor(mFactor);
            if (interval > 0) mFactorCount += 2;
        }
    } else if (style == Style::PingPong) {
        if (mFactor > 1) {
            // The overshoot is reflected: 1.25 becomes 0.75 and the direction turns. Below 0 the
            // same happens, with -0.25 becoming 0.25.
            mFactor = 1 - (mFactor - std::floor(mFactor));
            mAmountPerDelta = -mAmountPerDelta;
            if (interval > 0) mFactorCount += 1;
        } else if (mFactor < 0) {
            mFactor = -mFactor;
            mFactor -= std::floor(mFactor);
            mAmountPerDelta = -mAmountPerDelta;
            if (interval > 0) mFactorCount += 1;
        }
    }
    if (style == Style::Once && (duration == 0 || mFactor > 1 || mFactor < 0)) {
        mFactor = engine::FloatMath::Clamp01(mFactor);
        Sample(mFactor, true);
        // Disabled before the callbacks run, so a Play called from one of them leaves the tween
        // enabled.
        SetEnabled(false);
        // While this tween's own callbacks are running, another finish of it is not reported.
        if (current == this) return;
        UITweener* was = current;
        current = this;
        // The scripts hear of the finish before the finished delegates run.
        engine::Ref<UITweener> self(this);
        UIEventHost::Raise(eventID, GetGameObject(), tweenKey);
        // An event handler may have destroyed the tween; the delegates and the message are then
        // skipped, but current is still restored.
        if (IsDestroyed()) {
            current = was;
            return;
        }
        onFinished.Execute();
        if (eventReceiver && !callWhenFinished.empty()) eventReceiver->SendMessage(callWhenFinished);
        current = was;
        return;
    }
    Sample(mFactor, false);
}

// Keeps the factor where it stands, so a tween turned round halfway goes back from there.
void UITweener::Play(bool forward) {
    const float a = std::fabs(amountPerDelta());
    mAmountPerDelta = forward ? a : -a;
    mLastDuration = duration;
    SetEnabled(true);
}

void UITweener::Toggle() {
    // At factor 0 there is nothing to go back over, so the tween goes forward whatever its last
    // direction was.
    if (mFactor > 0)
        mAmountPerDelta = -amountPerDelta();
    else
        mAmountPerDelta = std::fabs(amountPerDelta());
    SetEnabled(true);
}

// Set the direction first, since it decides between 1 and 0. The delay applies again, and clearing
// the count before Sample keeps an old cycle from starting a pause. The enabled state is left
// alone.
void UITweener::ResetToBeginning() {
    mStarted = false;
    mFactor = mAmountPerDelta < 0 ? 1.0f : 0.0f;
    mColdDown = 0;
    mFactorCount = 0;
    Sample(mFactor, false);
}

void UITweener::SetAnimationCurveKeys(std::vector<engine::Keyframe> keys) {
    ClearAnimationCurveKey();
    for (const engine::Keyframe& k : keys) animationCurve.AddKey(k);
}

void UITweener::ClearAnimationCurveKey() {
    // Removing from the back keeps the indices still to be visited valid.
    for (int i = animationCurve.length() - 1; i >= 0; --i) animationCurve.RemoveKey(i);
}

void UITweener::ShowCurveKeyValues() const {
    for (int i = 0; i < animationCurve.length(); ++i) {
        const engine::Keyframe& k = animationCurve.keys()[static_cast<size_t>(i)];
        engine::Log::Info("第" + std::to_string(i) + "个点 time: " + FloatText(k.time) +
                          " value:" + FloatText(k.value) + " inTangent:" + FloatText(k.inTangent) +
                          " outTangent:" + FloatText(k.outTangent));
    }
}

void UITweener::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    const auto& o = static_cast<const UITweener&>(source);
    // The curve is not among the declared fields, so it is copied here.
    animationCurve = o.animationCurve;
}

}  // namespace toolkit
