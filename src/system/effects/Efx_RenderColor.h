/*
 * Declares an effect that holds two end colours, a curve and the renderers and materials it works
 * on. Both ends start as white, so until one is set the blend gives white at any factor.
 */
#pragma once
// Blends the colour of the shared materials of its tree along a curve.

#include <string>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Color.h"
#include "engine/Renderer.h"
#include "system/effects/BaseEffect.h"

class Efx_RenderColor : public BaseEffect {
public:
    engine::Color from = engine::Color::white();
    engine::Color to = engine::Color::white();
    engine::AnimationCurve colorCure = engine::AnimationCurve::Linear(0, 0, 1, 1);
    std::vector<engine::Ref<engine::Renderer>> m_render;
    std::vector<engine::Ref<engine::Material>> m_material;

    void onEffectPlay() override;
    void onUpdate() override;
    void onInit() override;

    static void DeclareFields(engine::Fields<Efx_RenderColor>& f);
    void CopyFrom(const engine::Component& source) override;

protected:
    void Start() override;

private:
    // The last blended colour; a play sets it back to from, and the next update writes a fresh one
    // to the materials.
    engine::Color m_color;
    float m_factor = 0;
    int32_t m_count = 0;
    std::string colorStr = "_Color";
};
