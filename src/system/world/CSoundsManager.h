#pragma once
// The sound manager: loads sound assets by name (an object with an audio
// source and a CSoundPlayer), keeps one player per name, remembers the
// current background music ("wav_1_" names), holds the volume factors of
// background music and of every other sound, the sound switch and the weak
// mode (every player fades out and is removed). The toolkit's click sounds
// play through its players too. Sound objects live under the scene's light.

#include <map>
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"
#include "system/world/CSoundPlayer.h"

class CSoundsManager : public engine::SwitchableComponent {
public:
    static engine::Ref<CSoundsManager> g_instance;
    // The directional light, parent of every sound object.
    static engine::Ref<engine::GameObject> mLight;
    // Added to the main camera's object when missing (takes the light first).
    static CSoundsManager* getInstance();

    std::map<std::string, engine::Ref<CSoundPlayer>> m_dicAudio;
    engine::Ref<CSoundPlayer> m_curBGMusic;
    bool soundOff = false;
    bool isWeak = false;
    float bgVolume = 1;
    float normalVolume = 1;

    // By asset name after default substitution; loads the asset when no
    // player has the name yet. None, "" and "nil" do nothing.
    void playSound(const std::optional<std::string>& name);
    void stopSound(const std::optional<std::string>& name);
    // Lasts until the player's next frame applies the volume rule again.
    void setSoundVolume(const std::string& name, float value);
    engine::Ref<CSoundPlayer> getSound(const std::string& name) const;
    // Destroys the player's object and forgets the name.
    void removeSound(const std::string& name);
    // Forgets every name; the objects stay.
    void clear();
    void StopAll();
    void RePlay();
    void SetSoundWeak(bool on);
    // Destroys at once every sound object under the light; names stay.
    void ClearWavGameObject();
    // A copy of the shipped resource "wav/" + name, registered under the name.
    void PlaySoundByResource(const std::string& name);

    // A clip the toolkit's click sound plays: through the player registered
    // under the clip's name, made under the light the first time.
    void PlayClip(const engine::Ref<engine::AudioClip>& clip, float volume);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Register(const std::string& key, const engine::Ref<CSoundPlayer>& player);
    void OnLoaded(const std::string& key, const engine::Ref<engine::Object>& obj);
    void CheckBgMusic(const std::string& key);
};
