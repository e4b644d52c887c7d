#pragma once
// What the world asks of the effects (avatars recycle and find the effects
// under them; the scene manager preloads effects; the value binding names
// the effect preview's model), served by the pool.

#include "system/ui/EffectPreviewServices.h"
#include "system/world/AvatarEffectServices.h"
#include "system/world/SceneEffectServices.h"

class EffectServices final : public AvatarEffectServices, public SceneEffectServices, public EffectPreviewServices {
public:
    static EffectServices& Instance();
    // Installs (or, with false, removes) the three services.
    static void InstallAll(bool on);

    void RecycleEffects(engine::GameObject* root, bool onlyRemoveParent) override;
    std::vector<engine::Ref<engine::GameObject>> EffectObjects(engine::GameObject* root, bool includeInactive) override;
    void SetAlphaEffectLayer(engine::GameObject* root, const std::string& layerName) override;
    void preLoadEfx(const std::string& name, int32_t count, bool isCache, bool isShow) override;
    void SetModelName(engine::Component* preview, const std::string& name) override;
    void DetachedEffects(engine::GameObject* root, std::vector<engine::Ref<engine::Transform>>& out) override;
};
