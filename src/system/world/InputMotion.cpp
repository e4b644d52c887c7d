#include "system/world/InputMotion.h"

#include "engine/Input.h"

engine::Vector3 InputMotion::lastDownPosition;

bool InputMotion::DeviceInputDown(int) {
    if (engine::Input::GetTouchCount() != 1) return false;
    const engine::Touch t = engine::Input::GetTouch(0);
    if (t.phase != engine::TouchPhase::Began) return false;
    lastDownPosition = {t.position.x, t.position.y, 0};
    return true;
}

bool InputMotion::DeviceInputUp(int) {
    return engine::Input::GetTouchCount() == 1 && engine::Input::GetTouch(0).phase == engine::TouchPhase::Ended;
}

engine::Vector3 InputMotion::DeviceInputPosition() {
    if (engine::Input::GetTouchCount() == 0) return engine::Vector3::zero();
    const engine::Touch t = engine::Input::GetTouch(0);
    return {t.position.x, t.position.y, 0};
}
