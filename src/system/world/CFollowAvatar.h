#pragma once
// A head bar over an avatar: placed through the head camera at the point of
// the main camera's view above the avatar, and moved between layers so the
// head camera draws it only while the avatar is near the local player, in
// front of the main camera and active. The local player's own bar is always
// drawn and eases up and down. A bar its owner put on LAYER_HIDE is left alone.

#include <cstdint>

#include "engine/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/SwitchableComponent.h"
#include "engine/Vector3.h"
#include "system/world/CAvatar.h"

class CFollowAvatar : public engine::SwitchableComponent {
public:
    // How far above the projected point the local player's bar sits.
    static constexpr float kMyselfRaise = 0.6f;

    int HIDE_DISTANCE = 20;
    int LAYER_HIDE = 19;
    int LAYER_HEAD = 20;
    int LAYER_HEAD_HIDE = 23;
    uint32_t uid = 0;
    float offsetH = 2.5f;
    float offsetX = 0, offsetY = 0, offsetZ = 0;
    engine::Ref<CAvatar> mAvatar;
    engine::Ref<engine::Camera> gameCamera, headCamera;
    engine::Vector3 m_posA, m_posB, m_posC;
    float distance = 0;
    int curLayer = 0;
    bool isFirst = false;

    // In front of the main camera's plane (no frustum test).
    bool IsInView(engine::Vector3 worldPos) const;
    static engine::Ref<CFollowAvatar> Get(engine::Transform* tf);

    static void DeclareFields(engine::Fields<CFollowAvatar>& f);

protected:
    void Awake() override;
    void OnEnable() override;
    void LateFrame() override;

private:
    void FindCameras();
    void Place(bool myself);
};
