#include "system/core/scene/CCamera.h"

#include "system/core/log/DB.h"

engine::Ref<CCamera> CCamera::m_inst;

namespace {

engine::Ref<engine::Camera> CameraOf(const engine::Ref<engine::GameObject>& go) {
    return go ? go->GetComponent<engine::Camera>() : nullptr;
}

}  // namespace

CCamera* CCamera::getInstance() { return m_inst.get(); }

engine::GameObject* CCamera::GetMainCameraObject() {
    if (CCamera* holder = getInstance(); holder && holder->mainCamera) return holder->mainCamera->GetGameObject();
    return engine::GameObject::Find("Main Camera").get();
}

void CCamera::OnDestroy() {
    // A destroyed holder is no holder: the handle it leaves behind would keep
    // it, and through it the whole UI tree, alive until the next scene.
    if (m_inst.raw() == this) m_inst.reset();
}

void CCamera::Awake() {
    m_inst = this;
    using engine::GameObject;
    uiRoot = GameObject::Find("UI Root");
    mainCamera = CameraOf(GameObject::Find("Main Camera"));
    headCamera = CameraOf(GameObject::Find("Head Camera"));
    uiCamera = CameraOf(GameObject::Find("Camera"));
    mLight = GameObject::Find("Directional light");
    uiGame = GameObject::Find("Container_Game");
    uiMain = GameObject::Find("Container_Main");
    uiAlert = GameObject::Find("Container_Alert");
    uiFloat = GameObject::Find("Container_Float");
    uiMask = GameObject::Find("Container_Mask");
    // The cameras are required; say which ones are missing rather than
    // failing later on a null camera.
    for (const std::string& name : MissingCameras()) {
        DB::LogError("CCamera: the first scene has no active object \"" + name + "\" with a camera");
    }
}

std::vector<std::string> CCamera::MissingCameras() const {
    std::vector<std::string> missing;
    if (!mainCamera) missing.emplace_back("Main Camera");
    if (!headCamera) missing.emplace_back("Head Camera");
    if (!uiCamera) missing.emplace_back("Camera");
    return missing;
}

void CCamera::SetCullingMaskNothing() {
    if (!mainCamera) return;
    if (mainCamera->GetCullingMask() != 0) _originalCullingMask = mainCamera->GetCullingMask();
    mainCamera->SetCullingMask(0);
}

void CCamera::ResetCullingMask() {
    if (!mainCamera) return;
    mainCamera->SetCullingMask(_originalCullingMask);
}
