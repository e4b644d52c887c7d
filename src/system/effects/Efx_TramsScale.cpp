/*
 * Blends two scales by a curve and writes the result as the local scale. A play puts the object at
 * the start scale at once, before the first update.
 */
#include "system/effects/Efx_TramsScale.h"

#include "engine/ComponentFields.h"

void Efx_TramsScale::DeclareFields(engine::Fields<Efx_TramsScale>& f) {
    f.Base<BaseEffect>()
        .Field("from", &Efx_TramsScale::from)
        .Field("to", &Efx_TramsScale::to)
        .Custom("scaleCure", [](Efx_TramsScale& c, const nlohmann::json& v) {
            return engine::AnimationCurve::FromJson(v, c.scaleCure);
        });
}

void Efx_TramsScale::CopyFrom(const engine::Component& source) {
    BaseEffect::CopyFrom(source);
    if (const auto* o = dynamic_cast<const Efx_TramsScale*>(&source)) scaleCure = o->scaleCure;
}

void Efx_TramsScale::Start() { m_transform = engine::Ref<engine::Transform>(GetTransform()); }

void Efx_TramsScale::onEffectPlay() {
    m_factor = 0;
    m_current = from;
    // Start may not have stored the transform yet, so it is looked up directly in that case.
    if (engine::Transform* t = m_transform ? m_transform.get() : GetTransform()) t->SetLocalScale(from);
}

void Efx_TramsScale::onUpdate() {
    m_factor = scaleCure.Evaluate(DurationRate());
    // From 1 to 3, a factor of 0.5 gives 2 on that axis.
    m_current = to * m_factor + from * (1 - m_factor);
    if (engine::Transform* t = m_transform ? m_transform.get() : GetTransform()) t->SetLocalScale(m_current);
}
