#include "system/world/CTower.h"

#include "engine/ComponentFields.h"
#include "system/lua/CLuaManager.h"
#include "system/world/CAvatarManager.h"

void CTower::DeclareFields(engine::Fields<CTower>& f) {
    f.Field("m_Huan", &CTower::m_Huan)
        .OwnTree()
        .Field("m_ShuiJing", &CTower::m_ShuiJing)
        .OwnTree()
        .Field("m_Transform", &CTower::m_Transform)
        .OwnTree();
}

void CTower::Start() {
    m_Transform = engine::Ref<engine::Transform>(GetTransform());
    tweenPosition = GetComponent<toolkit::PositionTween>();
    std::shared_ptr<CTower*> self = m_self;
    if (tweenPosition)
        tweenPosition->onFinished.Add([self] {
            if (*self) (*self)->TowerTweenEnd();
        });
    if (m_Huan) {
        huanPosition = m_Huan->GetComponent<toolkit::PositionTween>();
        if (huanPosition)
            huanPosition->onFinished.Add([self] {
                if (*self) (*self)->RingEnd();
            });
    }
    if (CLuaManager* lua = CLuaManager::getInstance()) lua->callFunction(kRebirth);
}

// The tween moves the tower in its own space (local unless worldSpace).
engine::Vector3 CTower::Position() const {
    if (!m_Transform) return {};
    return tweenPosition && tweenPosition->worldSpace ? m_Transform->GetPosition() : m_Transform->GetLocalPosition();
}

void CTower::Place(engine::Vector3 p) {
    if (!m_Transform) return;
    if (tweenPosition && tweenPosition->worldSpace)
        m_Transform->SetPosition(p);
    else
        m_Transform->SetLocalPosition(p);
}

void CTower::Recreate() {
    CAvatarManager* avatars = CAvatarManager::getInstance();
    avatars->RemoveAvatar(uid);
    avatars->CreateAvatar(data);
}

void CTower::Die(uint32_t towerUid, const std::string&, std::shared_ptr<CAvatarData> record, bool isFirst) {
    uid = towerUid;
    data = std::move(record);
    if (isFirst) {
        // Nothing is left to finish: a later rise must not create it again.
        isDie = false;
        Recreate();
        return;
    }
    isDie = true;
    if (m_ShuiJing) m_ShuiJing->GetGameObject()->SetActive(false);
    if (!m_Huan || !m_Huan->GetGameObject()->IsActiveInHierarchy() || !huanPosition) {
        RingEnd();
        return;
    }
    huanPosition->SetEnabled(true);
    huanPosition->ResetToBeginning();
    huanPosition->PlayForward();
}

void CTower::RingEnd() {
    if (m_Huan && huanPosition) {
        m_Huan->SetLocalPosition(huanPosition->from);
        huanPosition->SetEnabled(false);
    }
    startPos = Position();
    endPos = startPos - engine::Vector3(0, kSink, 0);
    TowerRun();
}

void CTower::TowerRun() {
    Place(startPos);
    if (!tweenPosition) return;
    tweenPosition->SetEnabled(true);
    tweenPosition->from = startPos;
    tweenPosition->to = endPos;
    tweenPosition->ResetToBeginning();
    tweenPosition->PlayForward();
}

void CTower::TowerTweenEnd() {
    if (!isDie) return;
    isDie = false;
    if (tweenPosition) tweenPosition->SetEnabled(false);
    if (m_ShuiJing) m_ShuiJing->GetGameObject()->SetActive(true);
    Recreate();
}

void CTower::Born() {
    endPos = Position();
    startPos = endPos - engine::Vector3(0, kRise, 0);
    TowerRun();
}

void CTower::SetTowerInfo(int type) {
    if (!m_Transform) m_Transform = engine::Ref<engine::Transform>(GetTransform());
    if (type == 1) {
        scale = {1, 1, 1};
        if (m_Huan) m_Huan->GetGameObject()->SetActive(true);
    } else if (type == 0) {
        if (m_Huan) m_Huan->GetGameObject()->SetActive(false);
        scale = {0.8f, 0.8f, 0.8f};
    } else {
        return;
    }
    m_Transform->SetLocalScale(scale);
}
