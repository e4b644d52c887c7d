/*
 * Turns a matching UI message into one sound: ReceiveMessage checks the trigger and the button,
 * then Play scales the volume and hands the sound to the installed player or to a bounded history.
 * The player, the history and soundVolume are shared by every instance.
 */
#include "toolkit/input/UIClickSound.h"

#include "engine/BundleRefs.h"
#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "toolkit/widgets/UIButton.h"

namespace toolkit {

void UIClickSound::DeclareFields(engine::Fields<UIClickSound>& f) {
    // A clip is an asset the copy test cannot make (no default constructor),
    // so it loads here and CopyFrom copies it.
    f.Custom("audioClip",
             [](UIClickSound& s, const nlohmann::json& v) { return engine::BundleRefs::Read(v, s.audioClip); })
        .Field("trigger", &UIClickSound::trigger)
        .Field("volume", &UIClickSound::volume)
        .Field("pitch", &UIClickSound::pitch);
}

void UIClickSound::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    audioClip = static_cast<const UIClickSound&>(source).audioClip;
}

float UIClickSound::soundVolume = 1;

namespace {
UIClickSound::Player& CurrentPlayer() {
    static UIClickSound::Player p;
    return p;
}
std::vector<UIClickSound::Played>& History() {
    static std::vector<UIClickSound::Played> h;
    return h;
}
}  // namespace

// An empty player puts plays back into the history; the returned one lets a caller restore it
// later.
UIClickSound::Player UIClickSound::SetPlayer(Player p) {
    Player was = std::move(CurrentPlayer());
    CurrentPlayer() = std::move(p);
    return was;
}

bool UIClickSound::Play(const engine::Ref<engine::AudioClip>& clip, float vol, float pitchValue) {
    const float v = vol * soundVolume;
    // The cut-off applies to the scaled volume: 0.5 with soundVolume 0.02 gives 0.01, which counts
    // as muted.
    if (!clip || v <= 0.01f) return false;
    const Played p{clip, v, pitchValue};
    if (CurrentPlayer()) {
        CurrentPlayer()(p);
        return true;
    }
    auto& h = History();
    // At 32 entries the oldest goes first, so the size never passes kHistory.
    if (h.size() >= kHistory) h.erase(h.begin());
    h.push_back(p);
    return true;
}

const std::vector<UIClickSound::Played>& UIClickSound::history() { return History(); }

void UIClickSound::ClearHistory() { History().clear(); }

bool UIClickSound::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (!IsActiveAndEnabled()) return false;
    const TriggerMatch m = MatchMessage(trigger, name, arg);
    if (!m.fires || !m.forward) return false;
    if (engine::Ref<UIButton> b = GetComponent<UIButton>(); b && !b->isEnabled()) return false;
    Play(audioClip, volume, pitch);
    // The message counts as answered even when Play was muted or had no clip.
    return true;
}

}  // namespace toolkit
