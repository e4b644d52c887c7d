/*
 * Works out a vertical clip band from the panel and UI root at start, then applies it on request
 * to particle materials below a given transform. DoClip depends on Start having found both
 * components; until then it only warns. The band is not recomputed when the panel moves or resizes
 * later.
 */
#include "system/effects/ParticleClip.h"

#include <set>

#include "engine/Assets.h"
#include "engine/ComponentFields.h"
#include "engine/Renderer.h"
#include "engine/SystemInfo.h"
#include "system/core/log/DB.h"

void ParticleClip::DeclareFields(engine::Fields<ParticleClip>& f) {
    f.Field("_panel", &ParticleClip::_panel)
        .Field("_uiroot", &ParticleClip::_uiroot)
        .Field("minY", &ParticleClip::minY)
        .Field("maxY", &ParticleClip::maxY);
}

bool ParticleClip::IsClippable(const std::string& shaderName) {
    // Exact names only. A material already switched carries the suffix and no longer matches, so a
    // second DoClip leaves it and its band alone.
    return shaderName == "Particles/Additive" || shaderName == "Particles/Alpha Blended";
}

void ParticleClip::Start() {
    _uiroot = GetGameObject()->GetComponentInParent<toolkit::UIViewRoot>();
    _panel = GetComponent<toolkit::UIPanel>();
    if (!_uiroot || !_panel) {
        DB::LogWarning("ParticleClip on " + GetGameObject()->GetName() + " has no panel under a UI root; no clipping");
        return;
    }
    const engine::Vector4 r = _panel->finalClipRegion();
    const engine::Vector3 p = _panel->GetTransform()->GetPosition() - _uiroot->GetTransform()->GetPosition();
    const int height = _uiroot->activeHeight();
    // Turns UI units into world units, with the active height spanning 2. A height of zero gives 0
    // and collapses the band onto the panel's own y.
    const float k = height > 0 ? 2.0f / float(height) : 0.0f;
    // The region holds its centre in y and its height in w. For height 720, r.y = 0 and r.w = 360,
    // the edges lie 180 * 2 / 720 = 0.5 below and above p.y.
    minY = p.y + (r.y - r.w / 2) * k;
    maxY = p.y + (r.y + r.w / 2) * k;
    m_hasBand = true;
}

void ParticleClip::DoClip(engine::Transform* trans) {
    if (!trans || !trans->GetGameObject()) return;
    if (!m_hasBand) {
        DB::LogWarning("ParticleClip.DoClip: no clip band (no panel under a UI root)");
        return;
    }
    // A set, so that a variant missing for many materials is reported once per call.
    std::set<std::string> missing;
    for (const engine::Ref<engine::Renderer>& r :
         trans->GetGameObject()->GetComponentsInChildren<engine::Renderer>(true)) {
        if (!r) continue;
        // Copies are made only for renderers that draw a clippable material.
        if (!r->HasMaterialInstances()) {
            bool any = false;
            for (const engine::Ref<engine::Material>& m : r->GetSharedMaterials())
                any = any || (m && m->GetShader() && IsClippable(m->GetShader()->GetName()));
            if (!any) continue;
        }
        // Shader and band are written to the renderer's own copies, so other objects using the
        // same shared material stay unclipped.
        for (const engine::Ref<engine::Material>& m : r->GetMaterials()) {
            if (!m || !m->GetShader() || !IsClippable(m->GetShader()->GetName())) continue;
            const std::string variant = m->GetShader()->GetName() + kClipSuffix;
            engine::Ref<engine::Shader> clip = engine::Shader::Find(variant);
            // Without the variant the particles stay whole rather than vanish.
            if (!clip || !engine::SystemInfo::IsShaderSupported(clip.get())) {
                missing.insert(variant);
                continue;
            }
            m->SetShader(clip);
            m->SetFloat(kMinY, minY);
            m->SetFloat(kMaxY, maxY);
        }
    }
    for (const std::string& name : missing)
        DB::LogWarning("ParticleClip.DoClip: no shader " + name + "; those particles stay unclipped");
}
