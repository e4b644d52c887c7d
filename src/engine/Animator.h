#pragma once
// State-machine animation, in the least form the system needs: named states
// with clip lengths on layers, Play and CrossFade with a transition that
// completes over its duration, state infos by hash, and a record of the
// calls for tests. Nothing is drawn; time advances once per frame (Update)
// or by an explicit Update(dt).

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Assets.h"
#include "engine/SwitchableComponent.h"

namespace engine {

template <typename T>
class Fields;

struct AnimatorStateInfo {
    int32_t fullPathHash = 0;  // 0 when there is no state
    int32_t shortNameHash = 0;
    float normalizedTime = 0;
    float length = 0;
    bool IsName(std::string_view name) const;
};

class Animator : public SwitchableComponent {
public:
    static constexpr float kNoTime = -std::numeric_limits<float>::infinity();

    // A stable 32-bit hash of a state name (FNV-1a).
    static int32_t StringToHash(std::string_view name);

    // Adds a state on a layer (layers are created as needed). The full path
    // is "<layer name>.<state>", the first layer being "Base Layer".
    void AddState(std::string name, float length = 1.0f, int layer = 0);
    int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
    bool HasState(int layer, int32_t hash) const;

    // layer -1 is the first layer holding the state; a normalized time of
    // kNoTime keeps the default (the start, or the current time for Play of
    // the state that plays already). An unknown state logs a warning.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kNoTime);
    void Play(int32_t stateHash, int layer = -1, float normalizedTime = kNoTime);
    void CrossFade(std::string_view stateName, float transitionDuration, int layer = -1,
                   float normalizedTime = kNoTime);

    // The controller's clips, in its order; each also gives a state of its
    // name on the first layer. No clips: the animator has no controller.
    const std::vector<Ref<AnimationClip>>& GetAnimationClips() const { return m_clips; }
    void SetAnimationClips(std::vector<Ref<AnimationClip>> clips);
    bool HasController() const { return !m_clips.empty(); }

    // Playback speed: every update advances by deltaTime times this.
    float GetSpeed() const { return m_speed; }
    void SetSpeed(float speed);

    // Advances every layer by deltaTime seconds (times the speed).
    void Update(float deltaTime);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    // "Update 0", "Play run 0 -inf", "CrossFade idle 0.2 0 -inf", "Speed 0",
    // in call order.
    const std::vector<std::string>& GetCallLog() const { return m_calls; }
    void ClearCallLog() { m_calls.clear(); }

    static void DeclareFields(Fields<Animator>& f);
    void CopyFrom(const Component& source) override;

private:
    struct State {
        std::string name;
        int32_t fullPathHash;
        int32_t shortNameHash;
        float length;
    };
    struct Playing {
        int state = -1;  // index into the layer's states
        float time = 0;  // seconds into the state
    };
    struct Layer {
        std::string name;
        std::vector<State> states;
        Playing current;
        Playing next;
        float transitionDuration = 0;
        float transitionElapsed = 0;
    };

    void Update() override;
    int FindState(int layer, int32_t hash, int* layerOut) const;
    // FindState by name, warning when the state is missing.
    int FindStateOrWarn(int layer, std::string_view stateName, int* layerOut) const;
    AnimatorStateInfo Info(const Layer& l, const Playing& p) const;
    void Record(std::string call) { m_calls.push_back(std::move(call)); }

    std::vector<Layer> m_layers;
    std::vector<std::string> m_calls;
    std::vector<Ref<AnimationClip>> m_clips;
    float m_speed = 1;
};

}  // namespace engine
