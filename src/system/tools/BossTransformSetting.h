#pragma once
// A readout of the boss portrait in the boss views: its rotation and scale,
// with buttons that shrink and grow it by one, for tuning portraits by eye.

#include <string>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/Transform.h"

class BossTransformSetting : public engine::SwitchableComponent {
public:
    float Scale = 0;
    float Rotation = 0;
    bool IsOpen = false;
    std::vector<std::string> BossType = {"ui_boss_online", "ui_boss_field", "ui_boss_private", "ui_boss_right",
                                         "ui_boss_ancient"};
    engine::Ref<engine::Transform> MainTrans;
    engine::Ref<engine::Transform> BossUI;
    std::vector<engine::Ref<engine::Transform>> BossParents;
    engine::Ref<engine::Transform> BossTrans;
    float hight = 0.06f;

protected:
    void Start() override;
    void Update() override;
    void OnImmediateGui() override;
};
