/*
 * Runs an avatar's root component. Awake joins the parts: it finds or adds the movement component,
 * gives it the same animation object the avatar uses, and registers for touch picks, which
 * OnDestroy takes back. Update then advances the animation before the movement. Bone anchors are
 * looked up on first use and kept, or filled in one walk by initPoint. The collider is created
 * once from the shared capsule record, while tinting and hiding work on the meshes found at the
 * time of the call.
 */
#include "system/world/CAvatar.h"

#include "engine/CapsuleCollider.h"
#include "engine/CharacterController.h"
#include "engine/GameObject.h"
#include "engine/LayerNames.h"
#include "system/world/CRayCastManager.h"
#include "engine/SkinnedMeshRenderer.h"
#include "system/core/util/Util.h"
#include "system/ui/input/COnClick.h"
#include "system/world/AvatarEffectServices.h"
#include "system/world/CAvatarElementUpdate.h"

namespace {

bool EndsWith(const std::string& s, char c) { return !s.empty() && s.back() == c; }

}  // namespace

CAvatar::CAvatar()
    : avatarCapsule(std::make_shared<AvatarCapsule>()), animationMotion(std::make_shared<CAnimationMotion>()) {}

void CAvatar::Awake() {
    // A second call must do nothing, or the pick listeners would be registered again.
    if (isAwake) return;
    isAwake = true;
    engine::GameObject* go = GetGameObject();
    avatar = engine::Ref<engine::GameObject>(go);
    m_transform = engine::Ref<engine::Transform>(GetTransform());
    moveMotion = GetComponent<CMoveMotion>();
    if (!moveMotion) moveMotion = go->AddComponent<CMoveMotion>();
    if (engine::Ref<engine::Animator> a = GetComponent<engine::Animator>()) animationMotion->m_Animation = a;
    // The animator is assigned before this because the clip table comes from its controller. The
    // flag keeps an avatar whose table exists from building it again.
    if (!m_bIsBuild) {
        animationMotion->bulid();
        m_bIsBuild = true;
    }
    animationMotion->onAwake();
    moveMotion->animationMotion = animationMotion;
    moveMotion->m_transform = m_transform;
    for (const char* layer : kPickLayers) {
        CRayCastManager::AddListener(
            layer, {engine::Ref<engine::Object>(this), "OnMouseDownHit",
                    [this](int32_t index, const engine::RaycastHit& hit) { OnMouseDownHit(index, hit); }});
    }
}

// The listeners hold a raw this, so they have to go before the object does. Layer, owner and name
// must match those given in Awake.
void CAvatar::OnDestroy() {
    for (const char* layer : kPickLayers) CRayCastManager::RemoveListener(layer, this, "OnMouseDownHit");
}

void CAvatar::Update() {
    animationMotion->updateAnimation();
    // After the animation, so a move that ends this frame switches the clip
    // the animation has just advanced.
    if (moveMotion) moveMotion->onUpdate();
}

int CAvatar::mLayerInt() const { return engine::LayerNames::NameToLayer(mLayer); }

// The uid is copied into both parts because each works without the avatar; setUid comes last so
// that it runs with the new value in place.
void CAvatar::setAvatarUid(uint32_t value) {
    uid = value;
    if (moveMotion) moveMotion->uid = value;
    animationMotion->uid = value;
    animationMotion->setUid();
}

void CAvatar::setAvatarType(int32_t value) {
    uType = value;
    if (moveMotion) moveMotion->uType = value;
}

engine::Ref<engine::Animator> CAvatar::getAnimator() {
    if (!animation) animation = GetComponent<engine::Animator>();
    return animation;
}

// Returns the cached anchor, or searches by bone name once. When the bone is missing the avatar's
// own transform is cached in its place, so callers still get a position and the search is not
// repeated.
engine::Transform* CAvatar::Anchor(engine::Ref<engine::Transform>& cached, const char* bone) {
    if (cached) return cached.get();
    engine::Transform* found = Util::GetTarnsformByName(GetTransform(), bone);
    cached = engine::Ref<engine::Transform>(found ? found : GetTransform());
    return cached.get();
}

// Bone005 is preferred over Bone002 here, whereas initPoint keeps whichever of the two its walk
// meets last.
engine::Transform* CAvatar::leftWeaponTransform() {
    if (m_leftWeaponTransform) return m_leftWeaponTransform.get();
    engine::Transform* found = Util::GetTarnsformByName(GetTransform(), "Bone005");
    if (!found) found = Util::GetTarnsformByName(GetTransform(), "Bone002");
    m_leftWeaponTransform = engine::Ref<engine::Transform>(found ? found : GetTransform());
    return m_leftWeaponTransform.get();
}

// Does no bone search: until initPoint or the setter supplies a weapon bone, the root stands in
// and is cached.
engine::Transform* CAvatar::rightWeaponTransform() {
    if (!m_rightWeaponTransform) m_rightWeaponTransform = engine::Ref<engine::Transform>(GetTransform());
    return m_rightWeaponTransform.get();
}

// Overwrites anchors that are already cached, including a root standing in for a missing bone.
// Anchors whose bones are not met keep their value.
void CAvatar::initPoint() {
    engine::GameObject* root = GetGameObject();
    if (!root) return;
    const std::string& rootName = root->GetName();
    root->VisitHierarchy(true, [&](engine::GameObject& go) {
        const std::string& n = go.GetName();
        engine::Ref<engine::Transform> t(go.GetTransform());
        if (n == kHeadBone)
            m_headTransform = t;
        else if (n == kHookBone)
            m_hookTransform = t;
        else if (n == kLeftHandBone)
            m_leftTransform = t;
        else if (n == kRightHandBone)
            m_rightTransform = t;
        else if (n == "Bone002" || n == "Bone005")
            m_leftWeaponTransform = t;
        else if ((n == "Bone001" && EndsWith(rootName, '1')) || (n == "Bone025" && EndsWith(rootName, '2')))
            m_rightWeaponTransform = t;
        return true;
    });
}

void CAvatar::unserialMarkPoint(const std::string& names) {
    std::vector<std::string> left;
    size_t start = 0;
    // Splits at ';' and drops empty pieces: "a;;b" gives "a" and "b". The last piece needs no ';'
    // because the end of the text closes it.
    while (start <= names.size()) {
        size_t end = names.find(';', start);
        if (end == std::string::npos) end = names.size();
        if (end > start) left.push_back(names.substr(start, end - start));
        start = end + 1;
    }
    engine::GameObject* root = GetGameObject();
    if (!root || left.empty()) return;
    // Each name is used up by the first object that bears it, so a name listed twice takes two
    // objects. Marks are appended in the order of the walk, not of the list, and the walk ends
    // once no name is left.
    root->VisitHierarchy(false, [&](engine::GameObject& go) {
        for (auto it = left.begin(); it != left.end(); ++it) {
            if (*it != go.GetName()) continue;
            lstMarkPoint.emplace_back(&go);
            // Erasing invalidates the iterator, so the loop must be left at once.
            left.erase(it);
            break;
        }
        return !left.empty();
    });
}

void CAvatar::InitElementUpdate() {
    engine::GameObject* go = GetGameObject();
    if (!go) return;
    engine::Ref<CAvatarElementUpdate> e = GetComponent<CAvatarElementUpdate>();
    if (!e) e = go->AddComponent<CAvatarElementUpdate>();
    avatarElementUpdate = e;
    e->uid = uid;
    // SetAvatar records the transforms present now, so the skeleton has to be complete before this
    // call.
    e->SetAvatar(go);
}

void CAvatar::SetCapsuleController(int32_t type) {
    // The type decides which collider is created, so once one exists a new value is stored without
    // replacing it.
    avatarCapsule->capsuleType = type;
    if (!m_capsuleController) InitCapsuleController();
}

void CAvatar::InitCapsuleController() {
    if (m_capsuleController) return;
    engine::GameObject* go = GetGameObject();
    if (!go) return;
    const AvatarCapsule& cap = *avatarCapsule;
    if (cap.capsuleType == AvatarCapsule::ColliderCapsule) {
        engine::Ref<engine::CapsuleCollider> c = go->AddComponent<engine::CapsuleCollider>();
        c->SetHeight(cap.height);
        c->SetCenter(cap.center);
        c->SetRadius(cap.radius);
        m_capsuleController = c;
    } else if (cap.capsuleType == AvatarCapsule::ControllerCapsule) {
        // An existing controller is reused and resized, and the movement part gets it as well. A
        // type that matches neither branch creates nothing, which leaves a later call free to do
        // so.
        engine::Ref<engine::CharacterController> c = GetComponent<engine::CharacterController>();
        if (!c) c = go->AddComponent<engine::CharacterController>();
        c->SetHeight(cap.height);
        c->SetCenter(cap.center);
        c->SetRadius(cap.radius);
        if (moveMotion) moveMotion->m_characterController = c;
        m_capsuleController = c;
    }
}

// Applies changed dimensions to a character controller; a plain capsule collider keeps the size it
// was created with.
void CAvatar::UpdataCapsuleController() {
    engine::Ref<engine::CharacterController> c = GetComponent<engine::CharacterController>();
    if (!c) return;
    c->SetHeight(avatarCapsule->height);
    c->SetCenter(avatarCapsule->center);
    c->SetRadius(avatarCapsule->radius);
}

void CAvatar::SetLayer(const std::string& layerName) {
    const int layer = engine::LayerNames::NameToLayer(layerName);
    // A negative number means the name is no known layer, and the object then stays where it is.
    if (engine::GameObject* go = GetGameObject(); go && layer >= 0) go->SetLayer(layer);
}

void CAvatar::ClearWeaponTransform() {
    engine::Transform* weapon = m_rightWeaponTransform.get();
    // When the root stands in for the weapon bone nothing is recycled, as its effects are not the
    // weapon's.
    if (!weapon || weapon == GetTransform()) return;
    if (AvatarEffectServices* efx = AvatarEffectServices::Quiet()) efx->RecycleEffects(weapon->GetGameObject(), true);
}

void CAvatar::SetDie(bool isDie, uint32_t, bool) { animationMotion->isDie = isDie; }

void CAvatar::IsVisible(bool isShow) {
    engine::GameObject* root = GetGameObject();
    if (!root) return;
    for (const auto& r : root->GetComponentsInChildren<engine::SkinnedMeshRenderer>(false)) {
        // Renderers whose object name starts with "W0" keep their current state, whether the
        // avatar is shown or hidden.
        if (r->GetGameObject()->GetName().starts_with("W0")) continue;
        r->SetEnabled(isShow);
    }
    IsWingVisible(isShow);
}

void CAvatar::IsWingVisible(bool isShow) {
    engine::GameObject* root = GetGameObject();
    AvatarEffectServices* efx = AvatarEffectServices::Quiet();
    if (!root || !efx) return;
    for (const auto& fx : efx->EffectObjects(root, false)) {
        if (!fx || fx->GetName().find("_chibang_") == std::string::npos) continue;
        engine::Transform* t = fx->GetTransform();
        // Switches the direct children and leaves the effect object's own active state alone.
        for (int i = 0; i < t->GetChildCount(); ++i) t->GetChild(i)->GetGameObject()->SetActive(isShow);
    }
}

std::vector<engine::Ref<engine::Material>> CAvatar::TintMaterials(const std::string& shaderName) {
    std::vector<engine::Ref<engine::Material>> out;
    engine::GameObject* root = GetGameObject();
    if (!root) return out;
    for (const auto& r : root->GetComponentsInChildren<engine::SkinnedMeshRenderer>(false)) {
        for (const auto& m : r->GetMaterials()) {
            if (m && m->GetShader() && m->GetShader()->GetName() == shaderName) out.push_back(m);
        }
    }
    return out;
}

// Works on the renderers' own material instances, so other avatars with the same shared material
// keep their colour.
void CAvatar::ChangeColor(engine::Color color, const std::string& shaderName) {
    for (const auto& m : TintMaterials(shaderName)) m->SetColor("_Color", color);
}

void CAvatar::ChangeBrightness(float value, const std::string& shaderName) {
    for (const auto& m : TintMaterials(shaderName)) m->SetFloat("_FinalPower", value);
}

float CAvatar::GetBrightness(const std::string& shaderName) {
    const auto mats = TintMaterials(shaderName);
    // The first match speaks for all of them; 1 is the answer when no material uses the shader.
    return mats.empty() ? 1.0f : mats.front()->GetFloat("_FinalPower");
}

void CAvatar::OnMouseDownHit(int, const engine::RaycastHit& hit) {
    // Picks on the listened layers can concern other objects, so each avatar filters for itself.
    // The hit must be on the root object, not a child, and an avatar with uid 0 cannot be picked.
    if (uid == 0 || !hit.gameObject || hit.gameObject->GetTransform() != m_transform.get()) return;
    if (COnClick* click = COnClick::getInstance()) click->m_clickAvatarUid = uid;
}
