#pragma once
// Restarts the legacy animation of its object (or the first one below it)
// when its timeline starts.

#include "engine/Animation.h"
#include "system/effects/BaseEffect.h"

class Efx_Animation : public BaseEffect {
public:
    engine::Ref<engine::Animation> m_animation;

    void onEffectPlay() override;

    static void DeclareFields(engine::Fields<Efx_Animation>& f);

protected:
    void Start() override;
};
