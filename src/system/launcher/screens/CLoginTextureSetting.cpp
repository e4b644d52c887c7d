/*
 * Finds a launcher picture's texture widget when the component wakes and sets whether that widget
 * reloads its picture on start: true on IPhonePlayer, false elsewhere.
 */
#include "system/launcher/screens/CLoginTextureSetting.h"

#include "engine/Application.h"
#include "engine/ComponentFields.h"

void CLoginTextureSetting::DeclareFields(engine::Fields<CLoginTextureSetting>& f) {
    f.Field("loadingTex", &CLoginTextureSetting::loadingTexPath);
}

void CLoginTextureSetting::Awake() {
    // A widget set beforehand wins over the path.
    if (!loadingTex && !loadingTexPath.empty()) {
        if (engine::Transform* t = GetTransform()->Find(loadingTexPath))
            loadingTex = t->GetGameObject()->GetComponent<toolkit::UITexture>();
    }
    if (!loadingTex) return;
    loadingTex->m_reloadOnStart = engine::Application::GetPlatform() == engine::RuntimePlatform::IPhonePlayer;
}
