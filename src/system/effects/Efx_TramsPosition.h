#pragma once
// Moves its object from one position to another along a curve; it goes back
// to the start position whenever it is disabled.

#include "engine/AnimationCurve.h"
#include "engine/Vector3.h"
#include "system/effects/BaseEffect.h"

class Efx_TramsPosition : public BaseEffect {
public:
    engine::Vector3 from;
    engine::Vector3 to;
    bool spaceWorld = true;
    engine::AnimationCurve positionCure = engine::AnimationCurve::Linear(0, 0, 1, 1);

    void onEffectPlay() override;
    void onUpdate() override;

    static void DeclareFields(engine::Fields<Efx_TramsPosition>& f);
    void CopyFrom(const engine::Component& source) override;

protected:
    void Start() override;
    void OnEnable() override { play(); }
    void OnDisable() override;

private:
    void Set(engine::Vector3 p);
    float m_factor = 0;
    engine::Vector3 m_current;
};
