/*
 * Blends two sets of Euler angles by a curve and hands the result to Set, which writes it in world
 * or local space.
 */
#include "system/effects/Efx_TramsEular.h"

#include "engine/ComponentFields.h"

void Efx_TramsEular::DeclareFields(engine::Fields<Efx_TramsEular>& f) {
    f.Base<BaseEffect>()
        .Field("from", &Efx_TramsEular::from)
        .Field("to", &Efx_TramsEular::to)
        .Field("spaceWorld", &Efx_TramsEular::spaceWorld)
        .Custom("eularCure", [](Efx_TramsEular& c, const nlohmann::json& v) {
            return engine::AnimationCurve::FromJson(v, c.eularCure);
        });
}

void Efx_TramsEular::CopyFrom(const engine::Component& source) {
    BaseEffect::CopyFrom(source);
    if (const auto* o = dynamic_cast<const Efx_TramsEular*>(&source)) eularCure = o->eularCure;
}

void Efx_TramsEular::Start() { m_transform = engine::Ref<engine::Transform>(GetTransform()); }

void Efx_TramsEular::Set(engine::Vector3 e) {
    m_current = e;
    // Falls back to a direct lookup, since m_transform is stored in Start and may still be empty.
    engine::Transform* t = m_transform ? m_transform.get() : GetTransform();
    if (!t) return;
    if (spaceWorld)
        t->SetEulerAngles(e);
    else
        t->SetLocalEulerAngles(e);
}

void Efx_TramsEular::onEffectPlay() {
    m_factor = 0;
    Set(from);
}

void Efx_TramsEular::onUpdate() {
    m_factor = eularCure.Evaluate(DurationRate());
    // Angles blend as plain numbers, not by the shortest turn: from 350 to 10, a factor of 0.5
    // gives 180.
    Set(to * m_factor + from * (1 - m_factor));
}
