/*
 * Blends two positions by a curve and writes the result through Set in world or local space.
 * Enabling the component starts a play, and disabling it writes the start position.
 */
#include "system/effects/Efx_TramsPosition.h"

#include "engine/ComponentFields.h"

void Efx_TramsPosition::DeclareFields(engine::Fields<Efx_TramsPosition>& f) {
    f.Base<BaseEffect>()
        .Field("from", &Efx_TramsPosition::from)
        .Field("to", &Efx_TramsPosition::to)
        .Field("spaceWorld", &Efx_TramsPosition::spaceWorld)
        .Custom("positionCure", [](Efx_TramsPosition& c, const nlohmann::json& v) {
            return engine::AnimationCurve::FromJson(v, c.positionCure);
        });
}

void Efx_TramsPosition::CopyFrom(const engine::Component& source) {
    BaseEffect::CopyFrom(source);
    if (const auto* o = dynamic_cast<const Efx_TramsPosition*>(&source)) positionCure = o->positionCure;
}

void Efx_TramsPosition::Start() { m_transform = engine::Ref<engine::Transform>(GetTransform()); }

void Efx_TramsPosition::Set(engine::Vector3 p) {
    m_current = p;
    // Unlike a direct lookup, this stays empty until Start has stored the transform, and until
    // then nothing is moved.
    engine::Transform* t = m_transform.get();
    if (!t) return;
    if (spaceWorld)
        t->SetPosition(p);
    else
        t->SetLocalPosition(p);
}

void Efx_TramsPosition::OnDisable() {
    if (!m_transform) return;
    m_factor = 0;
    Set(from);
}

void Efx_TramsPosition::onEffectPlay() {
    if (engine::GameObject* go = GetGameObject(); go && !go->GetActiveSelf()) go->SetActive(true);
}

void Efx_TramsPosition::onUpdate() {
    m_factor = positionCure.Evaluate(DurationRate());
    // From x 2 to x 10, a factor of 0.25 gives 4; a curve value above 1 overshoots, as 1.5 gives
    // 14.
    Set(to * m_factor + from * (1 - m_factor));
}
