#include "engine/ParticleSystem.h"

#include "engine/ComponentFields.h"

namespace engine {

void ParticleSystem::DeclareFields(Fields<ParticleSystem>& f) {
    f.Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("simulationSpeed", &ParticleSystem::simulationSpeed)
        .Field("scalingMode", &ParticleSystem::scalingMode);
}

void ParticleSystem::Play() {
    m_playing = true;
    ++m_plays;
}

void ParticleSystem::Stop() { m_playing = false; }

void ParticleSystem::Clear() { ++m_clears; }

void ParticleSystem::OnEnable() {
    // Emitters that play on awake start when their object becomes active.
    if (playOnAwake && !m_playing) m_playing = true;
}

void ParticleSystem::CopyFrom(const Component& source) {
    Component::CopyFrom(source);
    // A copy starts unplayed: counts belong to the instance that was told.
    m_playing = false;
    m_plays = 0;
    m_clears = 0;
}

}  // namespace engine
