/*
 * Plays named states on layers, each layer holding a current state and, during a fade, a next one.
 * AddState and SetAnimationClips set up the states; Play and CrossFade find one by hash and set
 * the layer's slots; Update advances the times and moves next into current when the fade is over.
 * The info getters turn those slots into hashes and normalized time. A negative state index marks
 * an empty slot, and requests are recorded before they are carried out.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ComponentFields.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {

namespace {

std::string Number(float v) {
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

}  // namespace

bool AnimatorStateInfo::IsName(std::string_view name) const {
    const int32_t h = Animator::StringToHash(name);
    // Zero is refused because IsInTransition reads a zero hash as no state; a name hashing to 0
    // must not match an empty info.
    return h != 0 && (h == fullPathHash || h == shortNameHash);
}

// 32-bit FNV-1a over the bytes. The unsigned types matter: overflow wraps in a defined way, and
// bytes above 127 aren't sign-extended before the xor.
int32_t Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

void Animator::AddState(std::string name, float length, int layer) {
    if (layer < 0) layer = 0;
    // Fills in missing layers up to the wanted one: layer 2 on an empty animator creates "Base
    // Layer", "Layer 1" and "Layer 2".
    while (static_cast<int>(m_layers.size()) <= layer) {
        Layer l;
        l.name = m_layers.empty() ? "Base Layer" : "Layer " + std::to_string(m_layers.size());
        m_layers.push_back(std::move(l));
    }
    Layer& l = m_layers[static_cast<size_t>(layer)];
    // Both hashes are taken before the name is moved away below. They let a state be found as
    // "run" or as "Base Layer.run".
    const int32_t full = StringToHash(l.name + "." + name);
    const int32_t shortHash = StringToHash(name);
    // The length must stay above zero, because Info divides by it.
    l.states.push_back({std::move(name), full, shortHash, length > 0 ? length : 1.0f});
}

bool Animator::HasState(int layer, int32_t hash) const {
    int found = -1;
    return FindState(layer, hash, &found) >= 0;
}

// A negative layer searches all layers in order, and the first match wins. layerOut is written
// only on success, so callers must check the returned index before using it.
int Animator::FindState(int layer, int32_t hash, int* layerOut) const {
    for (int li = 0; li < static_cast<int>(m_layers.size()); ++li) {
        if (layer >= 0 && li != layer) continue;
        const auto& states = m_layers[static_cast<size_t>(li)].states;
        for (int si = 0; si < static_cast<int>(states.size()); ++si) {
            if (states[static_cast<size_t>(si)].fullPathHash == hash ||
                states[static_cast<size_t>(si)].shortNameHash == hash) {
                *layerOut = li;
                return si;
            }
        }
    }
    return -1;
}

int Animator::FindStateOrWarn(int layer, std::string_view stateName, int* layerOut) const {
    const int si = FindState(layer, StringToHash(stateName), layerOut);
    if (si < 0) Log::Warning("Animator.GotoState: State could not be found: " + std::string(stateName));
    return si;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    Record("Play " + std::string(stateName) + " " + std::to_string(layer) + " " + Number(normalizedTime));
    int li = -1;
    const int si = FindStateOrWarn(layer, stateName, &li);
    if (si < 0) return;
    Layer& l = m_layers[static_cast<size_t>(li)];
    const float length = l.states[static_cast<size_t>(si)].length;
    // Without a given time, a state that is already current carries on from where it is, and a
    // different one starts at 0. A given time is a fraction of the length: 0.5 of a 2 second state
    // is 1 second.
    const bool same = l.current.state == si;
    l.current.state = si;
    if (normalizedTime != kNoTime) {
        l.current.time = normalizedTime * length;
    } else if (!same) {
        l.current.time = 0;
    }
    // Drops a running fade, which would otherwise replace this state when it completes.
    l.next = {};
    l.transitionDuration = l.transitionElapsed = 0;
}

void Animator::Play(int32_t stateHash, int layer, float normalizedTime) {
    int li = -1;
    const int si = FindState(layer, stateHash, &li);
    if (si < 0) {
        // Recorded here only on failure, since the named overload called below records the
        // successful case.
        Record("Play #" + std::to_string(stateHash) + " " + std::to_string(layer) + " " + Number(normalizedTime));
        Log::Warning("Animator.GotoState: State could not be found: #" + std::to_string(stateHash));
        return;
    }
    // Passes the layer where the hash was found, so a search over all layers isn't repeated by
    // name and can't end on another layer.
    Play(m_layers[static_cast<size_t>(li)].states[static_cast<size_t>(si)].name, li, normalizedTime);
}

void Animator::CrossFade(std::string_view stateName, float transitionDuration, int layer, float normalizedTime) {
    Record("CrossFade " + std::string(stateName) + " " + Number(transitionDuration) + " " + std::to_string(layer) +
           " " + Number(normalizedTime));
    int li = -1;
    const int si = FindStateOrWarn(layer, stateName, &li);
    if (si < 0) return;
    Layer& l = m_layers[static_cast<size_t>(li)];
    const float length = l.states[static_cast<size_t>(si)].length;
    l.next.state = si;
    // The target waits in next while the current state plays on; a second CrossFade during a fade
    // replaces the target and restarts the fade's clock.
    l.next.time = normalizedTime == kNoTime ? 0 : normalizedTime * length;
    l.transitionDuration = std::max(0.0f, transitionDuration);
    l.transitionElapsed = 0;
    // A zero or negative duration switches at once, so IsInTransition is false without waiting for
    // an Update.
    if (l.transitionDuration == 0) {
        l.current = l.next;
        l.next = {};
    }
}

void Animator::DeclareFields(Fields<Animator>& f) {
    // The clips go through their setter because that is where their states are made.
    f.Field("clips", &Animator::m_clips, &Animator::SetAnimationClips).Field("speed", &Animator::m_speed);
}

void Animator::SetAnimationClips(std::vector<Ref<AnimationClip>> clips) {
    m_clips = std::move(clips);
    for (const Ref<AnimationClip>& c : m_clips) {
        if (!c) continue;
        int li = -1;
        // A clip whose name already has a state on layer 0 adds nothing, so that state keeps its
        // length and playback position.
        if (FindState(0, StringToHash(c->GetName()), &li) < 0) AddState(c->GetName(), c->length, 0);
    }
}

void Animator::SetSpeed(float speed) {
    Record("Speed " + Number(speed));
    m_speed = speed;
}

void Animator::Update() { Update(Time::GetDeltaTime()); }

void Animator::Update(float deltaTime) {
    Record("Update " + Number(deltaTime));
    // Speed scales the fade as well as the states: at speed 2 a 0.5 second fade ends after 0.25
    // seconds, and at speed 0 it stands still. The time recorded above is the unscaled one.
    deltaTime *= m_speed;
    for (Layer& l : m_layers) {
        if (l.current.state >= 0) l.current.time += deltaTime;
        if (l.next.state < 0) continue;
        l.next.time += deltaTime;
        l.transitionElapsed += deltaTime;
        if (l.transitionElapsed >= l.transitionDuration) {
            // The next state has already advanced in this step, so it takes over at its own time
            // and doesn't restart.
            l.current = l.next;
            l.next = {};
            l.transitionDuration = l.transitionElapsed = 0;
        }
    }
}

AnimatorStateInfo Animator::Info(const Layer& l, const Playing& p) const {
    AnimatorStateInfo info;
    if (p.state < 0) return info;
    const State& s = l.states[static_cast<size_t>(p.state)];
    info.fullPathHash = s.fullPathHash;
    info.shortNameHash = s.shortNameHash;
    info.length = s.length;
    // Not wrapped or capped: 3 seconds into a 2 second state gives 1.5.
    info.normalizedTime = p.time / s.length;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= GetLayerCount()) return {};
    const Layer& l = m_layers[static_cast<size_t>(layer)];
    return Info(l, l.current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= GetLayerCount()) return {};
    const Layer& l = m_layers[static_cast<size_t>(layer)];
    return Info(l, l.next);
}

// A layer out of range yields an empty info and so counts as not in transition.
bool Animator::IsInTransition(int layer) const { return GetNextAnimatorStateInfo(layer).fullPathHash != 0; }

void Animator::CopyFrom(const Component& source) {
    SwitchableComponent::CopyFrom(source);
    // The layers carry their playing slots, so the copy takes over the source's position and any
    // fade under way.
    if (const auto* other = dynamic_cast<const Animator*>(&source)) m_layers = other->m_layers;
}

}  // namespace engine
