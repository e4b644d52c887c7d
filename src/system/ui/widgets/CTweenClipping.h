#pragma once
// Scrolls a panel's clip offset downwards from `form` by |to.y| over `time`
// seconds, then hides its own object; runs again each time it is enabled.

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Vector2.h"
#include "toolkit/layout/UIPanel.h"

class CTweenClipping : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CTweenClipping>& f);

    engine::Ref<toolkit::UIPanel> uiPanel;
    engine::Vector2 form;
    engine::Vector2 to;
    double time = 0;
    engine::Vector2 changePos;

protected:
    void Start() override { changePos = form; }
    void OnEnable() override;
    void Update() override;
};
