#pragma once
// Flips a card between its two faces with a rotation tween on each.

#include "engine/Behaviour.h"
#include "toolkit/tweens/RotationTween.h"

class CTweenFlipCards : public engine::Behaviour {
public:
    engine::Ref<toolkit::RotationTween> mPositiveTween;
    engine::Ref<toolkit::RotationTween> mReverseTween;
    float duration = 1;
    engine::Ref<engine::GameObject> positive;
    engine::Ref<engine::GameObject> reverse;
    engine::Vector3 posEuler{0, 90, 0};

    void OnPlayPositive();
    void OnPlayReverse();

protected:
    void Start() override;
};
