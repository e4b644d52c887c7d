#pragma once
// The weapon showcase scene: takes over the follow camera (distance, pitch,
// the showcase anchor as target), flies the anchor to a point, dollies the
// camera in to `distance`, keeps up to five name labels over the showcase
// items through the UI camera, and travels the camera along X while a scene
// change runs.

#include <map>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"
#include "engine/Vector3.h"
#include "system/core/callbacks/CallbackTypes.h"
#include "system/world/CSceneManager.h"

class CShenBing : public engine::SwitchableComponent {
public:
    struct HeadData {
        engine::Ref<engine::Transform> tf;
    };
    // How far the camera travels along X each frame of a scene change.
    static constexpr float kChangeStep = 50;

    float moveTime = 0.5f;
    float moveSpeed = 0;
    int distance = 20;
    float normalDistance = 0.1f;
    int normalRotationX = 22;
    engine::Ref<engine::Transform> moveTransform;
    engine::Ref<engine::GameObject> target;
    engine::Vector3 pointPos;
    engine::Vector3 m_vDirectionPos;
    float m_currentDistance = 0;
    engine::Vector3 m_vDirectionMove;
    float step = 0;
    bool isMove = false;
    float cameraDic = 0;
    float cameraPreDic = 0;
    bool cameraIsMove = false;
    float cameraRotationX = 0;
    bool isShowName = true;
    std::map<std::string, HeadData> m_dicHeadData;
    std::vector<std::string> keyList;
    engine::Ref<engine::Camera> gameCamera, uiCamera;
    engine::Vector3 m_posC, m_posB;
    std::vector<engine::Vector3> posList;
    engine::Ref<engine::Transform> currentTransform;
    EVENT_ELEMENT m_callBack;
    std::string key;
    bool inShenbing = false;
    engine::Vector3 m_posA;
    bool isChange = false;

    void setCameraInfo();
    void setName(const std::string& labelKey, engine::Ref<engine::GameObject> label, const std::string& text);
    void setMotionRun(engine::Vector3 point, EVENT_ELEMENT callback);
    void resetCamera(int type);
    void EnterScene(const std::string& sceneName, CSceneManager::LoadCallback luaFun);
    void Change(bool on);

    static void DeclareFields(engine::Fields<CShenBing>& f);

protected:
    void Start() override;
    void Update() override;

private:
    void FlightStep();
    void DollyStep();
    void PlaceLabels();
};
