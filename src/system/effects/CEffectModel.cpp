/*
 * Shows an avatar model under this object and lets the user turn it by dragging. A model arrives
 * from Start or SetAssetName, and both hand it to BuildModel, which strips world behaviour,
 * parents and scales it, and sets IsActive. Update does nothing until then; afterwards it keeps
 * the layer right, tracks the drag and writes the yaw to the model. The camera is looked up
 * lazily, because it may not exist yet when the component starts.
 */
#include "system/effects/CEffectModel.h"

#include "engine/CharacterController.h"
#include "engine/ComponentFields.h"
#include "engine/LayerNames.h"
#include "engine/Physics.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/util/Util.h"
#include "system/effects/FXController.h"
#include "system/ui/widgets/UICamCtrl.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarManager.h"
#include "system/world/InputMotion.h"

namespace {

// Effects of a world avatar that do not belong in a preview.
bool PreviewDropsEffect(const std::string& name) {
    for (const char* part : {"efx_guanghun", "efx_zhujuejiaodiguangquan", "attack"}) {
        // Matches anywhere in the name, so "efx_attack_01" is dropped as well as "attack".
        if (name.find(part) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

CEffectModel::CEffectModel() = default;
CEffectModel::~CEffectModel() = default;

void CEffectModel::DeclareFields(engine::Fields<CEffectModel>& f) {
    f.Field("speedRoate", &CEffectModel::speedRoate)
        .Field("initAssetName", &CEffectModel::initAssetName)
        .Field("modelPos", &CEffectModel::modelPos)
        .Field("m_layerName", &CEffectModel::m_layerName)
        .Field("transformScale", &CEffectModel::transformScale);
}

void CEffectModel::FindCamera() {
    // Members already found are kept, so repeated calls fill in just what is still missing.
    // BuildModel calls this again while there is no camera controller.
    if (!UIAvatarCamera) {
        if (engine::Ref<engine::GameObject> go = engine::GameObject::Find(kCameraName))
            UIAvatarCamera = go->GetComponent<engine::Camera>();
    }
    if (!m_camCtrl && UIAvatarCamera) m_camCtrl = UIAvatarCamera->GetComponent<UICamCtrl>();
    m_transform = engine::Ref<engine::Transform>(GetTransform());
}

void CEffectModel::Start() {
    FindCamera();
    sourceAngle_y = 0;
    // With no initial name, a model already set through SetAssetName is left alone.
    if (initAssetName.empty()) return;
    avatarModel = CLoaderManager::GetInstance()->LoadSync<engine::GameObject>(initAssetName, true, false, false);
    BuildModel();
}

void CEffectModel::OnDestroy() {
    // The component owns its model and destroys it along with itself.
    if (avatarModel) engine::GameObject::Destroy(avatarModel);
    avatarModel = nullptr;
}

void CEffectModel::SetAssetName(const std::string& value) {
    m_assetName = value;
    // The old model goes before the new one is loaded, so two previews never stand under this
    // object. An empty name shows a clone obtained from the avatar manager with uid 0 instead of a
    // loaded asset.
    if (avatarModel) engine::GameObject::Destroy(avatarModel);
    avatarModel = nullptr;
    if (!value.empty())
        avatarModel = CLoaderManager::GetInstance()->LoadSync<engine::GameObject>(value, true, false, false);
    else
        avatarModel = CAvatarManager::getInstance()->GetAvatarClone(0);
    BuildModel();
}

void CEffectModel::BuildModel() {
    engine::GameObject* model = avatarModel.get();
    // A failed load ends here; Update tests avatarModel itself before turning it.
    if (!model) return;
    if (!m_camCtrl) FindCamera();
    // The preview neither walks nor collides.
    if (auto cc = model->GetComponent<engine::CharacterController>()) engine::GameObject::DestroyImmediate(cc.get());
    for (const auto& fx : model->GetComponentsInChildren<FXController>(true)) {
        if (fx && fx->GetGameObject() && PreviewDropsEffect(fx->GetGameObject()->GetName())) fx->Recycle(true);
    }
    if (engine::Ref<CAvatar> avatar = model->GetComponent<CAvatar>()) {
        avatar->setAvatarUid(0);
        avatar->DetRigidbody();
        if (avatar->animationMotion) {
            // The preview's attacks reach no server: the first send event of
            // each clip goes, later ones stay.
            for (const auto& clip : avatar->animationMotion->getAnimationAll()) {
                auto& events = clip->m_lstClipEvent;
                for (size_t i = 0; i < events.size(); ++i) {
                    if (events[i] && events[i]->m_strEventID == "FIGHT_SEND") {
                        // Erasing shifts the later events down, so the loop must stop here or step
                        // back; stopping also limits the removal to one event per clip.
                        events.erase(events.begin() + static_cast<long>(i));
                        break;
                    }
                }
            }
        }
    }
    // Kept so that Update can compare layers by number and reassign them only after something has
    // changed the object's layer.
    layerIndex = engine::LayerNames::NameToLayer(m_layerName);
    engine::Transform* t = model->GetTransform();
    // Parented first, since the position and scale set next are relative to this object.
    t->SetParent(GetTransform(), false);
    t->SetLocalPosition(modelPos);
    t->SetLocalScale(transformScale);
    model->SetName(kModelName);
    // The camera follows this object rather than the model, so its target survives a change of
    // model.
    if (m_camCtrl) m_camCtrl->targetTransform = engine::Ref<engine::Transform>(GetTransform());
    Util::ChangeLayer(GetGameObject(), m_layerName);
    IsActive = true;
}

void CEffectModel::Update() {
    if (!IsActive) return;
    engine::GameObject* own = GetGameObject();
    if (own->GetLayer() != layerIndex) Util::ChangeLayer(own, m_layerName);
    if (isDrag) {
        // Once begun, a drag lasts until release, even when the pointer leaves the object.
        if (InputMotion::DeviceInputUp(0)) isDrag = false;
    } else if (InputMotion::DeviceInputDown(0) && UIAvatarCamera) {
        const int back2d = engine::LayerNames::NameToLayer("Back2d");
        const engine::Ray ray = UIAvatarCamera->ScreenPointToRay(InputMotion::DeviceInputPosition());
        // The layer index is checked before the shift, as shifting by a negative number is
        // undefined. The ray sees the Back2d layer alone, and the hit must be this very object for
        // a drag to start.
        if (back2d >= 0 && engine::Physics::Raycast(ray, &hit, kTouchRayLength, 1 << back2d) &&
            hit.gameObject.get() == own) {
            isDrag = true;
            if (avatarModel) sourceAngle_y = avatarModel->GetTransform()->GetEulerAngles().y;
        }
    }
    // With the default speedRoate of 10, a delta of 2 takes 20 degrees off the yaw.
    if (isDrag) sourceAngle_y -= InputMotion::TouchDeltaUpDown() * speedRoate;
    // Written on each active frame, dragging or not, so a rotation given to the model elsewhere
    // does not last.
    if (avatarModel) avatarModel->GetTransform()->SetLocalEulerAngles({0, sourceAngle_y, 0});
}
