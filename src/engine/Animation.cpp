/*
 * Keeps one playback state per clip name and, through its play calls, lets one of them run at a
 * time. SetClips and AddClip fill the state list, Play and CrossFade enable the wanted state and
 * disable the rest, and Update moves enabled states on by the frame's time. Play calls are logged
 * before the lookup, so one for an unknown clip is logged too.
 */
#include "engine/Animation.h"

#include <cstdio>

#include "engine/ComponentFields.h"
#include "engine/Time.h"

namespace engine {

void Animation::DeclareFields(Fields<Animation>& f) { f.Field("clips", &Animation::m_clips, &Animation::SetClips); }

void Animation::SetClips(std::vector<Ref<AnimationClip>> clips) {
    m_clips = std::move(clips);
    for (const Ref<AnimationClip>& c : m_clips) {
        if (c) AddClip(c->GetName(), c->length);
    }
}

// A state of the same name is replaced in its slot, so the clip order, and with it PlayDefault's
// choice, stays as it was. Whoever held the old state keeps an object that Update no longer moves.
std::shared_ptr<AnimationState> Animation::AddClip(std::string name, float length) {
    auto state = std::make_shared<AnimationState>();
    state->name = std::move(name);
    state->length = length;
    for (auto& s : m_states) {
        if (s->name == state->name) return s = state;
    }
    m_states.push_back(state);
    return state;
}

std::shared_ptr<AnimationState> Animation::GetState(std::string_view name) const {
    for (const auto& s : m_states) {
        if (s->name == name) return s;
    }
    return nullptr;
}

bool Animation::Play(std::string_view name) {
    m_calls.push_back("Play " + std::string(name));
    const auto target = GetState(name);
    if (!target) return false;
    for (auto& s : m_states) {
        s->enabled = s == target;
        s->weight = s == target ? 1.0f : 0.0f;
    }
    target->time = 0;
    return true;
}

bool Animation::PlayDefault() {
    if (m_states.empty()) {
        m_calls.push_back("Play");
        return false;
    }
    return Play(m_states.front()->name);
}

bool Animation::CrossFade(std::string_view name, float fadeLength) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(fadeLength));
    m_calls.push_back("CrossFade " + std::string(name) + " " + text);
    const auto target = GetState(name);
    if (!target) return false;
    // Nothing blends here: the target takes over, its time kept.
    if (!target->enabled) target->time = 0;
    for (auto& s : m_states) {
        s->enabled = s == target;
        s->weight = s == target ? 1.0f : 0.0f;
    }
    return true;
}

bool Animation::IsPlaying(std::string_view name) const {
    const auto s = GetState(name);
    return s && s->enabled;
}

void Animation::Stop() {
    m_calls.push_back("Stop");
    for (auto& s : m_states) {
        s->enabled = false;
        s->time = 0;
    }
}

// Time runs past the clip's length without wrapping or stopping: a 2 second clip played for 3
// seconds at speed 1 is still enabled, at normalized time 1.5.
void Animation::Update() {
    const float dt = Time::GetDeltaTime();
    for (auto& s : m_states) {
        if (s->enabled) s->time += dt * s->speed;
    }
}

void Animation::CopyFrom(const Component& source) {
    SwitchableComponent::CopyFrom(source);
    const auto* other = dynamic_cast<const Animation*>(&source);
    if (!other) return;
    m_states.clear();
    // Each state is cloned, since shared pointers would make both components advance the same
    // playback.
    for (const auto& s : other->m_states) m_states.push_back(std::make_shared<AnimationState>(*s));
}

}  // namespace engine
