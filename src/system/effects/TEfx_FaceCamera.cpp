/*
 * Copies the camera's angles once per enable, so later camera turns are not followed until
 * re-enabled.
 */
#include "system/effects/TEfx_FaceCamera.h"

#include "engine/Camera.h"
#include "engine/Transform.h"

void TEfx_FaceCamera::OnEnable() {
    engine::Ref<engine::Camera> main = engine::Camera::GetMain();
    if (main && main->GetTransform() && GetTransform())
        GetTransform()->SetEulerAngles(main->GetTransform()->GetEulerAngles());
}
