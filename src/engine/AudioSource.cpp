/*
 * Tracks whether a sound would be playing, purely from a start time and a flag: Play stores the
 * current unscaled time, and the queries compare the time passed since then with the clip's
 * length. Nothing clears the flag when a clip runs out, so IsPlaying has to be asked rather than
 * m_playing read. Enabling and disabling the source lead into Play and Stop, while clip and volume
 * values loaded through DeclareFields pass through their setters.
 */
#include "engine/AudioSource.h"

#include <cmath>

#include "engine/ComponentFields.h"
#include "engine/Resources.h"
#include "engine/Time.h"

namespace engine {

void AudioSource::DeclareFields(Fields<AudioSource>& f) {
    // A clip is a bundle's object ({"ref": id}) or a shipped resource named
    // by its path ("wav/ui_click"); CopyFrom copies it.
    f.Custom("clip",
             [](AudioSource& s, const nlohmann::json& v) {
                 if (v.is_null()) {
                     s.SetClip(nullptr);
                     return true;
                 }
                 if (v.is_string()) {
                     Ref<AudioClip> clip = Resources::LoadAudioClip(v.get<std::string>());
                     if (!clip) return false;
                     s.SetClip(std::move(clip));
                     return true;
                 }
                 Ref<AudioClip> clip;
                 if (!BundleRefs::Read(v, clip)) return false;
                 s.SetClip(std::move(clip));
                 return true;
             })
        .Field("loop", &AudioSource::m_loop)
        .Field("volume", &AudioSource::m_volume, &AudioSource::SetVolume)
        .Range(0, 1)
        .Field("pitch", &AudioSource::m_pitch)
        .Field("mute", &AudioSource::m_mute)
        .Field("playOnAwake", &AudioSource::m_playOnAwake);
}

void AudioSource::CopyFrom(const Component& source) {
    SwitchableComponent::CopyFrom(source);
    m_clip = static_cast<const AudioSource&>(source).m_clip;
}

void AudioSource::SetClip(Ref<AudioClip> clip) {
    // Setting the clip it already has lets the sound run on. The comparison must come before the
    // move, which replaces m_clip.
    if (clip.get() != m_clip.get()) m_playing = false;
    m_clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    m_volume = std::isnan(volume) ? 0.0f : std::fmin(1.0f, std::fmax(0.0f, volume));
}

void AudioSource::Play() {
    if (!m_clip || !IsActiveAndEnabled()) return;
    m_playing = true;
    m_startedAt = Time::GetUnscaledTimeAsDouble();
    ++m_playCount;
}

void AudioSource::Stop() {
    // A one-shot that ran out by itself still has the flag set, so stopping it then counts too.
    if (m_playing) ++m_stopCount;
    m_playing = false;
}

double AudioSource::Elapsed() const { return Time::GetUnscaledTimeAsDouble() - m_startedAt; }

bool AudioSource::IsPlaying() const {
    if (!m_playing || !m_clip) return false;
    return m_loop || Elapsed() < double(m_clip->GetLength());
}

float AudioSource::GetTime() const {
    if (!IsPlaying()) return 0.0f;
    const double length = m_clip->GetLength();
    const double t = Elapsed();
    // 2.5 seconds into a looping clip of 1 second reads 0.5; a length of 0 skips fmod, which would
    // give NaN.
    return float(m_loop && length > 0 ? std::fmod(t, length) : t);
}

void AudioSource::OnEnable() {
    if (m_playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
