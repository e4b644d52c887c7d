#include "system/world/CamCtrl.h"

#include "engine/Time.h"
#include "system/core/scene/ManagerHost.h"

engine::Ref<CamCtrl> CamCtrl::g_instance;

CamCtrl* CamCtrl::getInstance() { return ManagerOnMainCamera(g_instance, true); }

void CamCtrl::Awake() { m_transform = engine::Ref<engine::Transform>(GetTransform()); }

engine::Camera* CamCtrl::GetCamera() const {
    if (engine::Ref<engine::Camera> c = GetComponent<engine::Camera>()) return c.get();
    if (CCamera* holder = CCamera::getInstance(); holder && holder->mainCamera) return holder->mainCamera.get();
    return engine::Camera::GetMain().get();
}

void CamCtrl::SetDistanceAvatar(float pVal) {
    m_activeDisOfAvatar = (pVal - 1) * 0.5f;
    m_activeDisOfStaticAvatar = (pVal - 1) / 1.5f;
}

void CamCtrl::SetVisibleRange(float pVal) {
    if (!m_viewRange) m_viewRange.emplace(32, 0.0f);
    m_visibleRange = pVal;
    (*m_viewRange)[kRangeLayer] = pVal;
    (*m_viewRange)[kFarRangeLayer] = pVal + kFarRangeExtra;
    if (engine::Camera* cam = GetCamera()) cam->SetLayerCullDistances(*m_viewRange);
}

void CamCtrl::SetFieldOfView(float pVal) {
    if (engine::Camera* cam = GetCamera()) cam->SetFieldOfView(pVal);
}

void CamCtrl::SetIsFollow(bool on) {
    isFollow = on;
    if (on || !m_viewRange) return;
    m_viewRange.reset();
    if (engine::Camera* cam = GetCamera()) cam->SetLayerCullDistances(std::vector<float>(32, 0.0f));
}

void CamCtrl::LateFrame() {
    if (!targetTransform || !isFollow || !m_transform) return;
    Follow();
    if (shakeOrder && shakeOrder->isShake) Shake(*shakeOrder);
}

void CamCtrl::Follow() {
    const engine::Vector3 target = targetTransform->GetPosition();
    m_transform->SetPosition(target - engine::Vector3::forward() * m_distance);
    m_transform->RotateAround(target, tmpPos, m_rotationX);
    m_transform->LookAt(target + engine::Vector3::up() * m_targetDisUp);
}

void CamCtrl::Shake(ShakeOrder& o) {
    if (o.delay > 0) {
        o.delay -= engine::Time::GetDeltaTime();
        return;
    }
    o.shakeTimes -= engine::Time::GetDeltaTime();
    // The placement has just put the camera in its place, so the pattern's
    // whole offset applies on every frame (not its change since the last).
    auto step = [this](int times, int& life, int& direction, float amplitude, float& out) {
        if (times != life) return;
        out = amplitude * offset[((direction % 4) + 4) % 4];
        ++direction;
        life = 0;
    };
    step(o.shakeXTimes, o.shakeXLife, o.directionX, o.shakeX, deltaPos.x);
    step(o.shakeYTimes, o.shakeYLife, o.directionY, o.shakeY, deltaPos.y);
    step(o.shakeZTimes, o.shakeZLife, o.directionZ, o.shakeZ, deltaPos.z);
    ++o.shakeXLife;
    ++o.shakeYLife;
    ++o.shakeZLife;
    m_transform->SetLocalPosition(m_transform->GetLocalPosition() + deltaPos);
    if (o.shakeTimes <= 0) {
        o.reset();
        // The next shake starts from no offset.
        deltaPos = engine::Vector3();
    }
}
