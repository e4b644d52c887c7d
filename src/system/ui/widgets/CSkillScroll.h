#pragma once
// On a skill button: dragging it turns the wheel (within the turn the
// active buttons allow), the wheel settles on whole button steps after the
// drag, and the button's icon stays upright.

#include "engine/SwitchableComponent.h"
#include "system/ui/widgets/UISkillButtonSystem.h"

class CSkillScroll : public engine::SwitchableComponent {
public:
    static constexpr float ROTATE_SPEED = 30;
    static constexpr float INTERVAL = 30;

    bool mIsDrag = false;
    bool mIsCenter = false;
    engine::Ref<engine::Transform> mParent;
    engine::Ref<UISkillButtonSystem> USKBS_mParent;
    int skillActCount = 0;
    float maxAngle = 0;
    engine::Vector3 skIconVe;
    engine::Vector3 mLastParentAngles;

    // The nearest multiple of 30; a half-way angle goes to the multiple of 60.
    static float SnapTarget(float z);
    engine::Vector3 ClampAngles(engine::Vector3 e);
    void OnDrag(engine::Vector2 delta);
    void OnPress(bool pressed);
    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override;
    void Update() override;
};
