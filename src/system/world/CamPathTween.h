#pragma once
// A scripted camera flight: takes the main camera from the follow camera,
// flies it node by node (linear position, turn by the shorter Euler way,
// then a hold at each node), then hands it back and queues an end event for
// the scripts. Placed by its owner; disabled until a path is set.

#include <optional>
#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"
#include "system/world/PointPath.h"

class CamPathTween : public engine::SwitchableComponent {
public:
    // The far plane while flying and after handing the camera back.
    static constexpr float kFlightFarPlane = 400;
    static constexpr float kFollowFarPlane = 150;
    // Flights this short or shorter (and longer than 0) are motion-blurred.
    static constexpr float kBlurTweenTime = 0.5f;
    static constexpr float kBlurAmount = 0.8f;
    static constexpr const char* kBlurShader = "Screen/MotionBlur";
    static constexpr const char* kDefaultEndEvent = "CAM_PATH_TWEEN_END";

    bool IsTrigger = false;
    bool isUseFormatStr = false;
    std::string formatStr;
    std::vector<std::string> pathStr;
    bool EndResetMainCam = true;
    std::string EndEvent = kDefaultEndEvent;
    float curTweenTime = 0, curStayTime = 0;
    int curPathIndex = 0;
    std::optional<PointPath> curNode;
    float useTweenTime = 0, useStayTime = 0;
    bool isTween = false;
    engine::Vector3 lastCameraPos, lastCameraEuler;
    float rate = 0;
    std::optional<std::vector<PointPath>> curPath;
    engine::Ref<engine::GameObject> mainCamera;

    // Starts a flight (a given text, else the configured one); during a
    // flight, jumps to its next node. A text that does not parse starts
    // nothing and leaves the camera where it is (one error line).
    void SetPath(const std::optional<std::string>& pPathStr = std::nullopt);
    void EndTween();
    void ResetMainCam();
    void UseMotionBlur(bool on);

    // From the current Euler angles toward the target's, X and Y the short
    // way round from angles above 180, Z kept.
    static engine::Vector3 LerpEuler(engine::Vector3 from, engine::Vector3 to, float rate);

    static void DeclareFields(engine::Fields<CamPathTween>& f);

protected:
    void Start() override;
    void Update() override;

private:
    void NextNode();
    void FlightStep();
    void clearData();
    void SetFarPlane(float far);
    engine::Transform* CameraTransform() const;
};
