/*
 * Flies the main camera along a list of parsed nodes, a step per frame. SetPath turns text into
 * curPath, takes the camera from CamCtrl and calls NextNode, which records the start pose and
 * resets the timers. Update then runs FlightStep, which moves, holds and calls NextNode again.
 * When the nodes run out, clearData wipes the state, sends the end event and disables the
 * component. Without a mainCamera, normally found in Start, NextNode ends the flight at once.
 */
#include "system/world/CamPathTween.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/ComponentFields.h"
#include "engine/MotionBlur.h"
#include "engine/Time.h"
#include "system/core/log/DB.h"
#include "system/core/scene/CCamera.h"
#include "system/lua/CLuaManager.h"
#include "system/world/CamCtrl.h"

void CamPathTween::DeclareFields(engine::Fields<CamPathTween>& f) {
    f.Field("IsTrigger", &CamPathTween::IsTrigger)
        .Field("isUseFormatStr", &CamPathTween::isUseFormatStr)
        .Field("formatStr", &CamPathTween::formatStr)
        .Field("pathStr", &CamPathTween::pathStr)
        .Field("EndResetMainCam", &CamPathTween::EndResetMainCam)
        .Field("EndEvent", &CamPathTween::EndEvent);
}

namespace {

// Empty pieces are dropped: "a||b|" gives a and b, and empty text gives no nodes.
std::vector<std::string> SplitNodes(const std::string& text) {
    std::vector<std::string> out;
    for (size_t start = 0; start <= text.size();) {
        size_t bar = text.find('|', start);
        if (bar == std::string::npos) bar = text.size();
        if (bar > start) out.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    return out;
}

float Wrap180(float a) { return a > 180 ? a - 360 : a; }

}  // namespace

// Wrapping `from` inside the difference picks the short way: x from 350 to 10 differs by 10 -
// (-10) = 20, so it runs from 350 to 370, the same angle as 10. The node's own Z is set only when
// FlightStep snaps to the final pose.
engine::Vector3 CamPathTween::LerpEuler(engine::Vector3 from, engine::Vector3 to, float r) {
    return {from.x + (to.x - Wrap180(from.x)) * r, from.y + (to.y - Wrap180(from.y)) * r, Wrap180(from.z)};
}

void CamPathTween::Start() {
    if (CCamera* holder = CCamera::getInstance(); holder && holder->mainCamera)
        mainCamera = engine::Ref<engine::GameObject>(holder->mainCamera->GetGameObject());
    if (!mainCamera) {
        if (engine::Ref<engine::Camera> cam = engine::Camera::GetMain())
            mainCamera = engine::Ref<engine::GameObject>(cam->GetGameObject());
    }
    // A waiting trigger or a running flight needs Update, so the component stays enabled for
    // those.
    if (!IsTrigger && !isTween) SetEnabled(false);
}

engine::Transform* CamPathTween::CameraTransform() const { return mainCamera ? mainCamera->GetTransform() : nullptr; }

void CamPathTween::SetFarPlane(float far) {
    if (!mainCamera) return;
    if (engine::Ref<engine::Camera> cam = mainCamera->GetComponent<engine::Camera>()) cam->SetFarClipPlane(far);
}

void CamPathTween::SetPath(const std::optional<std::string>& pPathStr) {
    if (pPathStr || isUseFormatStr) {
        if (formatStr.empty()) formatStr = pPathStr.value_or("");
        pathStr = SplitNodes(formatStr);
    } else if (!pathStr.empty()) {
        formatStr.clear();
        for (size_t i = 0; i < pathStr.size(); ++i) formatStr += (i ? "|" : "") + pathStr[i];
    }
    // curPath is set while a flight runs, so a call made then skips the parsing and only reaches
    // NextNode below.
    if (!curPath) {
        if (pathStr.empty()) return;
        std::vector<PointPath> nodes;
        for (size_t i = 0; i < pathStr.size(); ++i) {
            if (pathStr[i].empty()) continue;
            std::string why;
            std::optional<PointPath> node = PointPath::Parse(pathStr[i], &why);
            if (!node) {
                // Nothing moves: the follow camera keeps the camera.
                DB::LogError("CamPathTween.SetPath: node " + std::to_string(i + 1) + " '" + pathStr[i] + "' " + why);
                // SetPath loads its argument only into an empty formatStr, so the failed text must
                // go or the next call would split it again.
                formatStr.clear();
                return;
            }
            nodes.push_back(*node);
        }
        // Stored only after each node has parsed, so a bad third node does not leave a flight of
        // two.
        curPath = std::move(nodes);
    }
    // Following goes off and the component on before NextNode, which may end the flight at once
    // and undo both through clearData. In the other order the camera could be left without a
    // follower.
    if (CamCtrl* follow = CamCtrl::getInstance()) follow->SetIsFollow(false);
    SetEnabled(true);
    NextNode();
}

void CamPathTween::NextNode() {
    engine::Transform* cam = CameraTransform();
    if (!curPath || curPathIndex >= int(curPath->size()) || !cam) {
        isTween = false;
        clearData();
        return;
    }
    curNode = (*curPath)[curPathIndex];
    curTweenTime = curNode->tweenTime;
    curStayTime = curNode->stayTime;
    // The start pose is read from the camera as it stands, so a jump in mid-flight goes on from
    // there without a jerk.
    lastCameraPos = cam->GetPosition();
    lastCameraEuler = cam->GetLocalEulerAngles();
    useTweenTime = useStayTime = 0;
    ++curPathIndex;
    if (curTweenTime > 0 && curTweenTime <= kBlurTweenTime) UseMotionBlur(true);
    isTween = true;
    SetFarPlane(kFlightFarPlane);
}

void CamPathTween::Update() {
    if (isTween) FlightStep();
    if (IsTrigger) {
        IsTrigger = false;
        SetPath();
    }
}

void CamPathTween::FlightStep() {
    engine::Transform* cam = CameraTransform();
    if (!cam || !curNode) return;
    const float dt = engine::Time::GetDeltaTime();
    // With a tween time of 0.5 and frames of 0.2, useTweenTime goes 0.2, 0.4, 0.6 and rate 0.4,
    // 0.8, then 1 by the clamp. A tween time of 0 skips this branch, so the division never sees
    // it.
    if (curTweenTime > useTweenTime) {
        useTweenTime += dt;
        rate = std::clamp(useTweenTime / curTweenTime, 0.0f, 1.0f);
        cam->SetPosition(engine::Vector3::Lerp(lastCameraPos, curNode->pos, rate));
        cam->SetLocalEulerAngles(LerpEuler(lastCameraEuler, curNode->euler, rate));
        return;
    }
    // Lands exactly on the node, including its Z, and is also what places the camera for a node
    // with no tween time.
    if (cam->GetPosition() != curNode->pos) cam->SetPosition(curNode->pos);
    if (cam->GetLocalEulerAngles() != curNode->euler) cam->SetLocalEulerAngles(curNode->euler);
    if (curStayTime > useStayTime) {
        useStayTime += dt;
        return;
    }
    UseMotionBlur(false);
    NextNode();
}

// The blur component is added on first use and afterwards only switched, so later flights find it
// again.
void CamPathTween::UseMotionBlur(bool on) {
    engine::Ref<engine::MotionBlur> blur = GetComponent<engine::MotionBlur>();
    if (!on) {
        if (blur) blur->SetEnabled(false);
        return;
    }
    if (!blur) {
        blur = GetGameObject()->AddComponent<engine::MotionBlur>();
        blur->shader = engine::Shader::Find(kBlurShader);
        blur->blurAmount = kBlurAmount;
    }
    blur->SetEnabled(true);
}

// Stops a flight where it is. The blur must be switched off here, since clearData does not touch
// it.
void CamPathTween::EndTween() {
    UseMotionBlur(false);
    clearData();
}

void CamPathTween::ResetMainCam() {
    if (CamCtrl* follow = CamCtrl::getInstance()) follow->isFollow = true;
    SetFarPlane(kFollowFarPlane);
}

void CamPathTween::clearData() {
    curPath.reset();
    curNode.reset();
    curTweenTime = curStayTime = useTweenTime = useStayTime = rate = 0;
    curPathIndex = 0;
    isTween = false;
    IsTrigger = false;
    // pathStr is kept, so with isUseFormatStr off a later SetPath without text can rebuild
    // formatStr and fly the same nodes.
    formatStr.clear();
    if (EndResetMainCam) ResetMainCam();
    if (!EndEvent.empty()) {
        if (CLuaManager* lua = CLuaManager::getInstance()) lua->callLuaFunc(EndEvent);
    }
    SetEnabled(false);
}
