/*
 * Awake looks up the panel on this object and the view root above it. Each FixedStep then turns
 * the panel's clip region into a low and a high edge and writes both to the child renderers'
 * materials, or does nothing if either reference is null.
 */
#include "system/effects/ClipParticle.h"

#include <vector>

#include "engine/Assets.h"
#include "engine/ComponentFields.h"
#include "engine/Renderer.h"
#include "system/effects/ParticleClip.h"

void ClipParticle::DeclareFields(engine::Fields<ClipParticle>& f) {
    f.Field("_panel", &ClipParticle::_panel).Field("_uiroot", &ClipParticle::_uiroot);
}

void ClipParticle::Awake() {
    _panel = GetComponent<toolkit::UIPanel>();
    _uiroot = GetGameObject()->GetComponentInParent<toolkit::UIViewRoot>();
}

void ClipParticle::FixedStep() {
    if (!_uiroot || !_panel) return;
    // The draw calls' clip range: centre and half size.
    const engine::Vector4 region = _panel->finalClipRegion();
    // The w component is the full height, so it is halved: y 10 and w 200 give local edges at -90
    // and 110.
    const float cy = region.y, hh = region.w / 2;
    const engine::Transform* t = GetTransform();
    const float rootY = _uiroot->GetTransform()->GetPosition().y;
    const float low = t->TransformPoint({0, cy - hh, 0}).y - rootY;
    const float high = t->TransformPoint({0, cy + hh, 0}).y - rootY;
    for (const engine::Ref<engine::Renderer>& r : GetGameObject()->GetComponentsInChildren<engine::Renderer>(false)) {
        engine::Ref<engine::Material> shared = r ? r->GetSharedMaterial() : nullptr;
        if (!shared) continue;
        shared->SetFloat(ParticleClip::kMinY, low);
        shared->SetFloat(ParticleClip::kMaxY, high);
    }
}
