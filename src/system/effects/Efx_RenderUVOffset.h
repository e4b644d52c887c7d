/*
 * Declares an effect with two offsets, a curve and a renderer list. It keeps renderers, not
 * materials, and asks them for their materials at each write.
 */
#pragma once
// Scrolls the main texture of its tree's own material copies along a curve.

#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Renderer.h"
#include "engine/Vector2.h"
#include "system/effects/BaseEffect.h"

class Efx_RenderUVOffset : public BaseEffect {
public:
    static constexpr const char* kMainTexST = "_MainTex_ST";

    engine::Vector2 from;
    engine::Vector2 to;
    engine::AnimationCurve uvCure = engine::AnimationCurve::Linear(0, 0, 1, 1);
    // The offset that Apply writes; play and stop set it to from, an update to the blended value.
    engine::Vector2 m_offset;
    std::vector<engine::Ref<engine::Renderer>> m_render;

    void stop() override;
    void onEffectPlay() override;
    void onUpdate() override;
    void onInit() override;

    static void DeclareFields(engine::Fields<Efx_RenderUVOffset>& f);
    void CopyFrom(const engine::Component& source) override;

protected:
    void Start() override;

private:
    void Apply();
    float m_factor = 0;
    int32_t m_count = 0;
};
