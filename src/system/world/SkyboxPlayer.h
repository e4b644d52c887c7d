#pragma once
// Placed in a scene: its skybox is the scene's while it is enabled.

#include "engine/Assets.h"
#include "engine/ComponentRegistry.h"
#include "engine/SwitchableComponent.h"

class SkyboxPlayer : public engine::SwitchableComponent {
public:
    engine::Ref<engine::Material> matSkyBox;

    void OnEnable() override;
    void OnDisable() override;
    static void DeclareFields(engine::Fields<SkyboxPlayer>& f);
};
