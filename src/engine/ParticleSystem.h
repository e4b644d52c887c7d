#pragma once
// A particle emitter without a simulation: it records what it was told
// (plays, clears, stops, speed, scaling mode) so effects can be driven and
// checked headless. Its look comes from the ParticleSystemRenderer beside it.

#include <cstdint>

#include "engine/Component.h"

namespace engine {

template <typename T>
class Fields;

// How the emitter takes the scale of its transforms.
enum class ParticleSystemScalingMode { Hierarchy, Local, Shape };

class ParticleSystem : public Component {
public:
    void Play();
    // Stops emitting; particles alive stay until cleared.
    void Stop();
    // Removes every particle alive.
    void Clear();
    bool IsPlaying() const { return m_playing; }
    int GetPlayCount() const { return m_plays; }
    int GetClearCount() const { return m_clears; }

    // Playback speed of the simulation (1 is normal).
    float GetSimulationSpeed() const { return simulationSpeed; }
    void SetSimulationSpeed(float speed) { simulationSpeed = speed; }
    ParticleSystemScalingMode GetScalingMode() const { return scalingMode; }
    void SetScalingMode(ParticleSystemScalingMode mode) { scalingMode = mode; }

    bool playOnAwake = true;
    float simulationSpeed = 1;
    ParticleSystemScalingMode scalingMode = ParticleSystemScalingMode::Local;

    static void DeclareFields(Fields<ParticleSystem>& f);
    void CopyFrom(const Component& source) override;

private:
    void OnEnable() override;

    bool m_playing = false;
    int m_plays = 0;
    int m_clears = 0;
};

}  // namespace engine
