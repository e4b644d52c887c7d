/*
 * Projects the target's world position to the screen through the main camera and back into the
 * world through a UI camera, then moves this object there. SetGoTarget and LateFrame both go
 * through Place, which does nothing until the target and both cameras exist.
 */
#include "system/effects/Efx_FollowAvatar.h"

#include "engine/Camera.h"
#include "engine/ComponentFields.h"
#include "engine/Transform.h"

namespace {
// A fixed layer number, not looked up by name; as a mask bit it is 1 << 9, or 512.
constexpr int kUiEffectLayer = 9;
}

void Efx_FollowAvatar::DeclareFields(engine::Fields<Efx_FollowAvatar>& f) {
    f.Field("Offset", &Efx_FollowAvatar::Offset);
}

void Efx_FollowAvatar::SetGoTarget(engine::GameObject* target) {
    m_target = engine::Ref<engine::GameObject>(target);
    Place();
}

void Efx_FollowAvatar::FixedStep() {
    engine::GameObject* go = GetGameObject();
    if (!m_target || !go) return;
    if (go->GetActiveSelf() != m_target->IsActiveInHierarchy()) go->SetActive(m_target->IsActiveInHierarchy());
}

void Efx_FollowAvatar::LateFrame() { Place(); }

void Efx_FollowAvatar::Place() {
    if (!m_target || !GetTransform()) return;
    if (!m_lookedUp) {
        // Set before the search, so the camera list is scanned once only, even if no camera draws
        // the layer.
        m_lookedUp = true;
        for (toolkit::UICamera* c : toolkit::UICamera::list()) {
            engine::Camera* cam = c ? c->cachedCamera() : nullptr;
            if (cam && (cam->GetCullingMask() & (1 << kUiEffectLayer))) {
                m_camera = engine::Ref<toolkit::UICamera>(c);
                break;
            }
        }
    }
    engine::Ref<engine::Camera> main = engine::Camera::GetMain();
    engine::Camera* ui = m_camera ? m_camera->cachedCamera() : nullptr;
    if (!main || !ui) return;
    const engine::Vector3 screen = main->WorldToScreenPoint(m_target->GetTransform()->GetPosition() + Offset);
    const engine::Vector3 world = ui->ScreenToWorldPoint(screen);
    // Depth is dropped so that the object stays on the UI plane at z 0.
    m_uiPos = {world.x, world.y, 0};
    m_lastPos = m_uiPos;
    m_firstSet = true;
    GetTransform()->SetPosition(m_uiPos);
}
