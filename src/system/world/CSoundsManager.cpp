#include "system/world/CSoundsManager.h"

#include <exception>

#include "engine/Resources.h"
#include "system/assets/CDefaultAssetManager.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/log/DB.h"
#include "system/core/scene/ManagerHost.h"
#include "toolkit/input/UIClickSound.h"

engine::Ref<CSoundsManager> CSoundsManager::g_instance;
engine::Ref<engine::GameObject> CSoundsManager::mLight;

namespace {

const char* const kLoadError = "CSoundsManager.lAsynCallBack Error : ";

bool IsNoName(const std::optional<std::string>& name) { return !name || name->empty() || *name == "nil"; }

}  // namespace

CSoundsManager* CSoundsManager::getInstance() {
    if (g_instance && g_instance->GetGameObject()) return g_instance.get();
    if (CCamera* holder = CCamera::getInstance()) mLight = holder->mLight;
    return ManagerOnMainCamera(g_instance);
}

void CSoundsManager::Awake() {
    if (!g_instance) g_instance = engine::Ref<CSoundsManager>(this);
    toolkit::UIClickSound::SetPlayer([](const toolkit::UIClickSound::Played& p) {
        if (g_instance) g_instance->PlayClip(p.clip, p.volume);
    });
}

void CSoundsManager::OnDestroy() {
    // Without a manager the toolkit keeps its clicks itself again; a later
    // manager installs the player when it wakes.
    if (!g_instance || g_instance.get() == this) toolkit::UIClickSound::SetPlayer(nullptr);
}

void CSoundsManager::Register(const std::string& key, const engine::Ref<CSoundPlayer>& player) {
    m_dicAudio[key] = player;
}

void CSoundsManager::CheckBgMusic(const std::string& key) {
    if (!CSoundPlayer::IsBgMusicName(key)) return;
    auto it = m_dicAudio.find(key);
    m_curBGMusic = it == m_dicAudio.end() ? nullptr : it->second;
}

void CSoundsManager::playSound(const std::optional<std::string>& name) {
    if (IsNoName(name)) return;
    const std::string key = CDefaultAssetManager::getInstance()->CheckAsset(*name);
    if (auto it = m_dicAudio.find(key); it != m_dicAudio.end()) {
        if (it->second) it->second->play();
        CheckBgMusic(key);
        return;
    }
    engine::Ref<CSoundsManager> self(this);
    CLoaderManager::GetInstance()->LoadAsyn(
        key,
        [self](const std::string& k, engine::Ref<engine::Object> obj, const script::Value&) {
            if (self) self->OnLoaded(k, obj);
        },
        true, false, script::Value(), true);
}

void CSoundsManager::OnLoaded(const std::string& key, const engine::Ref<engine::Object>& obj) {
    try {
        if (!obj) {
            DB::LogError(std::string(kLoadError) + "obj is null");
            return;
        }
        // Two quick requests for the same new sound leave one player.
        if (m_dicAudio.count(key)) removeSound(key);
        engine::Ref<engine::GameObject> go = obj.As<engine::GameObject>();
        if (!go) {
            DB::LogError(std::string(kLoadError) + "obj is not GameObject");
            return;
        }
        engine::Ref<CSoundPlayer> player = go->GetComponent<CSoundPlayer>();
        if (!player) return;
        Register(key, player);
        player->play();
        CheckBgMusic(key);
    } catch (const std::exception& e) {
        DB::LogError(std::string(kLoadError) + e.what());
    }
}

void CSoundsManager::stopSound(const std::optional<std::string>& name) {
    if (IsNoName(name)) return;
    auto it = m_dicAudio.find(*name);
    if (it != m_dicAudio.end() && it->second) it->second->stop();
}

void CSoundsManager::setSoundVolume(const std::string& name, float value) {
    auto it = m_dicAudio.find(name);
    if (it != m_dicAudio.end() && it->second && it->second->audioSource) it->second->audioSource->SetVolume(value);
}

engine::Ref<CSoundPlayer> CSoundsManager::getSound(const std::string& name) const {
    auto it = m_dicAudio.find(name);
    return it == m_dicAudio.end() ? nullptr : it->second;
}

void CSoundsManager::removeSound(const std::string& name) {
    auto it = m_dicAudio.find(name);
    if (it == m_dicAudio.end()) return;
    if (it->second && it->second->GetGameObject()) engine::GameObject::Destroy(it->second->GetGameObject());
    m_dicAudio.erase(it);
}

void CSoundsManager::clear() { m_dicAudio.clear(); }

void CSoundsManager::StopAll() {
    for (auto& [name, player] : m_dicAudio) {
        if (player) player->stop();
    }
}

void CSoundsManager::RePlay() {
    if (m_curBGMusic) m_curBGMusic->play();
}

void CSoundsManager::SetSoundWeak(bool on) {
    if (g_instance) g_instance->isWeak = on;
}

void CSoundsManager::ClearWavGameObject() {
    if (!mLight) return;
    for (const engine::Ref<CSoundPlayer>& p : mLight->GetComponentsInChildren<CSoundPlayer>(true)) {
        if (p && p->GetGameObject() != mLight.get()) engine::GameObject::DestroyImmediate(p->GetGameObject());
    }
}

void CSoundsManager::PlaySoundByResource(const std::string& name) {
    if (auto it = m_dicAudio.find(name); it != m_dicAudio.end()) {
        if (it->second) it->second->play();
        return;
    }
    engine::Ref<engine::GameObject> shipped = engine::Resources::Load<engine::GameObject>("wav/" + name);
    if (!shipped) {
        DB::LogError("CSoundsManager.PlaySoundByResource Error : no shipped sound wav/" + name);
        return;
    }
    engine::Ref<engine::GameObject> go = engine::GameObject::Instantiate(shipped);
    go->SetName(name);
    engine::Ref<CSoundPlayer> player = go->GetComponent<CSoundPlayer>();
    if (!player) {
        DB::LogError("CSoundsManager.PlaySoundByResource Error : wav/" + name + " has no CSoundPlayer");
        return;
    }
    Register(name, player);
    player->play();
}

void CSoundsManager::PlayClip(const engine::Ref<engine::AudioClip>& clip, float volume) {
    if (!clip) return;
    const std::string& name = clip->GetName();
    engine::Ref<CSoundPlayer> player = getSound(name);
    if (!player) {
        if (m_dicAudio.count(name)) return;  // its object was destroyed: like playSound
        engine::Ref<engine::GameObject> go = engine::GameObject::Create(name);
        engine::Ref<engine::AudioSource> source = go->AddComponent<engine::AudioSource>();
        source->SetClip(clip);
        source->SetVolume(volume);
        player = go->AddComponent<CSoundPlayer>();
        Register(name, player);
    } else if (player->audioSource) {
        player->m_volume = volume;
    }
    player->play();
}
