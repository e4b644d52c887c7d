/*
 * Rebuilds the camera's pose from the target each frame, so the tilt never adds up.
 */
#pragma once
// Keeps a camera at a fixed distance and elevation, looking at a target.

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"

class UICamCtrl : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<UICamCtrl>& f);

    engine::Ref<engine::Transform> targetTransform;
    float m_distance = 8;
    float m_rotationX = 45;
    // The axis of the swing, not a position.
    engine::Vector3 tmpPos{1, 0, 0};

protected:
    void Update() override {
        if (!targetTransform) return;
        engine::Transform* t = GetTransform();
        const engine::Vector3 at = targetTransform->GetPosition();
        // With the defaults, 8 behind the target swung by 45 degrees ends about 5.66 above and
        // 5.66 behind.
        t->SetPosition(at - engine::Vector3(0, 0, 1) * m_distance);
        t->LookAt(at);
        t->RotateAround(at, tmpPos, m_rotationX);
    }
};
