#pragma once
// Base of the timed parts of an effect: wait `delay` seconds, fire the start
// action, animate for `duration` seconds with a progress from 0 to 1, then
// loop (wait again) or end. The controller plays and stops them together;
// they also run by themselves whenever their object is active.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Renderer.h"
#include "engine/SwitchableComponent.h"
#include "engine/Transform.h"
#include "system/effects/IEffect.h"

namespace engine {
template <typename T>
class Fields;
}

class BaseEffect : public engine::SwitchableComponent, public IEffect {
public:
    // Kept as a number: a value other than these never ends.
    enum ModeType : int32_t { Once = 0, Loop = 1 };

    std::string NameEffect = "effect";
    int32_t modeType = Once;
    float delay = 0;
    float duration = 2;
    bool DisableOnFinish = true;
    std::string layer = "Effect";
    float m_fDelayBuf = 0;
    float m_fDurationBuf = 0;
    bool m_bIsPlay = false;
    bool m_bIsStart = false;
    engine::Ref<engine::Transform> m_transform;

    void play() override;
    void stop() override {}
    virtual void onEffectPlay() {}
    virtual void onEffectEnd() {}
    virtual void onUpdate() {}
    virtual void onDestroy() {}
    virtual void onInit() {}

    void Init() { onInit(); }
    // Progress of the animated phase, 0 to 1 (every part reads it each frame).
    float DurationRate() const {
        if (!(duration > 0)) return m_fDurationBuf > 0 ? 1.0f : 0.0f;
        return std::clamp(m_fDurationBuf / duration, 0.0f, 1.0f);
    }

    static void DeclareFields(engine::Fields<BaseEffect>& f);

protected:
    void Update() override;
    void OnDestroy() override { onDestroy(); }
    // The frame time the timeline runs on.
    virtual float FrameDelta() const;
    // The renderers of its tree (inactive included) and their shared
    // materials, renderer by renderer; the number of materials.
    int32_t CollectSharedMaterials(std::vector<engine::Ref<engine::Renderer>>& renders,
                                   std::vector<engine::Ref<engine::Material>>& materials) const;
};
