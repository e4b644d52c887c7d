#include "system/world/CSoundPlayer.h"

#include "engine/ComponentFields.h"
#include "system/world/CSoundsManager.h"

void CSoundPlayer::DeclareFields(engine::Fields<CSoundPlayer>& f) {
    f.Field("playerMode", &CSoundPlayer::playerMode)
        .Field("audioSource", &CSoundPlayer::audioSource)
        .OwnTree()
        .Field("isPlayAwake", &CSoundPlayer::isPlayAwake);
}

bool CSoundPlayer::IsBgMusicName(const std::string& name) { return name.rfind(kBgMusicPrefix, 0) == 0; }

void CSoundPlayer::Awake() {
    if (!audioSource) audioSource = GetComponent<engine::AudioSource>();
    if (!audioSource) audioSource = GetGameObject()->AddComponent<engine::AudioSource>();
    if (!audioSource) return;
    audioSource->SetLoop(playerMode == PlayerMode::LOOP);
    if (isPlayAwake) audioSource->Play();
    m_volume = audioSource->GetVolume();
}

void CSoundPlayer::Start() {
    engine::GameObject* light = CSoundsManager::mLight.get();
    if (light) GetTransform()->SetParent(light->GetTransform());
}

void CSoundPlayer::play() {
    if (CSoundsManager* m = CSoundsManager::g_instance.get(); m && m->soundOff) return;
    engine::GameObject* go = GetGameObject();
    if (!go || !audioSource) return;
    if (!go->GetActiveSelf()) go->SetActive(true);
    const engine::Ref<engine::AudioClip>& clip = audioSource->GetClip();
    m_isBgMusic = clip && IsBgMusicName(clip->GetName());
    audioSource->Stop();
    audioSource->Play();
    m_isPlay = true;
}

void CSoundPlayer::stop() {
    m_isPlay = false;
    if (audioSource) audioSource->Stop();
}

void CSoundPlayer::Update() {
    if (!audioSource) return;
    if (playerMode == PlayerMode::ONCE && !audioSource->IsPlaying()) {
        m_isPlay = false;
        GetGameObject()->SetActive(false);
    }
    CSoundsManager* m = CSoundsManager::g_instance.get();
    if (m && m->isWeak) {
        // The source keeps its volume in [0, 1], so the fade stops at 0.
        const float v = audioSource->GetVolume();
        if (v > 0)
            audioSource->SetVolume(v - kWeakStep);
        else
            m->removeSound(GetGameObject()->GetName());
        return;
    }
    const float factor = !m ? 1.0f : m_isBgMusic ? m->bgVolume : m->normalVolume;
    audioSource->SetVolume(m_volume * factor);
}
