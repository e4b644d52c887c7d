#pragma once
// The component on the root object of every avatar: its uid and type, its
// movement and animation parts, its collider dimensions, the bone anchors
// effects and head bars attach to, the layer it shows on, the touch pick,
// and the tint and hiding of its meshes. Each frame it advances the
// animation. It travels with its object through the object pool: a reused
// avatar keeps its clip table and anchors and only gets a new uid and type.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Collider.h"
#include "engine/Color.h"
#include "engine/RaycastHit.h"
#include "engine/SwitchableComponent.h"
#include "engine/Transform.h"
#include "system/world/AvatarCapsule.h"
#include "system/world/CAnimationMotion.h"
#include "system/world/CMoveMotion.h"

class CAvatarElementUpdate;

class CAvatar : public engine::SwitchableComponent {
public:
    static constexpr const char* kHeadBone = "Bip001 Head";
    static constexpr const char* kHookBone = "Bip001 Spine1";
    static constexpr const char* kLeftHandBone = "Bip001 L Hand";
    static constexpr const char* kRightHandBone = "Bip001 R Hand";

    CAvatar();

    engine::Ref<CAvatarElementUpdate> avatarElementUpdate;
    bool mIsVisible = true;
    engine::Ref<engine::GameObject> avatar;
    std::string mLayer = "Avatar";
    bool m_bIsBuild = false;
    std::vector<engine::Ref<engine::GameObject>> lstMarkPoint;
    std::shared_ptr<AvatarCapsule> avatarCapsule;
    engine::Ref<CMoveMotion> moveMotion;
    std::shared_ptr<CAnimationMotion> animationMotion;
    engine::Ref<engine::Transform> m_transform;
    engine::Ref<engine::Transform> m_hookTransform, m_headTransform, m_leftTransform, m_rightTransform,
        m_leftWeaponTransform, m_rightWeaponTransform;
    engine::Ref<engine::Collider> m_capsuleController;
    uint32_t uid = 0;
    int32_t uType = 0;
    bool isAwake = false;
    engine::Ref<engine::Animator> animation;

    int mLayerInt() const;
    uint32_t getAvatarUid() const { return uid; }
    void setAvatarUid(uint32_t value);
    int32_t getAvatarType() const { return uType; }
    void setAvatarType(int32_t value);
    engine::Ref<engine::Animator> getAnimator();

    engine::Transform* headTransform() { return Anchor(m_headTransform, kHeadBone); }
    engine::Transform* hookTransform() { return Anchor(m_hookTransform, kHookBone); }
    engine::Transform* leftTransform() { return Anchor(m_leftTransform, kLeftHandBone); }
    engine::Transform* rightTransform() { return Anchor(m_rightTransform, kRightHandBone); }
    engine::Transform* leftWeaponTransform();
    engine::Transform* rightWeaponTransform();
    void setRightWeaponTransform(engine::Transform* t) { m_rightWeaponTransform = engine::Ref<engine::Transform>(t); }

    void InitElementUpdate();
    void SetCapsuleController(int32_t type);
    void UpdataCapsuleController();
    void DetRigidbody() {}
    // The root object alone; mLayer stays.
    void SetLayer(const std::string& layerName);
    void initPoint();
    void unserialMarkPoint(const std::string& names);
    void ClearWeaponTransform();
    void SetDie(bool isDie, uint32_t attackerUid, bool addRigidbody);
    void IsVisible(bool isShow);
    void IsWingVisible(bool isShow);
    void ChangeColor(engine::Color color, const std::string& shaderName);
    void ChangeBrightness(float value, const std::string& shaderName);
    float GetBrightness(const std::string& shaderName);

    // The ray-pick manager's touch ray hit this avatar.
    void OnMouseDownHit(int index, const engine::RaycastHit& hit);

    // The layers whose picks reach OnMouseDownHit.
    static constexpr const char* kPickLayers[] = {"Wall", "Avatar", "AvatarHide"};

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Transform* Anchor(engine::Ref<engine::Transform>& cached, const char* bone);
    void InitCapsuleController();
    // Own material instances of the active skinned meshes whose shader has the name.
    std::vector<engine::Ref<engine::Material>> TintMaterials(const std::string& shaderName);
};
