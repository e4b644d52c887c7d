/*
 * Saves the global time scale when a run begins, overwrites it from the curve at each update and
 * puts it back through Restore.
 */
#include "system/effects/Efx_TimeScale.h"

#include "engine/ComponentFields.h"
#include "engine/Time.h"

void Efx_TimeScale::DeclareFields(engine::Fields<Efx_TimeScale>& f) {
    f.Base<BaseEffect>().Custom("scaleCure", [](Efx_TimeScale& c, const nlohmann::json& v) {
        return engine::AnimationCurve::FromJson(v, c.scaleCure);
    });
}

void Efx_TimeScale::CopyFrom(const engine::Component& source) {
    BaseEffect::CopyFrom(source);
    if (const auto* o = dynamic_cast<const Efx_TimeScale*>(&source)) scaleCure = o->scaleCure;
}

float Efx_TimeScale::FrameDelta() const { return engine::Time::GetUnscaledDeltaTime(); }

void Efx_TimeScale::onEffectPlay() {
    // A second play during a run must not save the curve's own value as the scale to return to.
    if (m_driving) return;
    m_savedScale = engine::Time::GetTimeScale();
    m_driving = true;
}

void Efx_TimeScale::onUpdate() {
    if (!m_driving) onEffectPlay();
    engine::Time::SetTimeScale(scaleCure.Evaluate(DurationRate()));
}

void Efx_TimeScale::Restore() {
    // Stop, end and disable may follow one another; the first restores, the others do nothing.
    if (!m_driving) return;
    m_driving = false;
    engine::Time::SetTimeScale(m_savedScale);
}
