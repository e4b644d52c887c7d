#include "system/world/CAvatar.h"

#include "engine/GameObject.h"
#include "system/ui/input/COnClick.h"

void CAvatar::Awake() {
    m_transform = engine::Ref<engine::Transform>(GetTransform());
    moveMotion = GetComponent<CMoveMotion>();
    if (!moveMotion) moveMotion = GetGameObject()->AddComponent<CMoveMotion>();
}

void CAvatar::OnMouseDownHit(int, const engine::RaycastHit& hit) {
    if (m_id == 0 || !hit.gameObject || hit.gameObject->GetTransform() != m_transform.get()) return;
    if (COnClick* click = COnClick::getInstance()) click->m_clickAvatarUid = m_id;
}
