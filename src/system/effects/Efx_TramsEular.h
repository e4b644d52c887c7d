#pragma once
// Turns its object from one set of Euler angles to another along a curve.

#include "engine/AnimationCurve.h"
#include "engine/Vector3.h"
#include "system/effects/BaseEffect.h"

class Efx_TramsEular : public BaseEffect {
public:
    engine::Vector3 from;
    engine::Vector3 to;
    bool spaceWorld = true;
    engine::AnimationCurve eularCure = engine::AnimationCurve::Linear(0, 0, 1, 1);

    void onEffectPlay() override;
    void onUpdate() override;

    static void DeclareFields(engine::Fields<Efx_TramsEular>& f);
    void CopyFrom(const engine::Component& source) override;

protected:
    void Start() override;

private:
    void Set(engine::Vector3 e);
    float m_factor = 0;
    engine::Vector3 m_current;
};
