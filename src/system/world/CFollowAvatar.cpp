/*
 * Each late frame the bar looks up its avatar by uid, chooses a layer, and only when it is to be
 * drawn moves to the projected point. The projection runs from world space through the main
 * camera's viewport into the head camera's world space, so placing needs both cameras. The isFirst
 * flag, cleared on every enable, makes the local player's bar jump to its place once before it
 * starts easing.
 */
#include "system/world/CFollowAvatar.h"

#include "engine/ComponentFields.h"
#include "engine/FloatMath.h"
#include "engine/Time.h"
#include "system/core/scene/CCamera.h"
#include "system/core/util/UtilGameObject.h"
#include "system/world/CAvatarManager.h"

void CFollowAvatar::DeclareFields(engine::Fields<CFollowAvatar>& f) {
    f.Field("HIDE_DISTANCE", &CFollowAvatar::HIDE_DISTANCE)
        .Field("LAYER_HIDE", &CFollowAvatar::LAYER_HIDE)
        .Range(0, 31)
        .Field("LAYER_HEAD", &CFollowAvatar::LAYER_HEAD)
        .Range(0, 31)
        .Field("LAYER_HEAD_HIDE", &CFollowAvatar::LAYER_HEAD_HIDE)
        .Range(0, 31)
        .Field("uid", &CFollowAvatar::uid)
        .Field("offsetH", &CFollowAvatar::offsetH)
        .Field("offsetX", &CFollowAvatar::offsetX)
        .Field("offsetY", &CFollowAvatar::offsetY)
        .Field("offsetZ", &CFollowAvatar::offsetZ);
}

engine::Ref<CFollowAvatar> CFollowAvatar::Get(engine::Transform* tf) {
    return tf ? tf->GetComponent<CFollowAvatar>() : nullptr;
}

// Fills only the references that are still empty, so LateFrame can repeat it every frame to cover
// a camera holder that appears after Awake.
void CFollowAvatar::FindCameras() {
    CCamera* holder = CCamera::getInstance();
    if (!holder) return;
    if (!gameCamera) gameCamera = holder->mainCamera;
    if (!headCamera) headCamera = holder->headCamera;
}

void CFollowAvatar::Awake() { FindCameras(); }

void CFollowAvatar::OnEnable() { isFirst = false; }

bool CFollowAvatar::IsInView(engine::Vector3 worldPos) const {
    if (!gameCamera) return false;
    const engine::Transform* cam = gameCamera->GetTransform();
    const engine::Vector3 to = (worldPos - cam->GetPosition()).normalized();
    // The dot product is the cosine of the angle to the camera's forward axis: positive below 90
    // degrees, and 0 for a point exactly sideways, which counts as out of view.
    return engine::Vector3::Dot(cam->GetForward(), to) > 0;
}

void CFollowAvatar::LateFrame() {
    CAvatarManager* mgr = CAvatarManager::getInstance();
    CAvatar* me = mgr->m_myselfAvatar.get();
    if (!me) return;
    mAvatar = engine::Ref<CAvatar>(mgr->GetCAvatar(uid));
    if (!mAvatar) {
        // Nothing in this class enables the bar again, so whoever assigns a uid whose avatar
        // appears later must also enable the component.
        SetEnabled(false);
        return;
    }
    engine::GameObject* go = GetGameObject();
    if (go->GetLayer() == LAYER_HIDE) return;
    FindCameras();
    const bool myself = mAvatar.get() == me;
    const engine::Vector3 at = mAvatar->GetTransform()->GetPosition();
    int layer = LAYER_HEAD;
    if (!myself) {
        distance = engine::Vector3::Distance(me->GetTransform()->GetPosition(), at);
        const bool shown =
            distance < float(HIDE_DISTANCE) && IsInView(at) && mAvatar->GetGameObject()->IsActiveInHierarchy();
        layer = shown ? LAYER_HEAD : LAYER_HEAD_HIDE;
    }
    curLayer = layer;
    // The change walks the whole subtree, so it runs only when the layer really differs.
    if (go->GetLayer() != layer) UtilGameObject::ChangeLayerRecursively(GetTransform(), layer);
    if (layer == LAYER_HEAD) Place(myself);
}

void CFollowAvatar::Place(bool myself) {
    if (!gameCamera || !headCamera) return;
    engine::Transform* self = GetTransform();
    m_posA = mAvatar->GetTransform()->GetPosition() + engine::Vector3(0, offsetH + offsetY, 0);
    m_posB = gameCamera->WorldToViewportPoint(m_posA);
    m_posC = headCamera->ViewportToWorldPoint(m_posB);
    if (!myself) {
        self->SetPosition(m_posC);
        // The world position is set first so that the parent's transform yields the matching local
        // x and y; then offsetX is added and the projected depth is replaced by offsetZ.
        const engine::Vector3 l = self->GetLocalPosition();
        self->SetLocalPosition({l.x + offsetX, l.y, offsetZ});
        return;
    }
    // The projected point in the bar's parent space: the local position that
    // would put the bar on it.
    const engine::Transform* parent = self->GetParent();
    const engine::Vector3 v = parent ? parent->InverseTransformPoint(m_posC) : m_posC;
    const engine::Vector3 target(v.x + offsetX, v.y + kMyselfRaise, offsetZ);
    if (!isFirst) {
        self->SetLocalPosition(target);
        isFirst = true;
        return;
    }
    // The factor closes part of the remaining gap each frame: at 0.02 seconds it is 0.04, so a gap
    // of 1 shrinks to 0.96.
    const float y = engine::FloatMath::Lerp(self->GetLocalPosition().y, target.y, 2 * engine::Time::GetDeltaTime());
    self->SetLocalPosition({0, y, offsetZ});
}
