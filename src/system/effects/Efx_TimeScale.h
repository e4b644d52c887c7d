#pragma once
// Drives the engine's global time scale by a curve over its duration. Its
// own timeline runs on unscaled time, so a curve that reaches 0 cannot stop
// the clock that would end it; when it ends, stops or is disabled, the scale
// it found at its start comes back.

#include "engine/AnimationCurve.h"
#include "system/effects/BaseEffect.h"

class Efx_TimeScale : public BaseEffect {
public:
    engine::AnimationCurve scaleCure = engine::AnimationCurve::Constant(0, 1, 1);

    void stop() override { Restore(); }
    void onEffectPlay() override;
    void onEffectEnd() override { Restore(); }
    void onUpdate() override;

    static void DeclareFields(engine::Fields<Efx_TimeScale>& f);
    void CopyFrom(const engine::Component& source) override;

protected:
    void OnDisable() override { Restore(); }
    float FrameDelta() const override;

private:
    void Restore();
    float m_savedScale = 1;
    bool m_driving = false;
};
