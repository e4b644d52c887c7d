/*
 * Gathers the particle systems of its tree once, unless the data already lists some, and on each
 * play clears and starts them in turn.
 */
#include "system/effects/Efx_ParticlePlayer.h"

#include "engine/ComponentFields.h"

void Efx_ParticlePlayer::DeclareFields(engine::Fields<Efx_ParticlePlayer>& f) {
    f.Base<BaseEffect>().Field("m_particleArray", &Efx_ParticlePlayer::m_particleArray).OwnTree();
}

void Efx_ParticlePlayer::Start() {
    if (m_particleArray.empty()) onInit();
}

void Efx_ParticlePlayer::onInit() {
    if (engine::GameObject* go = GetGameObject())
        m_particleArray = go->GetComponentsInChildren<engine::ParticleSystem>(true);
}

void Efx_ParticlePlayer::onEffectPlay() {
    for (size_t i = 0; i < m_particleArray.size(); ++i) {
        engine::ParticleSystem* p = m_particleArray[i].get();
        if (!p) continue;
        // Particles left from the previous play are removed first, so that they do not mix with
        // the new ones.
        p->Clear();
        p->Play();
    }
}

void Efx_ParticlePlayer::onDestroy() {
    // Only the references are released; the list keeps its length, and the null check in
    // onEffectPlay skips the emptied entries.
    for (auto& p : m_particleArray) p.reset();
}
