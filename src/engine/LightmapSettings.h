#pragma once
// The scene's baked light maps and how they are read. Reset with the engine.

#include <vector>

#include "engine/LightmapData.h"

namespace engine {

enum class LightmapsMode { NonDirectional = 0, CombinedDirectional = 1 };

class LightmapSettings {
public:
    static const std::vector<LightmapData>& GetLightmaps();
    static void SetLightmaps(std::vector<LightmapData> maps);
    static LightmapsMode GetLightmapsMode();
    static void SetLightmapsMode(LightmapsMode mode);
};

}  // namespace engine
