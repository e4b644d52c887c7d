#pragma once
// A sound source. Nothing is heard in this headless engine: the source keeps
// what a mixer would be told (the clip, loop, volume, the plays and stops)
// and counts as playing from Play until its clip's length of unscaled time
// has passed (for ever while looping), so callers can be checked. Volume
// stays in [0, 1]. Disabling the source, or deactivating its object, stops it.

#include <cstdint>

#include "engine/Assets.h"
#include "engine/ComponentRegistry.h"
#include "engine/SwitchableComponent.h"

namespace engine {

class AudioSource : public SwitchableComponent {
public:
    const Ref<AudioClip>& GetClip() const { return m_clip; }
    // A new clip stops the source.
    void SetClip(Ref<AudioClip> clip);
    bool GetLoop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    float GetVolume() const { return m_volume; }
    // Clamped to [0, 1]; a value that is not a number reads as 0.
    void SetVolume(float volume);
    float GetPitch() const { return m_pitch; }
    void SetPitch(float pitch) { m_pitch = pitch; }
    bool GetMute() const { return m_mute; }
    void SetMute(bool mute) { m_mute = mute; }
    // Starts when the source is enabled on an active object.
    bool GetPlayOnAwake() const { return m_playOnAwake; }
    void SetPlayOnAwake(bool on) { m_playOnAwake = on; }

    // From the beginning of the clip; nothing without a clip or while the
    // source is not active and enabled.
    void Play();
    void Stop();
    bool IsPlaying() const;
    // Seconds into the clip (0 while stopped).
    float GetTime() const;

    // What the mixer was told.
    int GetPlayCount() const { return m_playCount; }
    int GetStopCount() const { return m_stopCount; }

    static void DeclareFields(Fields<AudioSource>& f);
    void CopyFrom(const Component& source) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    double Elapsed() const;

    Ref<AudioClip> m_clip;
    bool m_loop = false;
    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    bool m_mute = false;
    bool m_playOnAwake = false;
    bool m_playing = false;
    double m_startedAt = 0;
    int m_playCount = 0;
    int m_stopCount = 0;
};

}  // namespace engine
