/*
 * Drives the game camera in a showcase scene and keeps name labels at its marked points. Start
 * saves the values of CamCtrl and setCameraInfo replaces them; Update then runs the drift, the
 * flight, the dolly and the labels in that order, each switched by its own flag. setMotionRun
 * sends the anchor to a point, FlightStep hands over to DollyStep on arrival, and DollyStep calls
 * the callback once the camera distance has shrunk to the limit.
 */
#include "system/world/CShenBing.h"

#include "engine/ComponentFields.h"
#include "engine/Time.h"
#include "system/core/scene/CCamera.h"
#include "system/core/util/CMathX.h"
#include "system/world/CamCtrl.h"
#include "toolkit/text/UILabel.h"

void CShenBing::DeclareFields(engine::Fields<CShenBing>& f) {
    f.Field("moveTime", &CShenBing::moveTime)
        .Field("distance", &CShenBing::distance)
        .Field("normalDistance", &CShenBing::normalDistance)
        .Field("normalRotationX", &CShenBing::normalRotationX)
        .Field("isShowName", &CShenBing::isShowName);
}

namespace {

const char* const kAnchorName = "shenbingpoint";
const char* const kLabelSceneMark = "shenbing1";
const char* const kLabelPoints[] = {"name1", "name2", "name3", "name4", "name5"};

}  // namespace

void CShenBing::Start() {
    inShenbing = true;
    if (CCamera* holder = CCamera::getInstance()) {
        gameCamera = holder->mainCamera;
        uiCamera = holder->uiCamera;
    }
    if (CamCtrl* cam = CamCtrl::getInstance()) {
        // Saved before setCameraInfo below overwrites both values; setMotionRun and resetCamera
        // put them back.
        cameraRotationX = cam->m_rotationX;
        cameraPreDic = cam->m_distance;
    }
    setCameraInfo();
}

void CShenBing::setCameraInfo() {
    inShenbing = true;
    // The anchor is looked up only while there is none, so pointPos keeps its first place even
    // after a flight has moved it.
    if (!target) {
        if (engine::Ref<engine::GameObject> anchor = engine::GameObject::Find(kAnchorName)) {
            target = anchor;
            moveTransform = engine::Ref<engine::Transform>(anchor->GetTransform());
            pointPos = moveTransform->GetPosition();
        }
    }
    m_posA = engine::Vector3();
    if (CamCtrl* cam = CamCtrl::getInstance()) {
        cam->m_distance = normalDistance;
        cam->m_rotationX = float(normalRotationX);
        cam->targetTransform = moveTransform;
    }
}

void CShenBing::Update() {
    if (!inShenbing) return;
    CamCtrl* cam = CamCtrl::getInstance();
    const std::string anchorName = moveTransform ? moveTransform->GetName() : std::string();
    // Targets are compared by name. A null camera target does not trigger a new setup, which
    // matters because Change clears it on purpose.
    if (!target || (cam && cam->targetTransform && cam->targetTransform->GetName() != anchorName)) setCameraInfo();
    if (isChange) Change(true);
    if (isMove) FlightStep();
    if (cameraIsMove) DollyStep();
    PlaceLabels();
}

void CShenBing::FlightStep() {
    if (!moveTransform) return;
    CamCtrl* cam = CamCtrl::getInstance();
    // The flight ends when the rest is no longer than the previous step: a rest of 0.3 after a
    // step of 0.4 stops here. The anchor stays where it is, and the dolly starts from its distance
    // to the camera.
    if (m_currentDistance <= step) {
        m_vDirectionPos = moveTransform->GetPosition();
        cameraDic =
            gameCamera ? engine::Vector3::Distance(gameCamera->GetTransform()->GetPosition(), m_vDirectionPos) : 0;
        if (cam) cam->m_distance = cameraDic;
        isMove = false;
        cameraIsMove = true;
        moveSpeed = cameraDic / moveTime;
        return;
    }
    step = engine::Time::GetDeltaTime() * moveSpeed;
    m_currentDistance -= step;
    moveTransform->SetPosition(moveTransform->GetPosition() + m_vDirectionMove * step);
    if (gameCamera) gameCamera->GetTransform()->LookAt(moveTransform->GetPosition());
}

void CShenBing::DollyStep() {
    if (cameraDic > float(distance)) {
        // Half of moveSpeed is used. A start distance of 10 with moveTime 2 gives a speed of 5, so
        // the distance shrinks by 2.5 per unit of time and reaches 4 after 2.4.
        cameraDic -= engine::Time::GetDeltaTime() * moveSpeed * 0.5f;
        if (CamCtrl* cam = CamCtrl::getInstance()) cam->m_distance = cameraDic;
        return;
    }
    m_callBack(script::Value());
    cameraIsMove = false;
}

void CShenBing::PlaceLabels() {
    if (!isShowName) {
        // Labels are hidden by a zero scale, and the placing code below sets it back to one when
        // names are shown again.
        for (auto& [k, head] : m_dicHeadData) {
            if (head.tf) head.tf->SetLocalScale(engine::Vector3());
        }
        return;
    }
    // Points are collected once, and placing begins on the next frame. A name that is not found is
    // left out, so later points move up: without "name2" the second label goes to "name3".
    if (posList.empty()) {
        if (engine::GameObject::Find(kLabelSceneMark)) {
            for (const char* name : kLabelPoints) {
                if (engine::Ref<engine::GameObject> p = engine::GameObject::Find(name))
                    posList.push_back(p->GetTransform()->GetPosition());
            }
        }
        return;
    }
    if (!gameCamera || !uiCamera) return;
    for (size_t i = 0; i < keyList.size(); ++i) {
        key = keyList[i];
        currentTransform = m_dicHeadData[key].tf;
        if (!currentTransform) continue;
        if (i >= posList.size()) {
            // More labels than the scene has points: kept out of sight.
            currentTransform->SetLocalScale(engine::Vector3());
            continue;
        }
        // Viewport coordinates link the two cameras: the point is projected by the game camera,
        // then turned into a position in the UI camera's world.
        m_posB = gameCamera->WorldToViewportPoint(posList[i]);
        m_posC = uiCamera->ViewportToWorldPoint(m_posB);
        currentTransform->SetPosition(m_posC);
        if (currentTransform->GetLocalScale() != engine::Vector3::one())
            currentTransform->SetLocalScale(engine::Vector3::one());
        // The conversion leaves a depth behind, which is flattened to 0 in the parent's space.
        const engine::Vector3 l = currentTransform->GetLocalPosition();
        if (l.z != 0) currentTransform->SetLocalPosition({l.x, l.y, 0});
    }
}

void CShenBing::setName(const std::string& labelKey, engine::Ref<engine::GameObject> label, const std::string& text) {
    if (!label) return;
    if (engine::Ref<toolkit::UILabel> l = label->GetComponent<toolkit::UILabel>()) l->SetText(text);
    label->GetTransform()->SetParent(GetTransform());
    label->GetTransform()->SetLocalScale(engine::Vector3::one());
    // A known key keeps its place in keyList, and so its point, when its label is replaced.
    if (!m_dicHeadData.count(labelKey)) keyList.push_back(labelKey);
    m_dicHeadData[labelKey].tf = engine::Ref<engine::Transform>(label->GetTransform());
}

void CShenBing::setMotionRun(engine::Vector3 point, EVENT_ELEMENT callback) {
    CamCtrl* cam = CamCtrl::getInstance();
    if (cam) cam->targetTransform = moveTransform;
    m_vDirectionPos = point;
    m_callBack = std::move(callback);
    // Without an anchor the point and callback are stored, but no flight starts.
    if (!moveTransform) return;
    const engine::Vector3 from = moveTransform->GetPosition();
    m_currentDistance = engine::Vector3::Distance(from, point);
    m_vDirectionMove = CMathX::Direction(from, point);
    // The speed makes the flight last moveTime: 12 units with a moveTime of 3 give 4.
    moveSpeed = m_currentDistance / moveTime;
    if (cam) cam->m_rotationX = cameraRotationX;
    isMove = true;
}

void CShenBing::resetCamera(int type) {
    if (type == 1) {
        // The anchor goes back first, so the camera set up next follows it at its original place.
        if (moveTransform) moveTransform->SetPosition(pointPos);
        setCameraInfo();
        isMove = cameraIsMove = false;
        return;
    }
    if (CamCtrl* cam = CamCtrl::getInstance()) cam->m_distance = cameraPreDic;
    isMove = cameraIsMove = false;
    // Update does nothing from here until setCameraInfo is called again.
    inShenbing = false;
}

void CShenBing::Change(bool on) {
    isChange = on;
    if (!on) return;
    // setCameraInfo resets m_posA to zero, and each call moves it on by kChangeStep along X. The
    // target is cleared so that the camera is not tied to the anchor meanwhile.
    m_posA.x += kChangeStep;
    if (CamCtrl* cam = CamCtrl::getInstance()) cam->targetTransform = nullptr;
    if (gameCamera) gameCamera->GetTransform()->SetPosition(m_posA);
}

void CShenBing::EnterScene(const std::string& sceneName, CSceneManager::LoadCallback luaFun) {
    // The drift starts before the load is requested, and Update repeats it each frame while
    // isChange stays set.
    Change(true);
    if (CSceneManager* scenes = CSceneManager::getInstance()) scenes->loadSceneAsync(sceneName, std::move(luaFun));
}
