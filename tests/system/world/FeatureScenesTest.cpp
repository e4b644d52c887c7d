// The feature scene scripts that stand without avatars: the layer keeper,
// the showcase weapon's bob and spin, and the weapon showcase (the follow
// camera taken over, the anchor's flight, the dolly, name labels, reset and
// the scene-change travel).

#include <gtest/gtest.h>

#include <string>

#include "engine/Camera.h"
#include "support/SystemState.h"
#include "system/core/scene/CCamera.h"
#include "system/world/CLayerCtrl.h"
#include "system/world/CSHenBingSingle.h"
#include "system/world/CShenBing.h"
#include "system/world/CamCtrl.h"
#include "system/world/WorldComponents.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/tweens/PositionTween.h"
#include "toolkit/tweens/RotationTween.h"

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

namespace {

class FeatureScenesTest : public support::SystemHarness {
protected:
    void SetUp() override {
        SystemHarness::SetUp();
        log.SetQuiet(true);
        RegisterWorldComponents();
    }
};

TEST_F(FeatureScenesTest, LayerKeeperForcesTheShowLayerAfterEnableAndAfterHiding) {
    Ref<GameObject> go = GameObject::Create("ui avatar");
    Ref<GameObject> child = GameObject::Create("part");
    child->GetTransform()->SetParent(go->GetTransform());
    go->SetLayer(3);
    Ref<CLayerCtrl> keep = go->AddComponent<CLayerCtrl>();
    keep->layerShow = 20;
    keep->layerHide = 18;
    EXPECT_EQ(keep->mLastLayer, -1);
    Step();
    EXPECT_EQ(go->GetLayer(), 20);
    EXPECT_EQ(child->GetLayer(), 20);
    struct Move {
        int to, after;
    };
    // Hidden stays hidden; back from hiding it is forced again; a third layer
    // in between is left alone.
    const Move moves[] = {{18, 18}, {18, 18}, {5, 20}, {7, 7}, {18, 18}, {7, 20}};
    for (const Move& m : moves) {
        go->SetLayer(m.to);
        Step();
        EXPECT_EQ(go->GetLayer(), m.after) << m.to;
    }
    go->SetLayer(9);
    keep->SetEnabled(false);
    keep->SetEnabled(true);
    keep->once = true;
    Step();
    EXPECT_EQ(go->GetLayer(), 20);
    EXPECT_FALSE(keep->GetEnabled());
    EXPECT_FALSE(keep->once);
    go->SetLayer(9);
    Step();
    EXPECT_EQ(go->GetLayer(), 9);
}

TEST_F(FeatureScenesTest, ShowcaseWeaponBobsBetweenTheSameTwoPointsAfterAStop) {
    Ref<GameObject> holder = GameObject::Create("holder");
    holder->GetTransform()->SetLocalPosition({1, 2, 3});
    Ref<toolkit::PositionTween> bob = holder->AddComponent<toolkit::PositionTween>();
    bob->style = toolkit::UITweener::Style::PingPong;
    bob->SetEnabled(false);
    Ref<GameObject> weapon = GameObject::Create("weapon");
    weapon->GetTransform()->SetParent(holder->GetTransform(), false);
    weapon->GetTransform()->SetLocalEulerAngles({0, 30, 0});
    Ref<toolkit::RotationTween> spin = weapon->AddComponent<toolkit::RotationTween>();
    spin->to = {0, 360, 0};
    spin->SetEnabled(false);
    Ref<CSHenBingSingle> single = weapon->AddComponent<CSHenBingSingle>();
    Step();
    for (int round = 0; round < 2; ++round) {
        single->Play();
        EXPECT_EQ(bob->from, Vector3(1, 2, 3)) << round;
        EXPECT_NEAR(bob->to.y, 2.2f, 1e-6) << round;
        EXPECT_TRUE(bob->GetEnabled());
        EXPECT_TRUE(spin->GetEnabled());
        Step(7, 0.1f);
        EXPECT_NE(holder->GetTransform()->GetLocalPosition(), Vector3(1, 2, 3)) << round;
        single->Stop();
        EXPECT_FALSE(bob->GetEnabled());
        EXPECT_FALSE(spin->GetEnabled());
        EXPECT_EQ(holder->GetTransform()->GetLocalPosition(), Vector3(1, 2, 3)) << round;
        EXPECT_NEAR(weapon->GetTransform()->GetLocalEulerAngles().y, 30, 1e-3) << round;
    }
}

class ShowcaseTest : public FeatureScenesTest {
protected:
    void SetUp() override {
        FeatureScenesTest::SetUp();
        mainObject = GameObject::Create("Main Camera");
        mainCam = mainObject->AddComponent<engine::Camera>();
        GameObject::Create("Head Camera")->AddComponent<engine::Camera>();
        uiObject = GameObject::Create("Camera");
        uiCam = uiObject->AddComponent<engine::Camera>();
        uiCam->SetOrthographic(true);
        uiCam->SetOrthographicSize(1);
        uiObject->GetTransform()->SetPosition({0, 0, -100});
        mainObject->AddComponent<CCamera>();
        follow = CamCtrl::getInstance();
        follow->SetEnabled(true);
        anchor = GameObject::Create("shenbingpoint");
        anchor->GetTransform()->SetPosition({0, 0, 0});
        show = GameObject::Create("showcase")->AddComponent<CShenBing>();
        show->normalDistance = 40;
        Step();
    }
    Ref<GameObject> mainObject, uiObject, anchor;
    Ref<engine::Camera> mainCam, uiCam;
    CamCtrl* follow = nullptr;
    Ref<CShenBing> show;
};

TEST_F(ShowcaseTest, TakesTheFollowCameraFliesTheAnchorAndDolliesIn) {
    EXPECT_TRUE(show->inShenbing);
    EXPECT_FLOAT_EQ(show->cameraPreDic, 17);
    EXPECT_FLOAT_EQ(show->cameraRotationX, 34);
    EXPECT_FLOAT_EQ(follow->m_distance, 40);
    EXPECT_FLOAT_EQ(follow->m_rotationX, 22);
    EXPECT_EQ(follow->targetTransform.get(), anchor->GetTransform());
    int calls = 0;
    show->setMotionRun({10, 0, 0}, [&](const script::Value& v) {
        EXPECT_TRUE(v.IsNone());
        ++calls;
    });
    EXPECT_FLOAT_EQ(show->moveSpeed, 20);  // 10 units in 0.5 s
    EXPECT_FLOAT_EQ(follow->m_rotationX, 34);
    // Steps of 2 units: the flight ends when what is left is no more than the
    // last step, one step short of the point.
    Step(4, 0.1f);
    EXPECT_NEAR(anchor->GetTransform()->GetPosition().x, 8, 1e-4);
    EXPECT_TRUE(show->isMove);
    Step(1, 0.1f);
    EXPECT_FALSE(show->isMove);
    EXPECT_TRUE(show->cameraIsMove);
    // The dolly starts from the camera's distance, 40 (speed 80), and takes
    // its first step of 4 units in the same frame.
    EXPECT_NEAR(show->moveSpeed, 80, 1e-2);
    EXPECT_NEAR(show->cameraDic, 36, 1e-3);
    Step(2, 0.1f);
    EXPECT_NEAR(follow->m_distance, 28, 1e-2);
    EXPECT_TRUE(StepUntil([&] { return !show->cameraIsMove; }, 20, 0.1f));
    EXPECT_NEAR(follow->m_distance, 20, 1e-2);
    EXPECT_EQ(calls, 1);
    Step(3, 0.1f);
    EXPECT_EQ(calls, 1);
    // Reset type 1 brings the anchor home and keeps showcasing; any other
    // type gives the follow camera its distance back and ends.
    show->resetCamera(1);
    EXPECT_EQ(anchor->GetTransform()->GetPosition(), Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(follow->m_distance, 40);
    EXPECT_TRUE(show->inShenbing);
    show->resetCamera(0);
    EXPECT_FLOAT_EQ(follow->m_distance, 17);
    EXPECT_FALSE(show->inShenbing);
}

TEST_F(ShowcaseTest, SceneChangeTravelsTheCameraFiftyUnitsAFrame) {
    show->Change(true);
    EXPECT_FALSE(follow->targetTransform);
    EXPECT_EQ(mainObject->GetTransform()->GetPosition(), Vector3(50, 0, 0));
    Step(3);
    EXPECT_EQ(mainObject->GetTransform()->GetPosition(), Vector3(200, 0, 0));
    show->Change(false);
    Step(2);
    EXPECT_EQ(mainObject->GetTransform()->GetPosition(), Vector3(200, 0, 0));
    // Taking the camera back on the next frame starts the travel from zero.
    show->setCameraInfo();
    EXPECT_EQ(show->m_posA, Vector3());
    EXPECT_EQ(follow->targetTransform.get(), anchor->GetTransform());
}

TEST_F(ShowcaseTest, NameLabelsSitOverTheShowcasePointsThroughTheUiCamera) {
    const Vector3 points[] = {{-4, 1, 10}, {-2, 1, 10}, {0, 1, 10}, {2, 1, 10}, {4, 1, 10}};
    for (int i = 0; i < 5; ++i)
        GameObject::Create("name" + std::to_string(i + 1))->GetTransform()->SetPosition(points[i]);
    GameObject::Create("shenbing1");
    follow->SetEnabled(false);  // the main camera stays at the origin looking along +Z
    std::vector<Ref<GameObject>> labels;
    for (int i = 0; i < 6; ++i) {
        labels.push_back(GameObject::Create("label" + std::to_string(i)));
        labels.back()->AddComponent<toolkit::UILabel>();
        show->setName("k" + std::to_string(i), labels.back(), "weapon " + std::to_string(i));
    }
    // Replacing a key keeps its place.
    Ref<GameObject> second = GameObject::Create("label 1 again");
    second->AddComponent<toolkit::UILabel>();
    show->setName("k1", second, "renamed");
    EXPECT_EQ(show->keyList.size(), 6u);
    EXPECT_EQ(second->GetComponent<toolkit::UILabel>()->text(), "renamed");
    EXPECT_EQ(second->GetTransform()->GetParent(), show->GetTransform());
    Step();  // collects the points
    Step();  // places the labels
    for (int i = 0; i < 5; ++i) {
        const Ref<GameObject>& l = i == 1 ? second : labels[i];
        const Vector3 want = uiCam->ViewportToWorldPoint(mainCam->WorldToViewportPoint(points[i]));
        const Vector3 got = l->GetTransform()->GetPosition();
        EXPECT_NEAR(got.x, want.x, 1e-4) << i;
        EXPECT_NEAR(got.y, want.y, 1e-4) << i;
        EXPECT_EQ(l->GetTransform()->GetLocalPosition().z, 0) << i;
        EXPECT_EQ(l->GetTransform()->GetLocalScale(), Vector3::one()) << i;
    }
    // A sixth label has no point: kept out of sight.
    EXPECT_EQ(labels[5]->GetTransform()->GetLocalScale(), Vector3());
    show->isShowName = false;
    Step();
    EXPECT_EQ(labels[0]->GetTransform()->GetLocalScale(), Vector3());
    labels[0]->GetTransform()->SetLocalScale(Vector3::one());
    Step();
    EXPECT_EQ(labels[0]->GetTransform()->GetLocalScale(), Vector3());  // every frame
    show->isShowName = true;
    Step();
    EXPECT_EQ(labels[0]->GetTransform()->GetLocalScale(), Vector3::one());
}

}  // namespace
