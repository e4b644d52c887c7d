// The avatar registry: creation, move and removal queues in frame order
// (with removals while a load is queued or under way), the move rounding
// against Python's arithmetic, the visibility window and the obstacle
// check, static avatars going back to the pool, the bone anchors, and the
// avatar object's tint, hiding, capsules and clones.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "engine/CapsuleCollider.h"
#include "engine/SkinnedMeshRenderer.h"
#include "system/world/AvatarFixture.h"

namespace {

using avatartest::AvatarFixture;
using engine::Ref;
using engine::Vector3;

class AvatarRegistryTest : public AvatarFixture {
protected:
    void SetUp() override {
        AvatarFixture::SetUp();
        PutLocal("ava_npc", TemplateBundle("ava_npc"));
    }
    // Ticks (one registry tick a frame, as the per-frame driver does) until
    // the loader has nothing left for the registry.
    bool TickUntil(const std::function<bool()>& done) {
        return FramesUntil([&] {
            reg->onUpdate();
            return done();
        });
    }
};

TEST_F(AvatarRegistryTest, CreationWaitsForMyselfAndRemovalCancelsQueuedAndLoadingAvatars) {
    reg->CreateAvatar(Record(1, "ava_npc", 3, 4));
    reg->CreateAvatar(Record(2, "ava_npc"));
    reg->CreateAvatar(Record(3, "ava_npc"));
    reg->onUpdate();
    EXPECT_EQ(reg->LoadingCount(), 0u);  // nothing loads before CreateMyself
    EXPECT_EQ(reg->m_listCreate.size(), 3u);

    reg->RemoveAvatar(3);  // still queued: never loads
    reg->CreateMyself(Record(100, "ava_npc"));
    EXPECT_EQ(reg->LoadingCount(), 1u);
    reg->onUpdate();  // the waiting records start, in their order
    EXPECT_EQ(reg->LoadingCount(), 3u);
    reg->RemoveAvatar(2);  // loading: its load registers nothing
    EXPECT_EQ(reg->LoadingCount(), 2u);
    ASSERT_TRUE(TickUntil([&] { return reg->LoadingCount() == 0; })) << log.Dump();

    EXPECT_EQ(Finished(), "100@100,1@1");
    EXPECT_TRUE(reg->IsHaveCAvatar(1));
    EXPECT_TRUE(reg->IsHaveCAvatar(100));
    EXPECT_FALSE(reg->IsHaveCAvatar(2));
    EXPECT_FALSE(reg->IsHaveCAvatar(3));
    EXPECT_EQ(Idle("ava_npc"), 1u);  // the cancelled one went back to the pool
    CAvatar* one = reg->GetCAvatar(1);
    EXPECT_EQ(one->GetTransform()->GetPosition().x, 3);
    EXPECT_EQ(one->GetTransform()->GetPosition().z, 4);
    EXPECT_EQ(one->uType, 2);
    EXPECT_TRUE(one->GetComponent<engine::CharacterController>());
    // A new avatar arrives hidden until the visibility check shows it.
    EXPECT_EQ(one->GetGameObject()->GetLayer(), engine::LayerNames::NameToLayer("AvatarHide"));
    EXPECT_EQ(reg->m_listAvatarUid, (std::vector<uint32_t>{100, 1}));

    // Removed twice in one frame: pooled once, on the next tick.
    reg->RemoveAvatar(1);
    reg->RemoveAvatar(1);
    EXPECT_FALSE(reg->IsHaveCAvatar(1));
    EXPECT_EQ(Idle("ava_npc"), 1u);
    reg->onUpdate();
    EXPECT_EQ(Idle("ava_npc"), 2u);
    EXPECT_EQ(reg->m_listAvatarUid, (std::vector<uint32_t>{100}));
}

TEST_F(AvatarRegistryTest, ARecordQueuedFromTheFinishedCallbackLoadsOnTheNextTick) {
    lua_State* L = lua->m_LuaState;
    ASSERT_EQ(luaL_dostring(L, R"(
        function onFinished(avatar, data)
            if data.uid == 5 then
                local d = CAvatarData()
                d.uid = 6
                d.assetPath = "ava_npc"
                CAvatarManager.getInstance():CreateAvatar(d)
            end
        end)"),
              0)
        << lua_tostring(L, -1);
    reg->CreateMyself(Record(100, "ava_npc"));
    ASSERT_TRUE(FramesUntil([&] { return reg->IsHaveCAvatar(100); })) << log.Dump();
    // The asset is pooled now: uid 5 finishes inside the tick's creation
    // step, and the record its callback queues waits for the next tick.
    reg->CreateAvatar(Record(5, "ava_npc"));
    reg->onUpdate();
    EXPECT_TRUE(reg->IsHaveCAvatar(5));
    EXPECT_FALSE(reg->IsHaveCAvatar(6));
    EXPECT_EQ(reg->m_listCreate.size(), 1u);
    reg->onUpdate();
    EXPECT_TRUE(reg->IsHaveCAvatar(6));
    EXPECT_EQ(Finished(), "100@100,5@5,6@6");
}

TEST_F(AvatarRegistryTest, MoveTargetsAreServerUnitsOverAHundredTruncatedAndCentred) {
    const std::vector<Vector3> server = {{1050, 999, -250},  {0, 0, 0},          {-1, 0, 99},      {123456, 0, -98765},
                                         {-250, 5, 1049.9f}, {777.7f, 0, -0.1f}, {-99.99f, 0, 100}};
    // Python's single-precision quotient, truncated toward zero and centred.
    std::ostringstream cmd;
    cmd.precision(9);
    cmd << "python3 -c \"import struct,math\n"
           "f=lambda v: struct.unpack('f', struct.pack('f', v))[0]\n"
           "for x, z in [";
    for (const Vector3& p : server) cmd << "(" << double(p.x) << "," << double(p.z) << "),";
    cmd << "]:\n"
           "    qx, qz = f(f(x) / 100.0), f(f(z) / 100.0)\n"
           "    print(repr(math.trunc(qx) + 0.5), repr(math.trunc(qz) + 0.5), repr(qx), repr(qz))\"";
    FILE* p = popen(cmd.str().c_str(), "r");
    ASSERT_TRUE(p);
    std::vector<std::array<double, 4>> expected;
    double a, b, c, d;
    while (fscanf(p, "%lf %lf %lf %lf", &a, &b, &c, &d) == 4) expected.push_back({a, b, c, d});
    pclose(p);
    ASSERT_EQ(expected.size(), server.size());

    Ref<CAvatar> mover = Place(9, 2, Vector3(0, 0, 0));
    for (size_t i = 0; i < server.size(); ++i) {
        reg->MoveAvatar(9, server[i], 0.5f);
        reg->MoveAvatar(404, server[i], 0.5f);  // never registered: dropped
        ASSERT_EQ(reg->m_listMove.size(), 2u);
        const Vector3 t = reg->m_listMove.front()->pos;
        EXPECT_EQ(double(t.x), expected[i][0]) << i;
        EXPECT_EQ(double(t.z), expected[i][1]) << i;
        EXPECT_EQ(t.y, CSceneManager::getFloorY(float(expected[i][2]), float(expected[i][3]))) << i;
        reg->onUpdate();
        EXPECT_TRUE(reg->m_listMove.empty());
        EXPECT_EQ(mover->moveMotion->m_runTarget, t);
        EXPECT_FLOAT_EQ(mover->moveMotion->m_runDis, 0.5f);
    }
    EXPECT_EQ(mover->moveMotion->runCount, int(server.size()));
    EXPECT_EQ(reg->m_freeListMove.size(), 2u);  // the records are reused
}

TEST_F(AvatarRegistryTest, TheVisibilityWindowIsEightCellsInclusive) {
    Ref<CAvatar> me = Place(1, 1, Vector3(10.5f, 0, 10.5f));
    reg->SetMyself(me.get());
    Ref<CAvatar> near = Place(2, 2, Vector3(18.9f, 0, 2.2f));  // 8 cells on both axes
    Ref<CAvatar> far = Place(3, 2, Vector3(19.0f, 0, 10.5f));  // 9 cells on X
    Ref<engine::GameObject> child = engine::GameObject::Create("child");
    child->GetTransform()->SetParent(far->GetTransform());
    const int hide = engine::LayerNames::NameToLayer("AvatarHide");
    const int shown = engine::LayerNames::NameToLayer("Avatar");
    for (int i = 0; i < 3; ++i) reg->onUpdate();  // one visit each
    EXPECT_TRUE(near->mIsVisible);
    EXPECT_EQ(near->GetGameObject()->GetLayer(), shown);
    EXPECT_FALSE(far->mIsVisible);
    EXPECT_EQ(far->GetGameObject()->GetLayer(), hide);
    EXPECT_EQ(child->GetLayer(), hide);

    // Not following: only the scale comes back, the flag stays.
    CamCtrl::getInstance()->isFollow = false;
    far->GetTransform()->SetLocalScale(Vector3(2, 2, 2));
    for (int i = 0; i < 3; ++i) reg->onUpdate();
    EXPECT_EQ(far->GetTransform()->GetLocalScale(), Vector3(1, 1, 1));
    EXPECT_FALSE(far->mIsVisible);
}

TEST_F(AvatarRegistryTest, PlayersOnADropBagCellBecomeWallsAndGoBackWhenTheyLeave) {
    Ref<CAvatar> me = Place(1, 1, Vector3(0.5f, 0, 0.5f));
    reg->SetMyself(me.get());
    Ref<CAvatar> other = Place(2, 1, Vector3(3.9f, 0, 4.2f));
    Ref<CAvatar> bag = Place(3, CAvatarManager::kDropBagType, Vector3(3.1f, 0, 4.8f));
    Ref<CAvatar> hidden = Place(4, 1, Vector3(3.5f, 0, 4.5f));
    hidden->mIsVisible = false;
    const int wall = engine::LayerNames::NameToLayer("Wall");
    // Everyone inside the window, so only the obstacle check decides.
    CamCtrl::getInstance()->m_activeDisOfAvatar = 100;
    reg->onUpdate();
    reg->onUpdate();
    EXPECT_EQ(other->GetGameObject()->GetLayer(), wall);
    EXPECT_NE(hidden->GetGameObject()->GetLayer(), wall);
    EXPECT_NE(me->GetGameObject()->GetLayer(), wall);

    other->GetTransform()->SetPosition(Vector3(5.5f, 0, 4.5f));
    reg->onUpdate();
    reg->onUpdate();
    EXPECT_EQ(other->GetGameObject()->GetLayer(), engine::LayerNames::NameToLayer("Avatar"));
}

TEST_F(AvatarRegistryTest, StaticAvatarsStayOutOfTheRotationAndArePooledOnceUnregistered) {
    Ref<CAvatar> me = Place(1, 1, Vector3(0.5f, 0, 0.5f));
    reg->SetMyself(me.get());
    reg->CreateStaticAvatar(50);
    Ref<CAvatar> npc = Place(50, 3, Vector3(20, 0, 0), "ava_static");
    Ref<engine::Animator> animator = npc->GetGameObject()->AddComponent<engine::Animator>();
    npc->animationMotion->m_Animation = animator;
    EXPECT_EQ(reg->m_listAvatarUid, (std::vector<uint32_t>{1}));
    reg->onUpdate();
    EXPECT_FALSE(animator->GetEnabled());  // 20 cells away
    npc->GetTransform()->SetPosition(Vector3(8, 0, 0));
    reg->onUpdate();
    EXPECT_TRUE(animator->GetEnabled());

    reg->ClearStaticAvatar();
    EXPECT_EQ(Idle("ava_static"), 1u);
    EXPECT_EQ(reg->GetCAvatar(50), nullptr);  // never reachable while pooled
    reg->RemoveAvatar(50);
    reg->ClearAvatars();
    reg->onUpdate();
    EXPECT_EQ(Idle("ava_static"), 1u);  // and never pooled twice
    EXPECT_TRUE(reg->m_listStaticAvatarUid.empty());

    // After ClearAvatars the local player stays, out of the rotation.
    EXPECT_EQ(reg->GetMyself(), me.get());
    EXPECT_TRUE(reg->IsHaveCAvatar(1));
    EXPECT_TRUE(reg->m_listAvatarUid.empty());
}

TEST_F(AvatarRegistryTest, ClearAllPoolsEveryAvatarAtOnce) {
    reg->ClearAvatars();  // without a local player: nothing
    Ref<CAvatar> me = Place(1, 1, Vector3(0, 0, 0), "ava_all");
    Place(2, 2, Vector3(0, 0, 0), "ava_all");
    reg->SetMyself(me.get());
    // A second object for a registered uid goes back to the pool untouched.
    Ref<engine::GameObject> twin = engine::GameObject::Create("ava_all");
    Ref<CAvatar> twinAvatar = twin->AddComponent<CAvatar>();
    EXPECT_FALSE(reg->RegisterAvatar(2, 5, twinAvatar.get()));
    EXPECT_EQ(Idle("ava_all"), 1u);
    EXPECT_EQ(reg->GetCAvatar(2)->uType, 2);
    EXPECT_EQ(twinAvatar->uid, 0u);
    reg->ClearAllAvatarsImmediate();
    EXPECT_EQ(Idle("ava_all"), 3u);
    EXPECT_TRUE(reg->m_dicAvatar.empty());
    EXPECT_EQ(reg->GetMyself(), nullptr);
}

TEST_F(AvatarRegistryTest, AnchorsAreFoundByBoneNameAndFallBackToTheRoot) {
    auto make = [](const std::string& rootName, std::initializer_list<const char*> bones) {
        Ref<engine::GameObject> root = engine::GameObject::Create(rootName);
        for (const char* b : bones) {
            Ref<engine::GameObject> bone = engine::GameObject::Create(b);
            bone->GetTransform()->SetParent(root->GetTransform());
        }
        return root->AddComponent<CAvatar>();
    };
    Ref<CAvatar> a = make("hero_1", {"Bip001 Spine1", "Bone002", "Bone005", "Bone001", "Bone025"});
    EXPECT_EQ(a->headTransform(), a->GetTransform());  // no head: the root
    Ref<engine::GameObject> late = engine::GameObject::Create("Bip001 Head");
    late->GetTransform()->SetParent(a->GetTransform());
    EXPECT_EQ(a->headTransform(), a->GetTransform());  // and it stays the root
    EXPECT_EQ(a->hookTransform()->GetGameObject()->GetName(), "Bip001 Spine1");
    EXPECT_EQ(a->leftWeaponTransform()->GetGameObject()->GetName(), "Bone005");

    a->initPoint();
    EXPECT_EQ(a->rightWeaponTransform()->GetGameObject()->GetName(), "Bone001");  // root ends with "1"
    Ref<CAvatar> b = make("hero_2", {"Bone001", "Bone025"});
    b->initPoint();
    EXPECT_EQ(b->rightWeaponTransform()->GetGameObject()->GetName(), "Bone025");
    Ref<CAvatar> c = make("hero", {"Bone001", "Bone025"});
    c->initPoint();
    EXPECT_EQ(c->rightWeaponTransform(), c->GetTransform());

    // unserialMarkPoint: names split on ';', each found once, in walk order.
    a->unserialMarkPoint("Bone002;;Bone001;Nope");
    ASSERT_EQ(a->lstMarkPoint.size(), 2u);
    EXPECT_EQ(a->lstMarkPoint[0]->GetName(), "Bone002");
    EXPECT_EQ(a->lstMarkPoint[1]->GetName(), "Bone001");
}

TEST_F(AvatarRegistryTest, TintHideCapsulesAndClonesOfTheAvatarObject) {
    Ref<engine::GameObject> root = engine::GameObject::Create("ava_tint");
    Ref<CAvatar> a = root->AddComponent<CAvatar>();
    auto part = [&](const std::string& name) {
        Ref<engine::GameObject> go = engine::GameObject::Create(name);
        go->GetTransform()->SetParent(root->GetTransform());
        Ref<engine::SkinnedMeshRenderer> r = go->AddComponent<engine::SkinnedMeshRenderer>();
        r->SetSharedMaterials({engine::MakeRef<engine::Material>(name + "_mat", engine::Shader::Find("Mobile/Diffuse")),
                               engine::MakeRef<engine::Material>(name + "_other", engine::Shader::Find("Diffuse"))});
        return r;
    };
    Ref<engine::SkinnedMeshRenderer> body = part("body"), weapon = part("W01_sword");
    const engine::Material* shared = body->GetSharedMaterials()[0].get();

    // Only the renderers' own copies of materials with that shader change.
    a->ChangeColor(engine::Color(1, 0, 0, 0.5f), "Mobile/Diffuse");
    a->ChangeBrightness(2.5f, "Mobile/Diffuse");
    EXPECT_EQ(body->GetMaterials()[0]->GetColor("_Color"), engine::Color(1, 0, 0, 0.5f));
    EXPECT_FALSE(body->GetMaterials()[1]->HasProperty("_Color"));
    EXPECT_FALSE(shared->HasProperty("_Color"));
    EXPECT_FLOAT_EQ(a->GetBrightness("Mobile/Diffuse"), 2.5f);
    EXPECT_FLOAT_EQ(a->GetBrightness("Nope"), 1.0f);

    // Hiding leaves the "W0" meshes shown.
    a->IsVisible(false);
    EXPECT_FALSE(body->GetEnabled());
    EXPECT_TRUE(weapon->GetEnabled());
    a->IsVisible(true);
    EXPECT_TRUE(body->GetEnabled());

    // One character controller however often it is asked; a capsule record
    // change alone does not make a second collider.
    a->SetCapsuleController(AvatarCapsule::ControllerCapsule);
    a->SetCapsuleController(AvatarCapsule::ControllerCapsule);
    a->SetCapsuleController(AvatarCapsule::ColliderCapsule);
    EXPECT_EQ(root->GetComponents<engine::CharacterController>().size(), 1u);
    EXPECT_FALSE(root->GetComponent<engine::CapsuleCollider>());
    EXPECT_EQ(a->avatarCapsule->capsuleType, AvatarCapsule::ColliderCapsule);
    EXPECT_EQ(a->moveMotion->m_controller.get(), root->GetComponent<engine::CharacterController>().get());
    a->avatarCapsule->height = 3;
    a->UpdataCapsuleController();
    EXPECT_FLOAT_EQ(root->GetComponent<engine::CharacterController>()->GetHeight(), 3);

    // A clone for the previews: at the origin, of the local player when the
    // uid is unknown, none without either.
    EXPECT_EQ(reg->GetAvatarClone(8), nullptr);
    root->GetTransform()->SetPosition(Vector3(5, 1, 5));
    ASSERT_TRUE(reg->RegisterAvatar(8, 1, a.get()));
    reg->SetMyself(a.get());
    Ref<engine::GameObject> copy = reg->GetAvatarClone(12345);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetTransform()->GetPosition(), Vector3(0, 0, 0));
    EXPECT_TRUE(copy->GetComponent<CAvatar>());
    engine::GameObject::DestroyImmediate(copy.get());
}

}  // namespace
