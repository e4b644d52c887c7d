/*
 * Turns an item's x distance from the centre into tLerp, then uses it to blend depth, scale, alpha
 * and offset, as effectType selects. Start finds the panel on the object and the child named
 * "effect"; an effect whose target is missing is skipped.
 */
#include "system/effects/CScrollEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentFields.h"

namespace {
// Clamping t keeps the result between a and b.
float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
}  // namespace

void CScrollEffect::DeclareFields(engine::Fields<CScrollEffect>& f) {
    f.Field("effectType", &CScrollEffect::effectType)
        .Field("panelWidth", &CScrollEffect::panelWidth)
        .Field("depthRange", &CScrollEffect::depthRange)
        .Field("sizeXRange", &CScrollEffect::sizeXRange)
        .Field("sizeYRange", &CScrollEffect::sizeYRange)
        .Field("alphaRange", &CScrollEffect::alphaRange)
        .Field("offestRange", &CScrollEffect::offestRange)
        .Field("root", &CScrollEffect::root);
}

void CScrollEffect::Start() {
    effectPanel = GetComponent<toolkit::UIPanel>();
    engine::Transform* e = GetTransform()->Find("effect");
    effectTransform = engine::Ref<engine::Transform>(e);
}

void CScrollEffect::Update() {
    engine::Transform* t = GetTransform();
    // Without a root, the distance is measured from world x 0.
    const float x = root ? root->InverseTransformPoint(t->GetPosition()).x : t->GetPosition().x;
    // A panel without width puts every item at the edge.
    const float half = panelWidth / 2;
    // With panelWidth 400, an x of 100 or -100 gives 0.5; from 200 outwards it is 0.
    tLerp = half > 0 ? 1 - std::min(1.0f, std::abs(x) / half) : 0.0f;
    const bool all = effectType == EffectType::All;
    // The cast drops the fraction: a range of 0 to 5 at 0.5 gives depth 2.
    if ((all || effectType == EffectType::Depth) && effectPanel)
        effectPanel->SetDepth(static_cast<int>(Lerp(depthRange.x, depthRange.y, tLerp)));
    if ((all || effectType == EffectType::Size) && effectTransform)
        effectTransform->SetLocalScale(
            {Lerp(sizeXRange.x, sizeXRange.y, tLerp), Lerp(sizeYRange.x, sizeYRange.y, tLerp), 1});
    if ((all || effectType == EffectType::Alpha) && effectPanel)
        effectPanel->SetAlpha(Lerp(alphaRange.x, alphaRange.y, tLerp));
    // Right of the centre the shift starts from offestRange.x, left of it from offestRange.y. With
    // 40 at the edge and tLerp 0.5 it is 20.
    if ((all || effectType == EffectType::Offset) && effectTransform && x != 0)
        effectTransform->SetLocalPosition({Lerp(x > 0 ? offestRange.x : offestRange.y, 0, tLerp), 0, 0});
}
