#pragma once
// Placed in a scene: installs the scene's baked light maps when it wakes.

#include <vector>

#include "engine/Assets.h"
#include "engine/ComponentRegistry.h"
#include "engine/LightmapSettings.h"
#include "engine/SwitchableComponent.h"

class SceneLightMapSetting : public engine::SwitchableComponent {
public:
    std::vector<engine::Ref<engine::Texture2D>> lightmapFar;
    std::vector<engine::Ref<engine::Texture2D>> lightmapNear;
    engine::LightmapsMode mode = engine::LightmapsMode::NonDirectional;

    // The mode always; then, when either list holds anything, one entry per
    // index of the longer list, taking what each list has at that index.
    void Awake() override;
    static void DeclareFields(engine::Fields<SceneLightMapSetting>& f);
};
