/*
 * Polls the joystick each frame and turns and shows the arrow to match, writing rotation and alpha
 * back to rest when no step can be made.
 */
#include "system/ui/input/CJoyArrow.h"

#include "engine/GameObject.h"
#include "system/ui/input/CJoySystem.h"

void CJoyArrow::Update() {
    CJoySystem* joy = CJoySystem::getInstance();
    if (!joy || !joy->IsActive()) return;
    const engine::Vector3 dir = joy->Direction();
    const bool show = joy->IsPress() && joy->IsCanMove && dir != engine::Vector3::zero();
    engine::Transform* t = GetTransform();
    if (show) {
        // Angle gives 0 to 180 without a side, so dir.x supplies the sign: pointing right gives
        // 90, turned to -90.
        float a = engine::Vector3::Angle(engine::Vector3::up(), dir);
        if (dir.x >= 0) a = -a;
        t->SetLocalRotation(engine::Quaternion::identity());
        t->Rotate(engine::Vector3::forward(), a);
    } else if (t->GetLocalRotation() != engine::Quaternion::identity()) {
        t->SetLocalRotation(engine::Quaternion::identity());
    }
    if (arrowSprite) {
        const float alpha = show ? 1.0f : 0.0f;
        if (arrowSprite->alpha() != alpha) arrowSprite->SetAlpha(alpha);
    }
}
