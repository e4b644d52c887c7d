#pragma once
// A tower on the war map: it rises when born; when it dies its ring drops
// back, it sinks 3 units, and its avatar is created again from the record
// through the registry. Tween durations and curves come from the scene.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/SwitchableComponent.h"
#include "engine/Transform.h"
#include "system/world/CAvatarData.h"
#include "toolkit/tweens/PositionTween.h"

class CTower : public engine::SwitchableComponent {
public:
    static constexpr float kSink = 3;
    static constexpr float kRise = 5;
    static constexpr const char* kRebirth = "war_main.Rebirth";

    engine::Ref<engine::Transform> m_Huan;
    engine::Ref<engine::Transform> m_ShuiJing;
    engine::Ref<engine::Transform> m_Transform;
    engine::Ref<toolkit::PositionTween> huanPosition;
    engine::Ref<toolkit::PositionTween> tweenPosition;
    uint32_t uid = 0;
    std::shared_ptr<CAvatarData> data;
    engine::Vector3 startPos, endPos;
    bool isDie = false;
    engine::Vector3 scale{1, 1, 1};

    // isFirst: the avatar is created again at once, nothing moves. The asset
    // name is not used.
    void Die(uint32_t towerUid, const std::string& assetName, std::shared_ptr<CAvatarData> record, bool isFirst);
    void Born();
    // 1: full size with the ring; 0: smaller, without it; others: nothing.
    void SetTowerInfo(int type);

    static void DeclareFields(engine::Fields<CTower>& f);

protected:
    void Start() override;
    void OnDestroy() override { *m_self = nullptr; }

private:
    void RingEnd();
    void TowerRun();
    void TowerTweenEnd();
    void Recreate();
    engine::Vector3 Position() const;
    void Place(engine::Vector3 p);
    // What the tweens' finish handlers reach this tower by: cleared when it
    // goes, and no handle that would keep it alive.
    std::shared_ptr<CTower*> m_self = std::make_shared<CTower*>(this);
};
