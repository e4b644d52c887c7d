#pragma once
// Keeps a UI-space object over a world target: at each physics step it takes
// the target's active state, and late in each frame it is placed where the
// main camera sees the target (plus Offset), in the UI camera's world.

#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"
#include "engine/Vector3.h"
#include "toolkit/input/UICamera.h"

namespace engine {
template <typename T>
class Fields;
}

class Efx_FollowAvatar : public engine::SwitchableComponent {
public:
    engine::Vector3 Offset;
    engine::Ref<toolkit::UICamera> m_camera;

    engine::GameObject* GetGoTarget() const { return m_target.get(); }
    // Also places the object at once.
    void SetGoTarget(engine::GameObject* target);

    static void DeclareFields(engine::Fields<Efx_FollowAvatar>& f);

protected:
    void FixedStep() override;
    void LateFrame() override;

private:
    void Place();
    engine::Ref<engine::GameObject> m_target;
    engine::Vector3 m_uiPos;
    engine::Vector3 m_lastPos;
    bool m_firstSet = false;
    bool m_lookedUp = false;
};
