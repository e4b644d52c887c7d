#pragma once
// One sound object's player: plays its audio source once (the object then
// deactivates) or looping, applies the manager's volume factors each frame
// from the volume the source woke with, and fades out and removes itself in
// the manager's weak mode. Lives under the scene's light from its first frame.

#include "engine/AudioSource.h"
#include "engine/ComponentRegistry.h"
#include "engine/SwitchableComponent.h"

class CSoundPlayer : public engine::SwitchableComponent {
public:
    enum class PlayerMode { ONCE = 0, LOOP = 1 };
    // Names starting with this are background music.
    static constexpr const char* kBgMusicPrefix = "wav_1_";
    // Volume dropped per frame while fading out.
    static constexpr float kWeakStep = 0.03f;

    PlayerMode playerMode = PlayerMode::ONCE;
    engine::Ref<engine::AudioSource> audioSource;
    bool isPlayAwake = false;
    bool m_isPlay = false;
    float m_volume = 1;
    bool m_isBgMusic = false;

    // From the beginning; nothing while sound is off.
    void play();
    void stop();

    static bool IsBgMusicName(const std::string& name);
    static void DeclareFields(engine::Fields<CSoundPlayer>& f);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
};
