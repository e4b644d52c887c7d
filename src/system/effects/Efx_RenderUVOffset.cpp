/*
 * Moves the texture offset of a tree's renderers between two vectors. onInit gathers the
 * renderers, an update turns the curve's value into m_offset, and Apply writes that to the
 * materials; stop writes the start offset back the same way.
 */
#include "system/effects/Efx_RenderUVOffset.h"

#include "engine/ComponentFields.h"

void Efx_RenderUVOffset::DeclareFields(engine::Fields<Efx_RenderUVOffset>& f) {
    f.Base<BaseEffect>()
        .Field("from", &Efx_RenderUVOffset::from)
        .Field("to", &Efx_RenderUVOffset::to)
        .Custom("uvCure", [](Efx_RenderUVOffset& c,
                             const nlohmann::json& v) { return engine::AnimationCurve::FromJson(v, c.uvCure); })
        .Field("m_offset", &Efx_RenderUVOffset::m_offset)
        .Field("m_render", &Efx_RenderUVOffset::m_render)
        .OwnTree();
}

void Efx_RenderUVOffset::CopyFrom(const engine::Component& source) {
    BaseEffect::CopyFrom(source);
    if (const auto* o = dynamic_cast<const Efx_RenderUVOffset*>(&source)) uvCure = o->uvCure;
}

void Efx_RenderUVOffset::Start() {
    if (m_render.empty()) onInit();
}

void Efx_RenderUVOffset::onInit() {
    // Cleared first, so without a game object the list ends up empty and the count 0.
    m_render.clear();
    if (engine::GameObject* go = GetGameObject()) m_render = go->GetComponentsInChildren<engine::Renderer>(true);
    m_count = static_cast<int32_t>(m_render.size());
}

// The main texture's tiling and offset, as shaders read them: one vector
// (tiling x, tiling y, offset x, offset y); a material without one tiles once.
void Efx_RenderUVOffset::Apply() {
    for (size_t i = 0; i < m_render.size(); ++i) {
        engine::Renderer* r = m_render[i].get();
        // Renderers without shared materials are passed over before GetMaterials is asked for
        // copies.
        if (!r || r->GetSharedMaterials().empty()) continue;
        for (const auto& m : r->GetMaterials()) {
            if (!m) continue;
            engine::Color st = m->HasProperty(kMainTexST) ? m->GetColor(kMainTexST) : engine::Color(1, 1, 0, 0);
            // Tiling in r and g is kept: (2, 2, 0, 0) with an offset of (0.5, 0) becomes (2, 2,
            // 0.5, 0).
            st.b = m_offset.x;
            st.a = m_offset.y;
            m->SetColor(kMainTexST, st);
        }
    }
}

void Efx_RenderUVOffset::onEffectPlay() {
    m_factor = 0;
    m_offset = from;
}

void Efx_RenderUVOffset::onUpdate() {
    if (m_render.empty()) return;
    // A list filled from template data makes Start skip onInit and leaves the count at 0; the
    // first update then gathers the renderers afresh.
    if (m_count == 0) onInit();
    m_factor = uvCure.Evaluate(DurationRate());
    m_offset = from * (1 - m_factor) + to * m_factor;
    Apply();
}

void Efx_RenderUVOffset::stop() {
    m_offset = from;
    Apply();
}
