/*
 * Hands a scene's light map lists to the engine's global light map settings on waking.
 */
#include "system/world/SceneLightMapSetting.h"

#include <algorithm>

#include "engine/ComponentFields.h"

void SceneLightMapSetting::DeclareFields(engine::Fields<SceneLightMapSetting>& f) {
    f.Field("lightmapFar", &SceneLightMapSetting::lightmapFar)
        .Field("lightmapNear", &SceneLightMapSetting::lightmapNear)
        .Field("mode", &SceneLightMapSetting::mode);
}

void SceneLightMapSetting::Awake() {
    engine::LightmapSettings::SetLightmapsMode(mode);
    const size_t n = std::max(lightmapFar.size(), lightmapNear.size());
    // With both lists empty, SetLightmaps is not called and the installed maps stay.
    if (n == 0) return;
    std::vector<engine::LightmapData> maps(n);
    // With 3 far maps and 1 near, entry 0 gets both, entries 1 and 2 only a colour map.
    for (size_t i = 0; i < n; ++i) {
        if (i < lightmapFar.size()) maps[i].lightmapColor = lightmapFar[i];
        if (i < lightmapNear.size()) maps[i].lightmapDir = lightmapNear[i];
    }
    engine::LightmapSettings::SetLightmaps(std::move(maps));
}
