#pragma once
// Most managers are components on the main camera's object, made by their
// instance getter when missing (never set, cleared by the restart path, or
// their object destroyed).
//
//   CSceneManager* CSceneManager::getInstance() { return ManagerOnMainCamera(g_instance); }

#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"
#include "system/core/scene/CCamera.h"

// The component in `slot`, adding one to the main camera's object when it is
// missing (disabled when asked); null when there is no main camera.
template <typename T>
T* ManagerOnMainCamera(engine::Ref<T>& slot, bool addDisabled = false) {
    if (slot && slot->GetGameObject()) return slot.get();
    engine::GameObject* host = CCamera::GetMainCameraObject();
    if (!host) return nullptr;
    slot = host->AddComponent<T>();
    if (addDisabled && slot) {
        if constexpr (std::is_base_of_v<engine::SwitchableComponent, T>) slot->SetEnabled(false);
    }
    return slot.get();
}
