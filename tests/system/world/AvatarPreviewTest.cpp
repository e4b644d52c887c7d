// The avatar preview inside the UI: models loaded by name or copied from the
// local player and hung under the widget, the last asked-for model winning
// whatever order loads finish in, a clip asked for before the model, turning
// by a drag with a finger (phone) and with the mouse (PC), clicks to the
// scripts, shader swaps, the value binding, and the tab swipe.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Animator.h"
#include "engine/CharacterController.h"
#include "engine/Input.h"
#include "engine/LayerNames.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/Screen.h"
#include "engine/SkinnedMeshRenderer.h"
#include "script/Class.h"
#include "system/assets/AssetsFixture.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/lua/CLuaManager.h"
#include "system/lua/CLuaManagerServices.h"
#include "system/lua/CLuaManager_lua.h"
#include "system/ui/TargetValue.h"
#include "system/world/AvatarPreviewHost.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarElementUpdate.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CAvatarModel.h"
#include "system/world/CAvatarTab.h"
#include "system/world/WorldComponents.h"
#include "toolkit/UIKit.h"
#include "toolkit/input/UIHitBox.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/widgets/UIWidget.h"

void RegisterCMonUIManager_TEventData(lua_State*);
void RegisterCAvatarModel(lua_State*);
void RegisterCAvatarElementData(lua_State*);

namespace {

using engine::GameObject;
using engine::Input;
using engine::Ref;
using engine::TouchPhase;
using nlohmann::json;

// Binds the classes the preview tests use from Lua: the event data passed to HandleEvent, the part
// record a script builds, and the preview itself.
struct PreviewLuaServices final : CLuaManagerServices {
    script::BindList GetBindList() override {
        return {{"CLuaManager", &RegisterCLuaManager},
                {"CMonUIManager.TEventData", &RegisterCMonUIManager_TEventData},
                {"CAvatarElementData", &RegisterCAvatarElementData},
                {"CAvatarModel", &RegisterCAvatarModel}};
    }
    bool IsCanHotfix() override { return false; }
    void SetTransTxt(const std::string&) override {}
    void ShowAlertUIError(const std::string&, const std::string&) override {}
};

// Builds a UI root, a panel and a widget, and puts the preview component on that widget. Tests set
// a model by name or from the local player and then examine the widget's children, the log of
// script calls, or both.
class AvatarPreviewTest : public assetstest::AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        RegisterWorldComponents();
        // Finger and the mouse test press at (640, 360), the middle of this screen. Another
        // resolution would move the widget away from the pointer.
        engine::Screen::SetResolution(1280, 720, false);
        m_lua = CLuaManagerServices::Install(&luaServices);
        // Both Install calls return what was installed before; TearDown hands these back, since
        // luaServices goes away with the fixture.
        m_preview = AvatarPreviewServices::Install(&AvatarPreviewHost::Instance());
        GlobalPath::is_lua_encry = false;
        // The script functions append to the list calls with the prefixes "op:", "tab:" or the
        // event id, so one string shows which function ran, with what data and in which order.
        writable.Write("lua/main.lua", R"(
            function main() end
            calls = {}
            ava_select = {}
            function ava_select.SetCurrOpIsTab(on) calls[#calls + 1] = "op:" .. tostring(on) end
            function ava_select.AvatarTab(d) calls[#calls + 1] = "tab:" .. d.m_strTargetKey .. "|" .. d.m_strViewName end
            function HandleEvent(id, d) calls[#calls + 1] = id .. ":" .. d.m_strTargetKey .. "|" .. d.m_strViewName end
        )");
        lua = CLuaManager::getInstance();
        lua->initLua("main");
        ASSERT_TRUE(StepUntil([this] { return lua->IsRunning(); }, 60));

        root = toolkit::UIKit::CreateUI(kLayer, 720);
        Ref<GameObject> panel = toolkit::UIKit::AddChild(root.get());
        panel->AddComponent<toolkit::UIPanel>();
        widget = toolkit::UIKit::AddWidget<toolkit::UIWidget>(panel.get(), 1);
        // This name comes back as the view name in click events, as "hero" below comes back as the
        // target key.
        widget->GetGameObject()->SetName("role_show");
        widget->SetDimensions(300, 400);
        widget->GetGameObject()->AddComponent<toolkit::UIHitBox>();
        preview = widget->GetGameObject()->AddComponent<CAvatarModel>();
        preview->targetKey = "hero";
    }
    void TearDown() override {
        // The fixture's references are dropped while the services and the engine state set up for
        // the test still exist; after the base TearDown that would no longer hold.
        preview.reset();
        widget.reset();
        root.reset();
        myself.reset();
        AvatarPreviewServices::Install(m_preview);
        CLuaManagerServices::Install(m_lua);
        AssetsFixture::TearDown();
    }

    std::string Calls() {
        lua_State* L = lua->m_LuaState;
        luaL_dostring(L, "return table.concat(calls, ',')");
        std::string s = lua_tostring(L, -1);
        lua_pop(L, 1);
        // Emptying the list after reading means that a check sees just the calls made since the
        // previous one. With none, the result is an empty string.
        luaL_dostring(L, "calls = {}");
        return s;
    }
    // A bundle whose template has one child named after the asset, so the
    // model shows where it came from.
    void PutAvatar(const std::string& name) {
        engine::BundleWriter w(name, engine::BundleKind::Asset);
        // The model object is renamed to kModelName when it is hung up, so its own name no longer
        // tells the source. The child "from_ava_a" survives that and does.
        int id = w.AddTemplate(name, json{{"name", name}, {"children", {{{"name", "from_" + name}}}}});
        w.SetMainAsset(id, engine::AssetKind::Template);
        std::string bytes, error;
        ASSERT_TRUE(w.WriteMemory(bytes, error)) << error;
        PutLocal(name, bytes);
    }
    // The local player's avatar: an animator with an idle clip, a
    // character controller, a body and a weapon material on its renderer.
    void MakeMyself() {
        Ref<GameObject> go = GameObject::Create("myself");
        Ref<engine::Animator> animator = go->AddComponent<engine::Animator>();
        Ref<engine::AnimationClip> idle = engine::MakeRef<engine::AnimationClip>("idle");
        idle->length = 1;
        animator->SetAnimationClips({idle});
        go->AddComponent<engine::CharacterController>();
        Ref<engine::SkinnedMeshRenderer> smr = go->AddComponent<engine::SkinnedMeshRenderer>();
        // Neither material has a shader, which lets the shader test see whether a swap on the copy
        // leaked into the player's own materials. "Bip001 Head" below serves as the mark of a
        // model copied from the player.
        smr->SetSharedMaterials(
            {engine::MakeRef<engine::Material>("body"), engine::MakeRef<engine::Material>("weapon_1")});
        GameObject::Create("Bip001 Head")->GetTransform()->SetParent(go->GetTransform());
        myself = go->AddComponent<CAvatar>();
        CAvatarManager::getInstance()->SetMyself(myself.get());
    }
    // The model, checked to hang under the widget.
    GameObject* Model() const {
        GameObject* m = preview->m_avaModel.get();
        // No model is not an error here: tests poll this function while a load runs, and some
        // expect null.
        if (!m) return nullptr;
        EXPECT_EQ(m->GetTransform()->GetParent(), widget->GetTransform());
        EXPECT_EQ(m->GetName(), CAvatarModel::kModelName);
        return m;
    }
    int ModelCount() const {
        int n = 0;
        for (int i = 0; i < widget->GetTransform()->GetChildCount(); ++i) {
            GameObject* go = widget->GetTransform()->GetChild(i)->GetGameObject();
            // The comparison adds 1 or 0. Objects already marked as destroyed are left out, so a
            // replaced model that still hangs there does not count.
            n += go && !go->IsDestroyed() && go->GetName() == CAvatarModel::kModelName;
        }
        return n;
    }
    // The bundle's main asset reached the pool: its load has completed.
    static bool Loaded(const std::string& name) {
        return CLoader::CPoolManager::GetInstance()->GetTempObj(name) != nullptr;
    }
    // Needs a model to be present, because the result of Model() is used without a null check.
    float ModelYaw() const { return Model()->GetTransform()->GetLocalEulerAngles().y; }

    // dx is both the offset from the screen's middle and the movement reported for this frame.
    // Calls do not add up: 10 followed by 60 means a movement of 60, not of 50.
    static void Finger(TouchPhase phase, float dx) {
        engine::Touch t;
        t.phase = phase;
        t.position = {640 + dx, 360};
        t.deltaPosition = {dx, 0};
        Input::InjectTouch(t);
    }

    static constexpr int kLayer = 5;
    PreviewLuaServices luaServices;
    CLuaManager* lua = nullptr;
    Ref<GameObject> root;
    Ref<toolkit::UIWidget> widget;
    Ref<CAvatarModel> preview;
    Ref<CAvatar> myself;

private:
    CLuaManagerServices* m_lua = nullptr;
    AvatarPreviewServices* m_preview = nullptr;
};

// Walks through what the preview does to a copy of the player: it is there right after the call,
// is placed, turned and put on the UI layer, and the player's own object is left as it was.
TEST_F(AvatarPreviewTest, ACopyOfTheLocalPlayerHangsUnderTheWidgetReadyToShow) {
    MakeMyself();
    std::string created;
    preview->callback = [&created](const script::Value& key) { created += key.AsString() + ";"; };
    // There is no model yet, so the request is stored in m_action. It is played once the copy
    // exists and then cleared, which the check on m_action below confirms.
    preview->Play("idle", {});
    // Three different values show which one counts: x is taken for all axes, so (2, 3, 4) becomes
    // (2, 2, 2).
    widget->GetTransform()->SetLocalScale({2, 3, 4});
    preview->setAssetName("");

    GameObject* model = Model();
    ASSERT_NE(model, nullptr);
    EXPECT_NE(model, myself->GetGameObject());
    EXPECT_TRUE(preview->isActive);
    EXPECT_EQ(created, "hero;");
    const int avatarUI = engine::LayerNames::NameToLayer(CAvatarModel::kDefaultLayer);
    // Without this check a missing layer name would surface below as a puzzling layer mismatch.
    ASSERT_GE(avatarUI, 0);
    EXPECT_EQ(model->GetLayer(), avatarUI);
    // The layer has to reach the children as well as the root, or parts of the model would be left
    // on the player's layer.
    EXPECT_EQ(model->GetTransform()->Find("Bip001 Head")->GetGameObject()->GetLayer(), avatarUI);
    EXPECT_EQ(widget->GetTransform()->GetLocalScale(), engine::Vector3(2, 2, 2));
    EXPECT_EQ(model->GetTransform()->GetLocalPosition(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(model->GetTransform()->GetLocalScale(), engine::Vector3(1, 1, 1));
    // The starting yaw of 180 is also the value from which the drag tests below calculate.
    EXPECT_NEAR(ModelYaw(), 180, 1e-3);
    Ref<CAvatar> copy = model->GetComponent<CAvatar>();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->moveMotion->isTurnto);
    Ref<CAvatarElementUpdate> merger = model->GetComponent<CAvatarElementUpdate>();
    ASSERT_TRUE(merger);
    // The merger must work on the copy. Pointing at the player, it would change the avatar in the
    // world.
    EXPECT_EQ(merger->m_avatar.get(), model);
    // The clip asked for before the model existed played on it, once.
    ASSERT_TRUE(copy->animationMotion->m_curAnimation);
    EXPECT_EQ(copy->animationMotion->m_curAnimation->m_strNames, "idle");
    EXPECT_FALSE(preview->m_action);
    // The copy's controller is checked after a frame has passed, while the player must still have
    // its own.
    Step(1);
    EXPECT_FALSE(model->GetComponent<engine::CharacterController>());
    EXPECT_TRUE(myself->GetGameObject()->GetComponent<engine::CharacterController>());

    // The layer set by the scripts applies to the next model; clearing
    // leaves no model and keeps isActive.
    engine::LayerNames::SetLayerName(28, "avatarUI2");
    TargetValue::setValue(preview.get(), "CAvatarModel", "layerName", script::Value("avatarUI2"));
    TargetValue::setValue(preview.get(), "CAvatarModel", "assetName", script::Value(""));
    EXPECT_EQ(Model()->GetLayer(), 28);
    Step(1);
    // Setting the name again replaced the first model; after one step it is gone and a single one
    // is left.
    EXPECT_EQ(ModelCount(), 1);
    preview->ClearModel();
    Step(1);
    EXPECT_EQ(ModelCount(), 0);
    EXPECT_TRUE(preview->isActive);
    EXPECT_EQ(preview->getCavatar(), nullptr);
}

// Gives the player a small tree of effects, copies it into the preview and checks scaling,
// playback and draw order on the copy, along with what must stay untouched.
TEST_F(AvatarPreviewTest, TheModelsParticlesScaleWithTheWidgetPlayAndDrawAtTheEffectsQueueOnTheirOwnMaterials) {
    MakeMyself();
    GameObject* me = myself->GetGameObject();
    Ref<engine::Material> additive = engine::MakeRef<engine::Material>("fx_add");
    additive->SetRenderQueue(3000);
    // An emitter with its renderer; an inactive one deeper down whose
    // renderer sits on a child; an emitter without a material; and a mesh
    // beside them that is no particle effect.
    auto emitter = [](GameObject* parent, const char* name, Ref<engine::Material> m) {
        Ref<GameObject> go = GameObject::Create(name);
        go->GetTransform()->SetParent(parent->GetTransform());
        // With automatic playback off, a play count of 1 later can only come from the preview.
        go->AddComponent<engine::ParticleSystem>()->playOnAwake = false;
        // Without a material no renderer is added at all, so the preview must cope with an emitter
        // that has nothing to draw with.
        if (m) go->AddComponent<engine::ParticleSystemRenderer>()->SetSharedMaterial(m);
        return go;
    };
    Ref<GameObject> a = emitter(me, "fx_a", additive);
    Ref<GameObject> b = emitter(a.get(), "fx_b", nullptr);
    Ref<GameObject> trail = GameObject::Create("fx_b_trail");
    trail->GetTransform()->SetParent(b->GetTransform());
    trail->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(additive);
    // Switched off once its child is in place. The preview has to reach inactive objects too, and
    // so does the search below, which passes true to include them.
    b->SetActive(false);
    emitter(me, "fx_bare", nullptr);
    Ref<GameObject> plain = GameObject::Create("sword");
    plain->GetTransform()->SetParent(me->GetTransform());
    plain->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(additive);

    // Set before the model is made, since the queue is applied while the copy is being prepared.
    preview->efxRenderQueue = 3100;
    widget->GetTransform()->SetLocalScale({1.5f, 1, 1});
    preview->setAssetName("");
    GameObject* model = Model();
    ASSERT_NE(model, nullptr);
    auto systems = model->GetComponentsInChildren<engine::ParticleSystem>(true);
    // The three are fx_a, fx_b and fx_bare. The trail and the sword have mesh renderers but no
    // particle system.
    ASSERT_EQ(systems.size(), 3u);
    for (const auto& ps : systems) {
        EXPECT_EQ(ps->GetScalingMode(), engine::ParticleSystemScalingMode::Hierarchy) << ps->GetGameObject()->GetName();
        EXPECT_TRUE(ps->IsPlaying()) << ps->GetGameObject()->GetName();
        EXPECT_EQ(ps->GetPlayCount(), 1) << ps->GetGameObject()->GetName();
    }
    auto queueOf = [model](const char* path) {
        Ref<engine::Renderer> r = model->GetTransform()->Find(path)->GetGameObject()->GetComponent<engine::Renderer>();
        // The queue must be changed on instances. Written to the shared material it would also
        // change the sword and the player's own effect, which both use fx_add.
        EXPECT_TRUE(r->HasMaterialInstances()) << path;
        return r->GetMaterials().front()->GetRenderQueue();
    };
    EXPECT_EQ(queueOf("fx_a"), 3100);
    EXPECT_EQ(queueOf("fx_a/fx_b/fx_b_trail"), 3100);
    // The shared asset, the local player's own effect and the plain mesh keep theirs.
    EXPECT_EQ(additive->GetRenderQueue(), 3000);
    EXPECT_FALSE(a->GetComponent<engine::Renderer>()->HasMaterialInstances());
    EXPECT_FALSE(model->GetTransform()
                     ->Find("sword")
                     ->GetGameObject()
                     ->GetComponent<engine::Renderer>()
                     ->HasMaterialInstances());
    EXPECT_EQ(widget->GetTransform()->GetLocalScale(), engine::Vector3(1.5f, 1.5f, 1.5f));

    // Sizing again plays them again and keeps the widget's scale.
    preview->SetSize(2);
    EXPECT_EQ(preview->m_sizeScale, engine::Vector3(2, 2, 2));
    for (const auto& ps : systems) EXPECT_EQ(ps->GetPlayCount(), 2);
    // The widget ends at the size last given to SetSize, 2, and not at the 1.5 it had when the
    // model was made.
    preview->ResetSize();
    EXPECT_EQ(widget->GetTransform()->GetLocalScale(), engine::Vector3(2, 2, 2));
}

// Asking for a copy when no player is set must end without a model and with isActive still false,
// rather than fail.
TEST_F(AvatarPreviewTest, WithoutALocalPlayerAnEmptyNameLeavesNoModel) {
    preview->setAssetName("");
    EXPECT_EQ(Model(), nullptr);
    EXPECT_FALSE(preview->isActive);
}

// Covers two races: a load overtaken by another load, and a load overtaken by a copy that needs no
// loading.
TEST_F(AvatarPreviewTest, TheLastNameAskedForIsTheModelWhateverOrderTheLoadsFinishIn) {
    PutAvatar("ava_a");
    PutAvatar("ava_b");
    // Two loads in flight: one model remains, the later one.
    preview->setAssetName("ava_a");
    preview->setAssetName("ava_b");
    ASSERT_TRUE(FramesUntil([this] { return Model() != nullptr; }));
    // Extra frames give the earlier request time to finish, so a second model would be counted
    // below.
    Step(3);
    EXPECT_EQ(ModelCount(), 1);
    EXPECT_NE(Model()->GetTransform()->Find("from_ava_b"), nullptr);

    // A load still in flight when a copy (ready at once) replaces it must
    // not take the copy's place when it finishes.
    MakeMyself();
    PutAvatar("ava_c");
    preview->setAssetName("ava_c");
    // The copy is in place as soon as this returns, while ava_c is still loading.
    preview->setAssetName("");
    ASSERT_NE(Model(), nullptr);
    // Waits for the load itself to complete, because checking sooner would pass simply because
    // nothing had arrived yet. The two steps after it leave time for the result to be handled.
    ASSERT_TRUE(FramesUntil([] { return Loaded("ava_c"); }));
    Step(2);
    EXPECT_EQ(ModelCount(), 1);
    EXPECT_NE(Model()->GetTransform()->Find("Bip001 Head"), nullptr);
    // Searches the whole scene, as an unwanted instance could have been left outside the widget.
    EXPECT_EQ(GameObject::Find("from_ava_c"), nullptr);
}

// The widget is destroyed with its load under way. Both names are searched for, the template's
// root and its child, so an instance left anywhere in the scene is found.
TEST_F(AvatarPreviewTest, ALoadThatFinishesAfterTheWidgetWentLeavesNothingBehind) {
    PutAvatar("ava_late");
    preview->setAssetName("ava_late");
    GameObject::Destroy(widget->GetGameObject());
    ASSERT_TRUE(FramesUntil([] { return Loaded("ava_late"); }));
    Step(2);
    EXPECT_EQ(GameObject::Find("from_ava_late"), nullptr);
    EXPECT_EQ(GameObject::Find("ava_late"), nullptr);
}

TEST_F(AvatarPreviewTest, AFingerDragTurnsTheModelOnAPhone) {
    // The platform decides whether the preview follows touches or the mouse, so it is set before
    // the model and the input.
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    MakeMyself();
    preview->setAssetName("");
    Step(1);
    Finger(TouchPhase::Began, 0);
    Step(1);
    EXPECT_TRUE(preview->m_isDrag);
    // The speed is 60 degrees per unit and 20 pixels make one unit: 10 pixels are 0.5, so 180 - 30
    // = 150.
    Finger(TouchPhase::Moved, 10);  // half a unit to the right: 30 degrees back
    Step(1);
    EXPECT_NEAR(preview->m_angleY, 150, 1e-3);
    EXPECT_NEAR(ModelYaw(), 150, 1e-3);
    // 60 pixels would be 3 units, but the step is limited to 1, so 150 - 60 = 90. The next move,
    // -20 pixels, is one unit the other way and leads back to 150.
    Finger(TouchPhase::Moved, 60);  // more than a unit counts as one
    Step(1);
    EXPECT_NEAR(preview->m_angleY, 90, 1e-3);
    Finger(TouchPhase::Moved, -20);
    Step(1);
    EXPECT_NEAR(preview->m_angleY, 150, 1e-3);
    Finger(TouchPhase::Ended, 0);
    Step(2);
    EXPECT_FALSE(preview->m_isDrag);
    // The component switches itself off when the drag ends, so it does no work between drags.
    EXPECT_FALSE(preview->GetEnabled());
    // Released: nothing turns the model or reads its angle any more.
    Model()->GetTransform()->SetLocalEulerAngles({0, 10, 0});
    Finger(TouchPhase::Moved, 20);
    Step(2);
    EXPECT_NEAR(preview->m_angleY, 150, 1e-3);
    EXPECT_NEAR(ModelYaw(), 10, 1e-3);
}

TEST_F(AvatarPreviewTest, AMouseDragTurnsTheModelOnWindows) {
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    MakeMyself();
    preview->setAssetName("");
    preview->speedRoate = 90;
    // The pointer is placed and a frame run before the button goes down, so the jump to this
    // position is not taken for a drag.
    Input::InjectMousePosition({640, 360, 0});
    Step(1);
    Input::InjectMouseButton(0, true);
    Step(1);
    ASSERT_TRUE(preview->m_isDrag);
    // The movement comes from the change in position: 10 pixels are half a unit, and at 90 degrees
    // per unit that gives 180 - 45 = 135.
    Input::InjectMousePosition({650, 360, 0});
    Step(1);
    EXPECT_NEAR(preview->m_angleY, 135, 1e-3);
    Step(1);  // the mouse stayed: no turn
    EXPECT_NEAR(preview->m_angleY, 135, 1e-3);
    // From 650 to 560 is -90 pixels, limited to one unit to the left: 135 + 90 = 225.
    Input::InjectMousePosition({560, 360, 0});
    Step(1);
    EXPECT_NEAR(preview->m_angleY, 225, 1e-3);
    EXPECT_NEAR(ModelYaw(), 225, 1e-3);
    Input::InjectMouseButton(0, false);
    Step(1);
    EXPECT_FALSE(preview->m_isDrag);
    Input::InjectMousePosition({700, 360, 0});
    Step(1);
    EXPECT_NEAR(preview->m_angleY, 225, 1e-3);
}

TEST_F(AvatarPreviewTest, ClicksRaiseTheEventOnlyWhenAllowed) {
    preview->eventID = "AVATAR_CLICK";
    widget->GetGameObject()->SendMessage(toolkit::UIMessage::Click);
    // Run in the refused case too, so that an event merely waiting for Lua's update would appear
    // in the log.
    lua->onUpdate();
    EXPECT_EQ(Calls(), "");
    preview->canClick = true;
    widget->GetGameObject()->SendMessage(toolkit::UIMessage::Click);
    lua->onUpdate();
    // Event id, then the preview's target key, then the name of the widget's object.
    EXPECT_EQ(Calls(), "AVATAR_CLICK:hero|role_show");
}

TEST_F(AvatarPreviewTest, ShaderSwapsTouchTheModelsOwnMaterialsAndRefuseMissingShaders) {
    MakeMyself();
    preview->setAssetName("");
    // These are the renderer's own instances, so the same handles show the later swaps. Index 0 is
    // the body and index 1 is weapon_1.
    auto materials = Model()->GetComponent<engine::SkinnedMeshRenderer>()->GetMaterials();
    ASSERT_EQ(materials.size(), 2u);
    // Added by name first, because the preview looks shaders up by name and refuses those it
    // cannot find.
    engine::Shader::Add(engine::MakeRef<engine::Shader>("Role/Body"));
    engine::Shader::Add(engine::MakeRef<engine::Shader>("Role/Weapon"));

    // The weapon shader is the first argument and the body shader the second, the reverse of the
    // order of the materials.
    preview->SetPlayerShader("Role/Weapon", "Role/Body");
    EXPECT_EQ(materials[0]->GetShader()->GetName(), "Role/Body");
    EXPECT_EQ(materials[1]->GetShader()->GetName(), "Role/Weapon");
    preview->SetMaterialShader("Role/Body");
    EXPECT_EQ(materials[1]->GetShader()->GetName(), "Role/Body");
    // The local player's own materials are not the model's.
    for (const auto& m : myself->GetGameObject()->GetComponent<engine::SkinnedMeshRenderer>()->GetSharedMaterials())
        EXPECT_FALSE(m->GetShader());

    log.Clear();
    preview->SetMaterialShader("No/Such");
    // One of the two names exists here, yet nothing changes: the weapon keeps Role/Body, so the
    // call is refused as a whole and not carried out by half.
    preview->SetPlayerShader("Role/Weapon", "No/Body");
    EXPECT_EQ(materials[0]->GetShader()->GetName(), "Role/Body");
    EXPECT_EQ(materials[1]->GetShader()->GetName(), "Role/Body");
    EXPECT_TRUE(log.Contains("can not find shader No/Such"));
    EXPECT_TRUE(log.Contains("can not find shader No/Body"));
}

TEST_F(AvatarPreviewTest, TheValueBindingReachesThePreview) {
    MakeMyself();
    TargetValue::setValue(preview.get(), "CAvatarModel", "assetName", script::Value(""));
    ASSERT_NE(Model(), nullptr);
    Ref<engine::Animator> animator = Model()->GetComponent<engine::Animator>();
    // Cleared so that the last entry can only stem from the aniName binding and not from making
    // the model.
    animator->ClearCallLog();
    TargetValue::setValue(preview.get(), "CAvatarModel", "aniName", script::Value("idle"));
    ASSERT_FALSE(animator->GetCallLog().empty());
    // rfind with position 0 tests for a prefix: it gives 0 if the entry starts with the text and
    // npos otherwise, so whatever follows the 0.2 does not matter.
    EXPECT_EQ(animator->GetCallLog().back().rfind("CrossFade idle 0.2", 0), 0u) << animator->GetCallLog().back();

    // A part record from a script reaches the model's part merger.
    lua_State* L = lua->m_LuaState;
    ASSERT_EQ(luaL_dostring(L, "local d = CAvatarElementData() d:SetData('weapon', 'w01', 'weapon') return d"), 0);
    // Taken off the stack before use, so the value must hold the record by itself.
    script::Value record = script::Value::FromLua(L, -1);
    lua_pop(L, 1);
    log.Clear();
    TargetValue::setValue(preview.get(), "CAvatarModel", "UpdateElement", record);
    // The missing log line shows that "UpdateElement" is a known property; the type of the
    // argument is tested next.
    EXPECT_FALSE(log.Contains("no this target value"));
    // A wrong argument type and a wrong target object both throw, unlike an unknown property,
    // which is just logged.
    EXPECT_ANY_THROW(TargetValue::setValue(preview.get(), "CAvatarModel", "UpdateElement", script::Value("w01")));
    EXPECT_ANY_THROW(TargetValue::setValue(widget.get(), "CAvatarModel", "assetName", script::Value("")));

    // The field exists but is not reachable through the binding, so the value stays at its default
    // of 60.
    TargetValue::setValue(preview.get(), "CAvatarModel", "speedRoate", script::Value(5));
    EXPECT_TRUE(log.Contains("no this target value -----type:CAvatarModel------property:speedRoate"));
    EXPECT_EQ(preview->speedRoate, 60);
}

// Sends press, drag and release messages straight to the widget and checks that the last drag step
// alone picks the tab, by the sine of its angle.
TEST_F(AvatarPreviewTest, ATabSwipeReportsTheDirectionOfItsLastStep) {
    Ref<CAvatarTab> tab = widget->GetGameObject()->AddComponent<CAvatarTab>();
    GameObject* go = widget->GetGameObject();
    struct Case {
        std::vector<engine::Vector2> steps;
        const char* calls;
    };
    // The vertical part of the last step is divided by its length and compared with 0.2. (10, -3)
    // gives -0.29 and so tab 2, although the step before went up; (10, 1.94) gives 0.19 and no
    // tab; (10, 2.1) gives 0.21 and tab 1. A press without a drag reports nothing, not even
    // "op:true".
    const Case cases[] = {
        {{{0, 5}, {1, 9}}, "op:true,tab:1|ui_MainUI"},
        {{{3, 9}, {10, -3}}, "op:true,tab:2|ui_MainUI"},
        // Up by 11 degrees: below the threshold (sin 11.5 = 0.2).
        {{{10, 1.94f}}, "op:true"},
        {{{10, 2.1f}}, "op:true,tab:1|ui_MainUI"},
        {{{10, 0}}, "op:true"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        go->SendMessage(toolkit::UIMessage::Press, true);
        // Two steps still produce a single "op:true", so it is reported for the first step of a
        // swipe and not repeated.
        for (engine::Vector2 d : c.steps) go->SendMessage(toolkit::UIMessage::Drag, d);
        go->SendMessage(toolkit::UIMessage::Press, false);
        EXPECT_EQ(Calls(), c.calls);
        // The release must reset both fields, because the same component runs the next case and
        // would otherwise carry the old direction into it.
        EXPECT_EQ(tab->mDot, 0);
        EXPECT_FALSE(tab->mFlag);
    }
    tab.reset();
}

}  // namespace
