/*
 * Copies the camera's rotation on enable and in each late frame, which also rescales the object by
 * distance. The reference distance is static, with 0 meaning not measured yet, and no billboard is
 * scaled until one directly under the local player has measured it.
 */
#include "system/world/CLookCamera.h"

#include "engine/Camera.h"
#include "engine/ComponentFields.h"
#include "system/core/scene/CCamera.h"
#include "system/world/CAvatarManager.h"

float CLookCamera::mMainDisToCamera = 0;

void CLookCamera::DeclareFields(engine::Fields<CLookCamera>& f) {
    f.Field("scaleRadio", &CLookCamera::scaleRadio).Field("rangeRadio", &CLookCamera::rangeRadio);
}

// The transform is looked up only while the reference is empty; the camera holder's main camera
// comes first, the engine's main camera second.
void CLookCamera::FindCamera() {
    if (mTfCamera) return;
    engine::Camera* cam = nullptr;
    if (CCamera* holder = CCamera::getInstance(); holder && holder->mainCamera) cam = holder->mainCamera.get();
    if (!cam) cam = engine::Camera::GetMain().get();
    if (cam) mTfCamera = engine::Ref<engine::Transform>(cam->GetTransform());
}

void CLookCamera::Face() {
    if (mTfCamera) GetTransform()->SetRotation(mTfCamera->GetRotation());
}

void CLookCamera::OnEnable() {
    FindCamera();
    Face();
}

void CLookCamera::LateFrame() {
    FindCamera();
    Face();
    Scale();
}

void CLookCamera::Scale() {
    if (!mTfCamera) return;
    engine::Transform* self = GetTransform();
    const float d = engine::Vector3::Distance(self->GetPosition(), mTfCamera->GetPosition());
    if (mMainDisToCamera == 0) {
        // The first billboard hung straight under the local player measures it for all.
        CAvatar* me = CAvatarManager::getInstance()->m_myselfAvatar.get();
        if (me && self->GetParent() == me->GetTransform()) mMainDisToCamera = d;
    }
    if (mMainDisToCamera <= 0) return;
    mSelfDisToCamera = d;
    const float ratio = d / mMainDisToCamera;
    // With the default ratios and a reference of 10, a distance of 15 gives 1.5 * 0.8 = 1.2. Up to
    // 11, and from 20 on, the last scale is kept.
    if (d > mMainDisToCamera * rangeRadio && ratio < 2)
        self->SetLocalScale(engine::Vector3::one() * (ratio * scaleRadio));
}
