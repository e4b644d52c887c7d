/*
 * Fades the alpha of shared materials over the effect's duration: the curve maps DurationRate to a
 * factor, which blends from and to. Start or the first update collects the materials, and stop
 * leaves them fully transparent.
 */
#include "system/effects/Efx_RenderAlpha.h"

#include "engine/ComponentFields.h"

void Efx_RenderAlpha::DeclareFields(engine::Fields<Efx_RenderAlpha>& f) {
    f.Base<BaseEffect>()
        .Field("from", &Efx_RenderAlpha::from)
        .Field("to", &Efx_RenderAlpha::to)
        .Custom("alphaCure", [](Efx_RenderAlpha& c,
                                const nlohmann::json& v) { return engine::AnimationCurve::FromJson(v, c.alphaCure); })
        .Field("m_render", &Efx_RenderAlpha::m_render)
        .OwnTree()
        .Field("m_material", &Efx_RenderAlpha::m_material);
}

void Efx_RenderAlpha::CopyFrom(const engine::Component& source) {
    BaseEffect::CopyFrom(source);
    // The curve is declared through a Custom reader instead of a member pointer, and is copied
    // here explicitly.
    if (const auto* o = dynamic_cast<const Efx_RenderAlpha*>(&source)) alphaCure = o->alphaCure;
}

void Efx_RenderAlpha::Start() {
    if (m_render.empty()) onInit();
}

void Efx_RenderAlpha::onInit() { m_count = CollectSharedMaterials(m_render, m_material); }

void Efx_RenderAlpha::onUpdate() {
    if (m_render.empty()) return;
    // Collects again while no material has been counted, for instance when the renderers came from
    // the data and Start skipped onInit.
    if (m_count == 0) onInit();
    m_factor = alphaCure.Evaluate(DurationRate());
    // From 1 to 0 at factor 0.25 gives 0.75; a curve overshooting to 1.2 gives -0.2, which is
    // raised to 0. There is no upper limit.
    m_alpha = from * (1 - m_factor) + to * m_factor;
    if (m_alpha < 0) m_alpha = 0;
    for (size_t i = 0; i < m_material.size(); ++i) {
        engine::Material* m = m_material[i].get();
        if (!m || !m->HasProperty(colorStr)) continue;
        m_color = m->GetColor(colorStr);
        // Only alpha is replaced, so the material keeps its red, green and blue.
        m_color.a = m_alpha;
        m->SetColor(colorStr, m_color);
    }
}

void Efx_RenderAlpha::stop() {
    for (size_t i = 0; i < m_material.size(); ++i) {
        engine::Material* m = m_material[i].get();
        if (!m || !m->HasProperty(colorStr)) continue;
        engine::Color c = m->GetColor(colorStr);
        c.a = 0;
        m->SetColor(colorStr, c);
    }
}
