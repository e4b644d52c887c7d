#pragma once
// Base of the tweens: a factor from 0 to 1 over `duration` after `delay`,
// shaped by a method and an animation curve, played once, looping or
// ping-ponging, in scaled or real time. Subclasses apply the factor.
// Loop and ping-pong tweens can pause `interval` seconds between cycles.

#include <string>

#include "engine/AnimationCurve.h"
#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"
#include "toolkit/input/UIDelegate.h"

namespace toolkit {

class UITweener : public engine::SwitchableComponent {
public:
    enum class Method { Linear, EaseIn, EaseOut, EaseInOut, BounceIn, BounceOut };
    enum class Style { Once, Loop, PingPong };

    static UITweener* current;

    Method method = Method::Linear;
    Style style = Style::Once;
    engine::AnimationCurve animationCurve{
        std::vector<engine::Keyframe>{engine::Keyframe(0, 0, 0, 1), engine::Keyframe(1, 1, 1, 0)}};
    bool ignoreTimeScale = true;
    float delay = 0;
    float duration = 1;
    int tweenGroup = 0;
    UIDelegate onFinished;
    engine::Ref<engine::GameObject> eventReceiver;
    std::string callWhenFinished;
    // Script-facing additions: finish event key and id, pause between cycles.
    std::string tweenKey;
    std::string eventID;
    float interval = 0;
    float mColdDown = 0;
    int mFactorCount = 0;

    float tweenFactor() const { return mFactor; }
    void SetTweenFactor(float f);
    float amountPerDelta() const;
    // 1 forward, -1 reverse.
    int direction() const { return mAmountPerDelta < 0 ? -1 : 1; }

    void Play(bool forward = true);
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    void Toggle();
    void ResetToBeginning();
    // Applies a factor now (shaped by the method and curve).
    void Sample(float factor, bool isFinished);
    // The method's shaping of a linear factor.
    float Shape(float factor) const;

    void SetAnimationCurveKeys(std::vector<engine::Keyframe> keys);
    void ClearAnimationCurveKey();
    // One log line per curve key.
    void ShowCurveKeyValues() const;

    static void DeclareFields(engine::Fields<UITweener>& f);
    void CopyFrom(const engine::Component& source) override;

protected:
    void Update() override;
    virtual void OnUpdate(float factor, bool isFinished) = 0;

private:
    bool mStarted = false;
    double mStartTime = 0;
    float mAmountPerDelta = 1000;
    float mFactor = 0;
    float mLastDuration = -1;
};

// Begin<T>(go, duration): the tween of that kind on go (added when missing),
// reset and playing forward.
template <typename T>
engine::Ref<T> BeginTween(engine::GameObject* go, float duration) {
    engine::Ref<T> t = go->GetComponent<T>();
    if (!t) t = go->AddComponent<T>();
    t->duration = duration;
    t->ResetToBeginning();
    t->Play(true);
    return t;
}

}  // namespace toolkit
