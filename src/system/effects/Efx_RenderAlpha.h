/*
 * Declares a timeline effect with two alpha end points, a curve and lists of renderers and
 * materials. A new play puts the blend factor back to 0, while the lists stay as they are and
 * outlive a single run.
 */
#pragma once
// Fades the tint alpha of the shared materials of its tree along a curve.

#include <string>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Color.h"
#include "engine/Renderer.h"
#include "system/effects/BaseEffect.h"

class Efx_RenderAlpha : public BaseEffect {
public:
    float from = 1;
    float to = 1;
    // By default the curve is a straight line from (0, 0) to (1, 1), so blend and run time advance
    // together.
    engine::AnimationCurve alphaCure = engine::AnimationCurve::Linear(0, 0, 1, 1);
    std::vector<engine::Ref<engine::Renderer>> m_render;
    std::vector<engine::Ref<engine::Material>> m_material;

    void stop() override;
    void onEffectPlay() override { m_factor = 0; }
    void onUpdate() override;
    void onInit() override;

    static void DeclareFields(engine::Fields<Efx_RenderAlpha>& f);
    void CopyFrom(const engine::Component& source) override;

protected:
    void Start() override;

private:
    engine::Color m_color;
    float m_factor = 0;
    float m_alpha = 0;
    int32_t m_count = 0;
    std::string colorStr = "_TintColor";
};
