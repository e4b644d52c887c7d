#pragma once
// Scales, fades, reorders and shifts a scroll item by its distance from the
// scroll centre: full effect (the ranges' y ends) at the centre, none (the
// x ends) from half a panel width outwards.

#include "engine/ComponentRegistry.h"
#include "engine/SwitchableComponent.h"
#include "engine/Transform.h"
#include "engine/Vector2.h"
#include "toolkit/layout/UIPanel.h"

class CScrollEffect : public engine::SwitchableComponent {
public:
    enum class EffectType { All = 0, Depth = 1, Size = 2, Alpha = 3, Offset = 4 };

    EffectType effectType = EffectType::All;
    float panelWidth = 0;
    engine::Vector2 depthRange, sizeXRange, sizeYRange, alphaRange, offestRange;
    engine::Ref<engine::Transform> root;
    engine::Ref<toolkit::UIPanel> effectPanel;
    engine::Ref<engine::Transform> effectTransform;
    float tLerp = 0;

    void Start() override;
    void Update() override;

    static void DeclareFields(engine::Fields<CScrollEffect>& f);
};
