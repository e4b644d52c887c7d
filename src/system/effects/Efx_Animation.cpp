/*
 * Start picks a single animation, and each play of the effect restarts it from its default clip.
 */
#include "system/effects/Efx_Animation.h"

#include "engine/ComponentFields.h"

void Efx_Animation::DeclareFields(engine::Fields<Efx_Animation>& f) {
    f.Base<BaseEffect>().Field("m_animation", &Efx_Animation::m_animation).OwnTree();
}

void Efx_Animation::Start() {
    engine::GameObject* go = GetGameObject();
    if (!go) return;
    // Replaces any reference loaded from the data; children, even inactive ones, are searched only
    // if this object has none.
    m_animation = go->GetComponent<engine::Animation>();
    if (!m_animation) {
        const auto below = go->GetComponentsInChildren<engine::Animation>(true);
        if (!below.empty()) m_animation = below.front();
    }
}

void Efx_Animation::onEffectPlay() {
    if (!m_animation) return;
    m_animation->Stop();
    m_animation->PlayDefault();
}
