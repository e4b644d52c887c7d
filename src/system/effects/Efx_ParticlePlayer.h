#pragma once
// Clears and replays every particle system of its tree when its timeline starts.

#include <vector>

#include "engine/ParticleSystem.h"
#include "system/effects/BaseEffect.h"

class Efx_ParticlePlayer : public BaseEffect {
public:
    std::vector<engine::Ref<engine::ParticleSystem>> m_particleArray;

    void onEffectPlay() override;
    void onDestroy() override;
    void onInit() override;

    static void DeclareFields(engine::Fields<Efx_ParticlePlayer>& f);

protected:
    void Start() override;
};
