#include "system/launcher/screens/CLoginTextureSetting.h"

#include "engine/Application.h"

void CLoginTextureSetting::Awake() {
    if (!loadingTex && !loadingTexPath.empty()) {
        if (engine::Transform* t = GetTransform()->Find(loadingTexPath))
            loadingTex = t->GetGameObject()->GetComponent<toolkit::UITexture>();
    }
    if (!loadingTex) return;
    loadingTex->m_reloadOnStart = engine::Application::GetPlatform() == engine::RuntimePlatform::IPhonePlayer;
}

void CLoginTextureSetting::CopyFrom(const engine::Component& source) {
    Behaviour::CopyFrom(source);
    loadingTexPath = static_cast<const CLoginTextureSetting&>(source).loadingTexPath;
}
