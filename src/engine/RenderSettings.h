#pragma once
// The scene's render settings: the skybox material the cameras that clear
// with the skybox draw behind everything. Reset with the engine.

#include "engine/Assets.h"

namespace engine {

class RenderSettings {
public:
    static const Ref<Material>& GetSkybox();
    static void SetSkybox(Ref<Material> material);
};

}  // namespace engine
