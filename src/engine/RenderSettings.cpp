/*
 * Keeps one skybox material for the process, made on first access together with an engine reset
 * listener that empties it. The slot is never freed, so the listener's pointer stays valid.
 */
#include "engine/RenderSettings.h"

#include "engine/Engine.h"

namespace engine {

namespace {
Ref<Material>& Skybox() {
    static Ref<Material>* skybox = [] {
        auto* s = new Ref<Material>();
        Engine::Instance().AddResetListener([s] { *s = nullptr; });
        return s;
    }();
    return *skybox;
}
}  // namespace

const Ref<Material>& RenderSettings::GetSkybox() { return Skybox(); }
void RenderSettings::SetSkybox(Ref<Material> material) { Skybox() = std::move(material); }

}  // namespace engine
