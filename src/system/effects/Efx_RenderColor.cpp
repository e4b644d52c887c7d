/*
 * Blends between two colours and writes the result to a list of materials. onInit fills the
 * renderer and material lists, a play rewinds the blend, and each update evaluates the curve at
 * the elapsed share of the duration and sets the colour property.
 */
#include "system/effects/Efx_RenderColor.h"

#include "engine/ComponentFields.h"

void Efx_RenderColor::DeclareFields(engine::Fields<Efx_RenderColor>& f) {
    f.Base<BaseEffect>()
        .Field("from", &Efx_RenderColor::from)
        .Field("to", &Efx_RenderColor::to)
        .Custom("colorCure", [](Efx_RenderColor& c,
                                const nlohmann::json& v) { return engine::AnimationCurve::FromJson(v, c.colorCure); })
        .Field("m_render", &Efx_RenderColor::m_render)
        .OwnTree()
        .Field("m_material", &Efx_RenderColor::m_material);
}

void Efx_RenderColor::CopyFrom(const engine::Component& source) {
    BaseEffect::CopyFrom(source);
    // The curve is declared through a custom reader, which names no member, so it is carried over
    // by hand.
    if (const auto* o = dynamic_cast<const Efx_RenderColor*>(&source)) colorCure = o->colorCure;
}

void Efx_RenderColor::Start() {
    if (m_render.empty()) onInit();
}

void Efx_RenderColor::onInit() { m_count = CollectSharedMaterials(m_render, m_material); }

void Efx_RenderColor::onEffectPlay() {
    m_factor = 0;
    m_color = from;
}

void Efx_RenderColor::onUpdate() {
    if (m_render.empty()) return;
    m_factor = colorCure.Evaluate(DurationRate());
    // With from red 1, to red 0 and a factor of 0.25, red becomes 0.75.
    m_color = from * (1 - m_factor) + to * m_factor;
    for (size_t i = 0; i < m_material.size(); ++i) {
        if (engine::Material* m = m_material[i].get()) m->SetColor(colorStr, m_color);
    }
}
