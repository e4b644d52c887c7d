#pragma once
// An avatar model (or a copy of an avatar of the world) shown in a view
// through its own camera "EffectCamera", turned by dragging on it. The view
// binding sets the model by name.

#include <cstdint>
#include <string>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/RaycastHit.h"
#include "engine/SwitchableComponent.h"
#include "engine/Vector3.h"

namespace engine {
template <typename T>
class Fields;
}

class UICamCtrl;

class CEffectModel : public engine::SwitchableComponent {
public:
    static constexpr const char* kModelName = "ui_avatar";
    static constexpr const char* kCameraName = "EffectCamera";
    static constexpr float kTouchRayLength = 10000;

    CEffectModel();
    ~CEffectModel() override;

    bool IsActive = false;
    float speedRoate = 10;
    std::string initAssetName;
    engine::Vector3 modelPos;
    bool isDrag = false;
    engine::RaycastHit hit;
    float sourceAngle_y = 0;
    engine::Ref<engine::GameObject> avatarModel;
    std::string m_assetName;
    engine::Ref<engine::Camera> UIAvatarCamera;
    std::string m_layerName = "EffectUI";
    engine::Ref<UICamCtrl> m_camCtrl;
    engine::Ref<engine::Transform> m_transform;
    engine::Vector3 transformScale{5, 5, 5};
    int32_t layerIndex = 0;

    void SetAssetName(const std::string& value);
    const std::string& GetAssetName() const { return m_assetName; }

    static void DeclareFields(engine::Fields<CEffectModel>& f);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void FindCamera();
    void BuildModel();
};
