/*
 * Keeps the light maps and their mode in one process-wide state, which the accessors reach through
 * Get.
 */
#include "engine/LightmapSettings.h"

#include "engine/Engine.h"

namespace engine {

namespace {
struct State {
    std::vector<LightmapData> maps;
    LightmapsMode mode = LightmapsMode::NonDirectional;
};
State& Get() {
    static State* state = [] {
        // Never deleted, so the reset listener, added once here, can keep using this address.
        auto* s = new State();
        Engine::Instance().AddResetListener([s] { *s = State{}; });
        return s;
    }();
    return *state;
}
}  // namespace

// This refers to the live list, which a later set or reset changes.
const std::vector<LightmapData>& LightmapSettings::GetLightmaps() { return Get().maps; }
void LightmapSettings::SetLightmaps(std::vector<LightmapData> maps) { Get().maps = std::move(maps); }
LightmapsMode LightmapSettings::GetLightmapsMode() { return Get().mode; }
void LightmapSettings::SetLightmapsMode(LightmapsMode mode) { Get().mode = mode; }

}  // namespace engine
