// Billboards (facing the main camera, the distance scale from the shared
// reference), the world-forward keeper, and head bars: their layer by
// distance, view and activity, the owner's hiding layer, the registry losing
// the avatar, and the projection from the main camera's viewport into the
// head camera (against Python's math and scipy's rotations).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/Camera.h"
#include "support/SystemState.h"
#include "system/core/scene/CCamera.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CFollowAvatar.h"
#include "system/world/CLookCamera.h"
#include "system/world/CLookWorldForward.h"
#include "system/world/CameraOracle.h"
#include "system/world/WorldComponents.h"

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

namespace {

class BillboardTest : public support::SystemHarness {
protected:
    void SetUp() override {
        SystemHarness::SetUp();
        log.SetQuiet(true);
        RegisterWorldComponents();
        mainObject = GameObject::Create("Main Camera");
        mainCam = mainObject->AddComponent<engine::Camera>();
        headObject = GameObject::Create("Head Camera");
        headCam = headObject->AddComponent<engine::Camera>();
        GameObject::Create("Camera")->AddComponent<engine::Camera>();
        mainObject->AddComponent<CCamera>();
        ASSERT_TRUE(CCamera::getInstance());
    }
    // A registered avatar at `at`.
    Ref<CAvatar> Avatar(uint32_t uid, Vector3 at) {
        Ref<GameObject> go = GameObject::Create("avatar" + std::to_string(uid));
        go->GetTransform()->SetPosition(at);
        Ref<CAvatar> a = go->AddComponent<CAvatar>();
        a->uid = uid;
        CAvatarManager::getInstance()->m_dicAvatar[uid] = a;
        return a;
    }
    Ref<CFollowAvatar> Bar(uint32_t uid, Ref<GameObject>* child = nullptr) {
        Ref<GameObject> go = GameObject::Create("bar" + std::to_string(uid));
        go->SetLayer(20);
        Ref<GameObject> c = GameObject::Create("fill");
        c->GetTransform()->SetParent(go->GetTransform());
        c->SetLayer(20);
        if (child) *child = c;
        Ref<CFollowAvatar> f = go->AddComponent<CFollowAvatar>();
        f->uid = uid;
        return f;
    }
    Ref<GameObject> mainObject, headObject;
    Ref<engine::Camera> mainCam, headCam;
};

TEST_F(BillboardTest, BillboardsFaceTheCameraAndKeepersFaceWorldForward) {
    mainObject->GetTransform()->SetEulerAngles({30, 45, 10});
    Ref<GameObject> parent = GameObject::Create("plate parent");
    parent->GetTransform()->SetEulerAngles({0, 120, 40});
    Ref<GameObject> plate = GameObject::Create("plate");
    plate->GetTransform()->SetParent(parent->GetTransform());
    plate->AddComponent<CLookCamera>();
    // Facing happens on enable already.
    const engine::Transform* cam = mainObject->GetTransform();
    EXPECT_LT((plate->GetTransform()->GetForward() - cam->GetForward()).magnitude(), 1e-4);
    mainObject->GetTransform()->SetEulerAngles({10, 200, 0});
    Step();
    EXPECT_LT((plate->GetTransform()->GetForward() - cam->GetForward()).magnitude(), 1e-4);
    EXPECT_LT((plate->GetTransform()->GetUp() - cam->GetUp()).magnitude(), 1e-4);

    Ref<GameObject> marker = GameObject::Create("marker");
    marker->GetTransform()->SetParent(parent->GetTransform());
    marker->AddComponent<CLookWorldForward>();
    Step();
    EXPECT_LT((marker->GetTransform()->GetForward() - Vector3::forward()).magnitude(), 1e-5);
    parent->GetTransform()->SetEulerAngles({0, -70, 0});
    Step();
    EXPECT_LT((marker->GetTransform()->GetForward() - Vector3::forward()).magnitude(), 1e-5);
}

TEST_F(BillboardTest, BillboardsGrowWithDistanceFromTheSharedReference) {
    // The reference: a billboard hung straight under the local player, 10 away.
    Ref<CAvatar> me = Avatar(1, {0, 0, 10});
    CAvatarManager::getInstance()->m_myselfAvatar = me;
    Ref<GameObject> far = GameObject::Create("far plate");  // not under the player: no reference
    far->GetTransform()->SetPosition({0, 0, 15});
    far->AddComponent<CLookCamera>();
    Step();
    EXPECT_EQ(CLookCamera::mMainDisToCamera, 0.0f);
    EXPECT_EQ(far->GetTransform()->GetLocalScale(), Vector3::one());
    Ref<GameObject> own = GameObject::Create("own plate");
    own->GetTransform()->SetParent(me->GetTransform(), false);
    own->AddComponent<CLookCamera>();
    Step();
    EXPECT_FLOAT_EQ(CLookCamera::mMainDisToCamera, 10);
    struct Case {
        float at;     // distance from the camera
        float scale;  // expected in each axis
    };
    // 1.5 x the reference: 1.5 x 0.8; 1.05 x: unchanged; 2 x or more: unchanged.
    const Case cases[] = {{15, 1.2f}, {10.5f, 1.2f}, {18, 1.44f}, {20, 1.44f}, {35, 1.44f}, {12, 0.96f}};
    for (const Case& c : cases) {
        far->GetTransform()->SetPosition({0, 0, c.at});
        Step();
        EXPECT_NEAR(far->GetTransform()->GetLocalScale().x, c.scale, 1e-5) << c.at;
        EXPECT_NEAR(far->GetTransform()->GetLocalScale().z, c.scale, 1e-5) << c.at;
        EXPECT_FLOAT_EQ(far->GetComponent<CLookCamera>()->mSelfDisToCamera, c.at);
    }
    // The reference is measured once for every billboard.
    me->GetTransform()->SetPosition({0, 0, 40});
    Step();
    EXPECT_FLOAT_EQ(CLookCamera::mMainDisToCamera, 10);
}

TEST_F(BillboardTest, HeadBarLayersByDistanceViewAndActivity) {
    // The main camera at the origin looks along +Z.
    Ref<CAvatar> me = Avatar(1, {0, 0, 10});
    CAvatarManager::getInstance()->m_myselfAvatar = me;
    struct Case {
        const char* what;
        Vector3 at;
        bool active;
        int layer;
    };
    const Case cases[] = {
        {"near, in view", {0, 0, 29.9f}, true, 20},
        {"exactly 20 away", {0, 0, 30}, true, 23},
        {"far", {50, 0, 10}, true, 23},
        {"behind the camera, near", {0, 0, -5}, true, 23},
        {"inactive", {3, 0, 12}, false, 23},
    };
    uint32_t uid = 10;
    for (const Case& c : cases) {
        Ref<CAvatar> a = Avatar(++uid, c.at);
        a->GetGameObject()->SetActive(c.active);
        Ref<GameObject> child;
        Ref<CFollowAvatar> bar = Bar(uid, &child);
        Step();
        EXPECT_EQ(bar->GetGameObject()->GetLayer(), c.layer) << c.what;
        EXPECT_EQ(child->GetLayer(), c.layer) << c.what;
        EXPECT_EQ(bar->curLayer, c.layer) << c.what;
    }
    // The local player's own bar is shown wherever the player is.
    me->GetTransform()->SetPosition({0, 0, -50});
    Ref<CFollowAvatar> mine = Bar(1);
    mine->GetGameObject()->SetLayer(23);
    Step();
    EXPECT_EQ(mine->GetGameObject()->GetLayer(), 20);
    EXPECT_TRUE(mine->IsInView({0, 0, 1}));
    EXPECT_FALSE(mine->IsInView({0, 0, -1}));
    EXPECT_FALSE(CFollowAvatar::Get(nullptr));
    EXPECT_EQ(CFollowAvatar::Get(mine->GetTransform()).get(), mine.get());
}

TEST_F(BillboardTest, HiddenByTheOwnerOrGoneFromTheRegistry) {
    Ref<CAvatar> me = Avatar(1, {0, 0, 10});
    Ref<CAvatar> other = Avatar(2, {0, 0, 12});
    Ref<CFollowAvatar> bar = Bar(2);
    // No local player yet: nothing happens.
    bar->GetGameObject()->SetLayer(23);
    Step();
    EXPECT_EQ(bar->GetGameObject()->GetLayer(), 23);
    CAvatarManager::getInstance()->m_myselfAvatar = me;
    bar->GetGameObject()->SetLayer(19);
    bar->GetTransform()->SetPosition({7, 7, 7});
    Step(2);
    EXPECT_EQ(bar->GetGameObject()->GetLayer(), 19);
    EXPECT_EQ(bar->GetTransform()->GetPosition(), Vector3(7, 7, 7));
    bar->GetGameObject()->SetLayer(23);
    Step();
    EXPECT_EQ(bar->GetGameObject()->GetLayer(), 20);
    CAvatarManager::getInstance()->m_dicAvatar.erase(2);
    Step();
    EXPECT_FALSE(bar->GetEnabled());
}

TEST_F(BillboardTest, HeadBarsSitWhereTheHeadCameraSeesTheMainCamerasPoint) {
    mainObject->GetTransform()->SetPosition({0, 10, -10});
    mainObject->GetTransform()->SetEulerAngles({30, 0, 0});
    mainCam->SetFieldOfView(60);
    headObject->GetTransform()->SetPosition({100, 0, 0});
    headObject->GetTransform()->SetEulerAngles({0, 20, 0});
    headCam->SetFieldOfView(40);
    Ref<CAvatar> me = Avatar(1, {0, 0, 0});
    Ref<CAvatar> other = Avatar(2, {2, 0, 3});
    CAvatarManager::getInstance()->m_myselfAvatar = me;
    Ref<CFollowAvatar> otherBar = Bar(2);
    otherBar->offsetH = 2.5f;
    otherBar->offsetY = 0.5f;  // the head point: (2, 3, 3)
    otherBar->offsetX = 0.25f;
    otherBar->offsetZ = 4;
    // The player's own bar under a container of the head-bar layer.
    Ref<GameObject> root = GameObject::Create("head bars");
    root->GetTransform()->SetPosition({90, 1, 5});
    Ref<CFollowAvatar> myBar = Bar(1);
    myBar->GetTransform()->SetParent(root->GetTransform(), false);
    myBar->offsetX = 0.5f;
    myBar->offsetZ = 1;
    Step();

    char q[320];
    const float aspect = mainCam->GetAspect();
    auto query = [&](Vector3 p) {
        std::snprintf(q, sizeof q, "project 0 10 -10 30 0 0 60 100 0 0 0 20 0 40 %.9g %g %g %g", aspect, p.x, p.y, p.z);
        return std::string(q);
    };
    const auto want = cameraoracle::Ask(writable.Path(), {query({2, 3, 3}), query({0, 2.5f, 0})});
    ASSERT_EQ(want.size(), 2u);
    cameraoracle::ExpectNear(otherBar->m_posB, want[0], 0, "viewport point");
    cameraoracle::ExpectNear(otherBar->m_posC, want[0], 3, "head camera point");
    // Another avatar's bar: on that point, then its local X moved by offsetX
    // and its local Z set to offsetZ (no parent: local is world).
    cameraoracle::ExpectNear(otherBar->GetTransform()->GetPosition(), {want[0][3] + 0.25, want[0][4], 4.0}, 0,
                             "other's bar");
    // The player's own bar: the point in its parent's space, 0.6 higher, at
    // offsetX and offsetZ, the first time.
    const Vector3 first = myBar->GetTransform()->GetLocalPosition();
    cameraoracle::ExpectNear(first, {want[1][3] - 90 + 0.5, want[1][4] - 1 + 0.6, 1.0}, 0, "own bar");
    // Later frames pin X to 0 and ease Y toward its target by twice the frame time.
    me->GetTransform()->SetPosition({0, 1, 0});
    const auto raised = cameraoracle::Ask(writable.Path(), {query({0, 3.5f, 0})});
    ASSERT_EQ(raised.size(), 1u);
    const double target = raised[0][4] - 1 + 0.6;
    Step(1, 0.1f);
    const Vector3 eased = myBar->GetTransform()->GetLocalPosition();
    EXPECT_NEAR(eased.x, 0, 1e-5);
    EXPECT_NEAR(eased.y, first.y + (target - first.y) * 0.2, 1e-3);
    EXPECT_NEAR(eased.z, 1, 1e-5);
    // Enabling again places it at once.
    myBar->SetEnabled(false);
    myBar->SetEnabled(true);
    Step(1, 0.1f);
    EXPECT_NEAR(myBar->GetTransform()->GetLocalPosition().y, target, 1e-3);
}

}  // namespace
