#pragma once
// Holder of the first scene's persistent objects, found by name when the
// scene wakes and kept for the whole client: the main, head and UI cameras,
// the UI root with its five containers, and the light. Managers live on the
// main camera's object. Also saves and restores the main camera's culling
// mask for the scripts.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"

class CCamera : public engine::SwitchableComponent {
public:
    // Null until a first scene's holder wakes; a reloaded "Main" replaces it.
    static CCamera* getInstance();
    // The main camera's object, host of the managers: the holder's, else the
    // active object named "Main Camera"; null without either.
    static engine::GameObject* GetMainCameraObject();

    engine::Ref<engine::GameObject> uiRoot;
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::Camera> headCamera;
    engine::Ref<engine::Camera> uiCamera;
    engine::Ref<engine::GameObject> mLight;
    engine::Ref<engine::GameObject> uiGame;
    engine::Ref<engine::GameObject> uiMain;
    engine::Ref<engine::GameObject> uiAlert;
    engine::Ref<engine::GameObject> uiFloat;
    engine::Ref<engine::GameObject> uiMask;

    void SetCullingMaskNothing();
    void ResetCullingMask();
    int32_t GetOriginalCullingMask() const { return _originalCullingMask; }

    // Names of the three camera objects the scene lacks (each with its
    // camera component); empty when the holder is complete.
    std::vector<std::string> MissingCameras() const;

    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Ref<CCamera> m_inst;
    int32_t _originalCullingMask = 0;
};
