#pragma once
// An avatar in the world. Least form: its id, root transform and movement,
// and the touch pick that hands the id to the map press.

#include <cstdint>

#include "engine/SwitchableComponent.h"
#include "engine/RaycastHit.h"
#include "system/world/CMoveMotion.h"

class CAvatar : public engine::SwitchableComponent {
public:
    uint32_t m_id = 0;
    // The avatar type number the scripts give (1 a player).
    int32_t uType = 0;
    engine::Ref<engine::Transform> m_transform;
    engine::Ref<CMoveMotion> moveMotion;

    // The ray-pick manager's touch ray hit this avatar.
    void OnMouseDownHit(int index, const engine::RaycastHit& hit);

protected:
    void Awake() override;
};
