/*
 * Mouse messages store the drag in axisX and cXY, and Update turns the object by axisX times a
 * factor. The factor is speed while dragging and falls frame by frame after the release.
 */
#include "system/ui/widgets/CDragRotate.h"

#include <cmath>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/MouseMessage.h"
#include "engine/Time.h"

void CDragRotate::DeclareFields(engine::Fields<CDragRotate>& f) {
    f.Field("speed", &CDragRotate::speed).Field("limtInertiaSpeed", &CDragRotate::limtInertiaSpeed);
}

// Zeroing the axes makes a press stop an object that is still coasting.
void CDragRotate::OnMouseDown() { axisX = axisY = 0; }

void CDragRotate::OnMouseDrag() {
    onDrag = true;
    axisX = -engine::Input::GetAxis("Mouse X");
    axisY = engine::Input::GetAxis("Mouse Y");
    cXY = std::sqrt(axisX * axisX + axisY * axisY);
    // cXY divides the slow-down in Update, so it must not be 0, and its cap limits the coasting:
    // at speed 3, cXY 2 loses 7.5 per second and stops after about 0.4 s.
    if (cXY == 0) cXY = 1;
    if (cXY > limtInertiaSpeed) cXY = limtInertiaSpeed;
}

bool CDragRotate::ReceiveMessage(std::string_view name, const engine::MessageArg&) {
    if (name == engine::MouseMessage::Down) return OnMouseDown(), true;
    if (name == engine::MouseMessage::Drag) return OnMouseDrag(), true;
    return false;
}

void CDragRotate::Update() {
    float s = 0;
    if (onDrag)
        s = speed;
    else if (tempSpeed > 0 && cXY != 0)
        s = tempSpeed - speed * engine::Time::GetDeltaTime() * 5 / cXY;
    tempSpeed = s;
    GetTransform()->Rotate(engine::Vector3::up(), axisX * s, engine::Space::World);
    // Checked after the turn, so the release frame leaves tempSpeed at speed for the coasting to
    // start from.
    if (!engine::Input::GetMouseButton(0)) onDrag = false;
}
