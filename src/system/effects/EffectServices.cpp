/*
 * Answers the world's and the UI's requests about effects by walking an object's hierarchy for
 * effect components or by passing the call on to CEfxManager. One shared instance implements three
 * service interfaces, and callers reach it through them once InstallAll(true) has run. The
 * hierarchy methods accept a null root and then do nothing or return an empty result.
 */
#include "system/effects/EffectServices.h"

#include <stdexcept>

#include "system/effects/CEffectModel.h"
#include "system/effects/CEfxManager.h"
#include "system/effects/Efx_RenderAlpha.h"
#include "system/effects/FXController.h"

EffectServices& EffectServices::Instance() {
    // Built on first use and kept until the program exits, so the pointers handed out by
    // InstallAll stay valid while installed.
    static EffectServices services;
    return services;
}

void EffectServices::InstallAll(bool on) {
    AvatarEffectServices::Install(on ? &Instance() : nullptr);
    SceneEffectServices::Install(on ? &Instance() : nullptr);
    EffectPreviewServices::Install(on ? &Instance() : nullptr);
}

// A null preview fails the cast as well, so it throws just like a component of another type.
void EffectServices::SetModelName(engine::Component* preview, const std::string& name) {
    auto* model = dynamic_cast<CEffectModel*>(preview);
    if (!model) throw std::runtime_error("TargetValue: the component is not a CEffectModel");
    model->SetAssetName(name);
}

void EffectServices::RecycleEffects(engine::GameObject* root, bool onlyRemoveParent) {
    if (!root) return;
    for (const auto& fx : root->GetComponentsInChildren<FXController>(true)) {
        // With onlyRemoveParent set, effects whose remove_parent is false are left running;
        // otherwise each one found is recycled, inactive ones included.
        if (fx && (!onlyRemoveParent || fx->remove_parent)) fx->Recycle(true);
    }
}

std::vector<engine::Ref<engine::GameObject>> EffectServices::EffectObjects(engine::GameObject* root,
                                                                           bool includeInactive) {
    std::vector<engine::Ref<engine::GameObject>> out;
    if (!root) return out;
    for (const auto& fx : root->GetComponentsInChildren<FXController>(includeInactive)) {
        if (fx && fx->GetGameObject()) out.emplace_back(fx->GetGameObject());
    }
    return out;
}

void EffectServices::SetAlphaEffectLayer(engine::GameObject* root, const std::string& layerName) {
    if (!root) return;
    for (const auto& fade : root->GetComponentsInChildren<Efx_RenderAlpha>(true))
        if (fade) fade->layer = layerName;
}

void EffectServices::preLoadEfx(const std::string& name, int32_t count, bool isCache, bool isShow) {
    // The scene's preload asks for no asynchronous textures.
    (void)isShow;
    // Without a manager instance the preload request is silently dropped.
    if (CEfxManager* m = CEfxManager::getInstance()) m->preLoadEfx(name, count, isCache, false);
}

void EffectServices::DetachedEffects(engine::GameObject* root, std::vector<engine::Ref<engine::Transform>>& out) {
    // The caller's list is replaced, not extended, and is emptied even when root is null. An
    // object carrying two detached controllers would appear in it twice.
    out.clear();
    if (!root) return;
    root->VisitHierarchy(false, [&out](engine::GameObject& go) {
        for (const auto& c : go.GetAllComponents()) {
            auto* fx = dynamic_cast<FXController*>(c.get());
            if (fx && fx->isDetachParentObject) out.emplace_back(go.GetTransform());
        }
        return true;
    });
}
