/*
 * Runs the timeline of an effect part. play rewinds it, then Update counts out the delay and after
 * it the duration, calling onEffectPlay, onUpdate and onEffectEnd for derived classes to fill in.
 * m_bIsStart tells the delay phase from the animated one, and m_bIsPlay gates the animated one.
 */
#include "system/effects/BaseEffect.h"

#include <algorithm>

#include "engine/ComponentFields.h"
#include "engine/LayerNames.h"
#include "engine/Time.h"
#include "system/core/util/Util.h"

void BaseEffect::DeclareFields(engine::Fields<BaseEffect>& f) {
    f.Field("NameEffect", &BaseEffect::NameEffect)
        .Field("modeType", &BaseEffect::modeType)
        .Field("delay", &BaseEffect::delay)
        .Field("duration", &BaseEffect::duration)
        .Field("DisableOnFinish", &BaseEffect::DisableOnFinish)
        .Field("layer", &BaseEffect::layer);
}

float BaseEffect::FrameDelta() const { return engine::Time::GetDeltaTime(); }

int32_t BaseEffect::CollectSharedMaterials(std::vector<engine::Ref<engine::Renderer>>& renders,
                                           std::vector<engine::Ref<engine::Material>>& materials) const {
    renders.clear();
    materials.clear();
    if (engine::GameObject* go = GetGameObject()) renders = go->GetComponentsInChildren<engine::Renderer>(true);
    for (const auto& r : renders) {
        if (!r) continue;
        // Nothing is merged: a material shared by two renderers is listed and counted twice.
        for (const auto& m : r->GetSharedMaterials()) materials.push_back(m);
    }
    return static_cast<int32_t>(materials.size());
}

void BaseEffect::play() {
    if (!m_transform) m_transform = engine::Ref<engine::Transform>(GetTransform());
    engine::GameObject* go = GetGameObject();
    if (go && !go->GetActiveSelf()) go->SetActive(true);
    if (go && go->GetLayer() != engine::LayerNames::NameToLayer(layer)) Util::ChangeLayer(go, layer);
    m_bIsPlay = true;
    // Sends Update back to the delay phase, so each loop round waits again and fires onEffectPlay
    // again.
    m_bIsStart = false;
    m_fDelayBuf = 0;
    m_fDurationBuf = 0;
}

void BaseEffect::Update() {
    const float dt = FrameDelta();
    if (!m_bIsStart) {
        m_fDelayBuf += dt;
        // The comparison is strict, so a delay of 0 starts on the first frame with a positive
        // delta. Time beyond the delay is not carried into the duration.
        if (m_fDelayBuf > delay) {
            onEffectPlay();
            m_bIsStart = true;
        }
        return;
    }
    if (!m_bIsPlay) return;
    m_fDurationBuf += dt;
    // The frame that passes duration skips onUpdate: with a duration of 2, going from 1.99 to 2.01
    // ends or loops at once, so onUpdate may never see a progress of exactly 1.
    if (m_fDurationBuf <= duration) {
        onUpdate();
        return;
    }
    if (modeType == Loop) {
        play();
    } else if (modeType == Once) {
        // Cleared before the hook, so a play() made inside onEffectEnd keeps its flag.
        m_bIsPlay = false;
        onEffectEnd();
        if (DisableOnFinish) {
            stop();
            if (engine::GameObject* go = GetGameObject()) go->SetActive(false);
        }
    }
}
