#pragma once
// Clips the particle effects shown inside a scrolling panel to the panel's
// visible band: DoClip switches the particle materials under an object to
// their clipping variants, with the band (bottom and top relative to the UI
// root) computed once, when the component starts.

#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/SwitchableComponent.h"
#include "engine/Transform.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/layout/UIViewRoot.h"

class ParticleClip : public engine::SwitchableComponent {
public:
    static constexpr const char* kClipSuffix = "_Clip";
    static constexpr const char* kMinY = "_MinY";
    static constexpr const char* kMaxY = "_MaxY";

    engine::Ref<toolkit::UIPanel> _panel;
    engine::Ref<toolkit::UIViewRoot> _uiroot;
    float minY = 0;
    float maxY = 0;

    void Start() override;
    // The renderers' own copies of the additive and alpha-blended particle
    // materials under trans take the clipping variant and the band. A
    // variant the device lacks leaves that material as it was.
    void DoClip(engine::Transform* trans);

    // The particle shaders that have a clipping variant.
    static bool IsClippable(const std::string& shaderName);

    static void DeclareFields(engine::Fields<ParticleClip>& f);

private:
    // Set once the band was computed (a panel under a UI root).
    bool m_hasBand = false;
};
