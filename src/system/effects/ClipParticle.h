#pragma once
// Keeps the particles under a scrolling panel inside its visible band: at
// every physics step the band (relative to the UI root) is written on the
// shared materials of the active renderers below, so clipped effects need
// no material copies of their own.

#include "engine/ComponentRegistry.h"
#include "engine/SwitchableComponent.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/layout/UIViewRoot.h"

class ClipParticle : public engine::SwitchableComponent {
public:
    engine::Ref<toolkit::UIPanel> _panel;
    engine::Ref<toolkit::UIViewRoot> _uiroot;

    void Awake() override;
    void FixedStep() override;

    static void DeclareFields(engine::Fields<ClipParticle>& f);
};
