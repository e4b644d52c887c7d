#pragma once

#include "engine/Assets.h"

namespace engine {

// One baked light map: its colour texture and, in directional mode, the
// texture of the dominant light direction.
struct LightmapData {
    Ref<Texture2D> lightmapColor;
    Ref<Texture2D> lightmapDir;
};

}  // namespace engine
