#pragma once
// Scales its object from one local scale to another along a curve.

#include "engine/AnimationCurve.h"
#include "engine/Vector3.h"
#include "system/effects/BaseEffect.h"

class Efx_TramsScale : public BaseEffect {
public:
    engine::Vector3 from;
    engine::Vector3 to;
    engine::AnimationCurve scaleCure = engine::AnimationCurve::Linear(0, 0, 1, 1);

    void onEffectPlay() override;
    void onUpdate() override;

    static void DeclareFields(engine::Fields<Efx_TramsScale>& f);
    void CopyFrom(const engine::Component& source) override;

protected:
    void Start() override;

private:
    float m_factor = 0;
    engine::Vector3 m_current;
};
