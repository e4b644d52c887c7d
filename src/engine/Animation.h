#pragma once
// Clip-based animation, in the least form the system needs: named states
// with their clip lengths, looked up by name, played one at a time.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Assets.h"
#include "engine/SwitchableComponent.h"

namespace engine {

template <typename T>
class Fields;

// One clip's playback state. Shared, so a script that holds it never sees
// it dangle after the component goes away.
class AnimationState {
public:
    std::string name;
    float length = 0;
    float speed = 1;
    float time = 0;
    float weight = 0;
    bool enabled = false;

    float GetNormalizedTime() const { return length > 0 ? time / length : 0; }
    void SetNormalizedTime(float t) { time = t * length; }
};

class Animation : public SwitchableComponent {
public:
    // Adds (or replaces) the state of a clip.
    std::shared_ptr<AnimationState> AddClip(std::string name, float length);
    // The named state; null when the component has no such clip.
    std::shared_ptr<AnimationState> GetState(std::string_view name) const;
    int GetClipCount() const { return static_cast<int>(m_states.size()); }

    // Plays the clip from its start (false for an unknown clip).
    bool Play(std::string_view name);
    // Plays the default clip (the first one) from its start; false without clips.
    bool PlayDefault();
    const std::vector<std::shared_ptr<AnimationState>>& GetStates() const { return m_states; }
    // Fades the clip in over fadeLength seconds and the others out; the
    // clip goes on from where it is when it plays already.
    bool CrossFade(std::string_view name, float fadeLength = 0.3f);
    bool IsPlaying(std::string_view name) const;
    void Stop();

    // "Play run", "CrossFade idle 0.3", "Stop", in call order.
    const std::vector<std::string>& GetCallLog() const { return m_calls; }

    // The clips a template gives it: each adds (or replaces) its state.
    const std::vector<Ref<AnimationClip>>& GetClips() const { return m_clips; }
    void SetClips(std::vector<Ref<AnimationClip>> clips);
    static void DeclareFields(Fields<Animation>& f);

    void CopyFrom(const Component& source) override;

private:
    void Update() override;

    std::vector<std::shared_ptr<AnimationState>> m_states;
    std::vector<std::string> m_calls;
    std::vector<Ref<AnimationClip>> m_clips;
};

}  // namespace engine
