// The war-map tower: its death (ring back, sink, avatar created again from
// the record), a death with the ring inactive, a first death that creates
// the avatar at once, its rise, and its size by type.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "support/SystemState.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CTower.h"
#include "system/world/WorldComponents.h"
#include "toolkit/tweens/PositionTween.h"

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

namespace {

// Builds a tower with a ring and a crystal as children, both tweens switched off, and registers an
// avatar under uid 7. The tests call Die, Born or SetTowerInfo and watch the tweens, the
// transforms and the manager's create list.
class TowerTest : public support::SystemHarness {
protected:
    void SetUp() override {
        SystemHarness::SetUp();
        log.SetQuiet(true);
        RegisterWorldComponents();
        GameObject::Create("Main Camera");
        Ref<GameObject> t = GameObject::Create("tower");
        ring = GameObject::Create("huan");
        ring->GetTransform()->SetParent(t->GetTransform(), false);
        ring->GetTransform()->SetLocalPosition({0, 1, 0});
        ringTween = ring->AddComponent<toolkit::PositionTween>();
        ringTween->from = {0, 1, 0};
        ringTween->to = {0, 3, 0};
        ringTween->duration = 0.2f;
        ringTween->SetEnabled(false);
        crystal = GameObject::Create("shuijing");
        crystal->GetTransform()->SetParent(t->GetTransform(), false);
        towerTween = t->AddComponent<toolkit::PositionTween>();
        // No end points are set here: Die has to fill them in, and the tests check what it wrote.
        towerTween->duration = 0.3f;
        towerTween->SetEnabled(false);
        tower = t->AddComponent<CTower>();
        tower->m_Huan = ring->GetTransform();
        tower->m_ShuiJing = crystal->GetTransform();
        // The log line that the death test looks for first is written during this set-up, before
        // any call to Die.
        Step();
        // The avatar the tower stands for.
        Ref<GameObject> a = GameObject::Create("tower avatar");
        Ref<CAvatar> avatar = a->AddComponent<CAvatar>();
        CAvatarManager::getInstance()->m_dicAvatar[7] = avatar;
        record = std::make_shared<CAvatarData>();
        record->uid = 7;
    }
    // True once uid 7 has left the registry and its record waits in the create list. The search
    // compares shared pointers, so it must be this very record and not another with the same uid.
    bool Recreated() const {
        const auto& list = CAvatarManager::getInstance()->m_listCreate;
        return !CAvatarManager::getInstance()->IsHaveCAvatar(7) &&
               std::find(list.begin(), list.end(), record) != list.end();
    }
    float TowerY() const { return tower->GetTransform()->GetLocalPosition().y; }

    Ref<GameObject> ring, crystal;
    Ref<toolkit::PositionTween> ringTween, towerTween;
    Ref<CTower> tower;
    std::shared_ptr<CAvatarData> record;
};

TEST_F(TowerTest, DeathDropsTheRingSinksAndCreatesTheAvatarAgain) {
    EXPECT_TRUE(log.Contains("m_luastate is null"));  // war_main.Rebirth was asked for
    // The death runs in stages: the crystal is hidden and the ring moves first, the tower sinks
    // after that, and the avatar is queued only when the sinking is over.
    tower->Die(7, "unused", record, false);
    EXPECT_FALSE(crystal->GetActiveSelf());
    EXPECT_TRUE(ringTween->GetEnabled());
    EXPECT_FALSE(towerTween->GetEnabled());
    // Up to 40 steps of 0.05 s are 2 s, ample for the ring's 0.2 s tween.
    ASSERT_TRUE(StepUntil([&] { return towerTween->GetEnabled(); }, 40, 0.05f));
    EXPECT_EQ(ring->GetTransform()->GetLocalPosition(), Vector3(0, 1, 0));
    EXPECT_FALSE(ringTween->GetEnabled());
    EXPECT_EQ(towerTween->from, Vector3(0, 0, 0));
    EXPECT_EQ(towerTween->to, Vector3(0, -3, 0));
    EXPECT_FALSE(Recreated());
    ASSERT_TRUE(StepUntil([&] { return Recreated(); }, 40, 0.05f));
    EXPECT_NEAR(TowerY(), -3, 1e-4);
    EXPECT_TRUE(crystal->GetActiveSelf());
    EXPECT_FALSE(tower->isDie);
    // A rise from 5 below creates nothing more.
    const size_t queued = CAvatarManager::getInstance()->m_listCreate.size();
    // Born puts the tower 5 below where it stands, from -3 to -8, and it then climbs back to -3.
    // The 20 steps make 1 s, well over the 0.3 s tween.
    tower->Born();
    EXPECT_NEAR(TowerY(), -8, 1e-4);
    Step(20, 0.05f);
    EXPECT_NEAR(TowerY(), -3, 1e-4);
    EXPECT_EQ(CAvatarManager::getInstance()->m_listCreate.size(), queued);
}

TEST_F(TowerTest, InactiveRingSinksAtOnceAndAFirstDeathMovesNothing) {
    ring->SetActive(false);
    tower->Die(7, "unused", record, false);
    // Checked without a step in between, so the sinking must start inside Die itself.
    EXPECT_TRUE(towerTween->GetEnabled());
    EXPECT_EQ(towerTween->to, Vector3(0, -3, 0));
    ASSERT_TRUE(StepUntil([&] { return Recreated(); }, 40, 0.05f));

    Ref<GameObject> b = GameObject::Create("tower avatar 2");
    CAvatarManager::getInstance()->m_dicAvatar[7] = b->AddComponent<CAvatar>();
    // The first death left the record in the list and uid 7 out of the registry. Unless both are
    // put back, Recreated would be true before the second Die.
    CAvatarManager::getInstance()->m_listCreate.clear();
    towerTween->SetEnabled(false);
    tower->GetTransform()->SetLocalPosition({0, 0, 0});
    tower->Die(7, "unused", record, true);
    EXPECT_TRUE(Recreated());
    EXPECT_FALSE(towerTween->GetEnabled());
    EXPECT_FALSE(ringTween->GetEnabled());
    // Half a second outlasts the 0.3 s tween, so any movement that had been started would show by
    // now.
    Step(10, 0.05f);
    EXPECT_EQ(tower->GetTransform()->GetLocalPosition(), Vector3(0, 0, 0));
}

TEST_F(TowerTest, SizeAndRingByType) {
    tower->SetTowerInfo(0);
    EXPECT_FALSE(ring->GetActiveSelf());
    EXPECT_EQ(tower->GetTransform()->GetLocalScale(), Vector3(0.8f, 0.8f, 0.8f));
    // Tried after type 0 and not after type 1, so the hidden ring and the 0.8 scale would reveal a
    // fallback to full size.
    tower->SetTowerInfo(2);  // nothing
    EXPECT_FALSE(ring->GetActiveSelf());
    EXPECT_EQ(tower->GetTransform()->GetLocalScale(), Vector3(0.8f, 0.8f, 0.8f));
    tower->SetTowerInfo(1);
    EXPECT_TRUE(ring->GetActiveSelf());
    EXPECT_EQ(tower->GetTransform()->GetLocalScale(), Vector3(1, 1, 1));
}

}  // namespace
