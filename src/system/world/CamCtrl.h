#pragma once
// The follow camera, on the main camera's object (added disabled): late in
// each frame it places the camera m_distance behind its target along world
// forward, raised by m_rotationX degrees about the world X axis through the
// target, looking m_targetDisUp above it, and then runs a shake request.
// Also sets the cull distances of layers 12 and 13 and the field of view.

#include <memory>
#include <optional>
#include <vector>

#include "engine/Camera.h"
#include "engine/SwitchableComponent.h"
#include "engine/Transform.h"
#include "system/world/ShakeOrder.h"

class CamCtrl : public engine::SwitchableComponent {
public:
    // The layers with cull distances of their own.
    static constexpr int kRangeLayer = 12;
    static constexpr int kFarRangeLayer = 13;
    static constexpr float kFarRangeExtra = 10;

    static engine::Ref<CamCtrl> g_instance;
    // Added, disabled, to the main camera's object when missing.
    static CamCtrl* getInstance();

    engine::Ref<engine::Transform> targetTransform;
    float m_distance = 17;
    float m_rotationX = 34;
    bool isFollow = true;
    float m_visibleRange = 0;
    float m_activeDisOfAvatar = 8;
    float m_activeDisOfStaticAvatar = 8;
    float m_targetDisUp = 1;
    std::shared_ptr<ShakeOrder> shakeOrder = std::make_shared<ShakeOrder>();
    engine::Ref<engine::Transform> m_transform;
    std::optional<std::vector<float>> m_viewRange;
    engine::Vector3 tmpPos{1, 0, 0};
    engine::Vector3 deltaPos;
    int offset[4] = {1, 0, -1, 0};

    void SetDistance(float pVal) { m_distance = pVal; }
    void SetDistanceAvatar(float pVal);
    void SetDistanceUpTarget(float pVal) { m_targetDisUp = pVal / 100; }
    void SetVisibleRange(float pVal);
    void SetFieldOfView(float pVal);
    bool GetIsFollow() const { return isFollow; }
    // Off also gives every layer the far plane again.
    void SetIsFollow(bool on);
    bool IsEnabled() const { return GetEnabled(); }

    // The camera of this object (else the main camera).
    engine::Camera* GetCamera() const;

protected:
    void Awake() override;
    void LateFrame() override;

private:
    void Follow();
    void Shake(ShakeOrder& order);
};
