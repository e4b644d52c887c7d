// Effects inside the UI: a hosted effect follows a widget's draw call (the
// step two frames after a change, three after each render), lets go of the
// widget when it is disabled, logs a queue only when it moves, frees a load
// it drops, scales for the UI and reports its end once per show; the effect
// preview shows a model by name through the value binding.

#include <gtest/gtest.h>

#include "engine/LayerNames.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "system/core/scene/CCamera.h"
#include "system/effects/CEffectModel.h"
#include "system/effects/CEfxOnUISet.h"
#include "system/effects/EffectServices.h"
#include "system/effects/EffectsFixture.h"
#include "system/effects/FXControllerData.h"
#include "system/lua/CLuaManager.h"
#include "system/ui/TargetValue.h"
#include "system/ui/widgets/UICamCtrl.h"
#include "toolkit/UIKit.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/render/UIAtlas.h"
#include "toolkit/widgets/UISprite.h"

using namespace effectstest;
using engine::GameObject;
using engine::Ref;

namespace {

constexpr int kUiLayer = 5;

class UiHostedEffectsTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        engine::Screen::SetResolution(1280, 720, false);
        camera->AddComponent<engine::Camera>();
        GameObject::Create("Head Camera")->AddComponent<engine::Camera>();
        ui = toolkit::UIKit::CreateUI(kUiLayer, 720);
        uiCam = ui->GetTransform()->Find("Camera")->GetGameObject();
        camera->AddComponent<CCamera>();
        ASSERT_TRUE(CCamera::getInstance() && CCamera::getInstance()->uiCamera);
        Ref<GameObject> panelGo = toolkit::UIKit::AddChild(ui.get());
        panel = panelGo->AddComponent<toolkit::UIPanel>();
        Ref<GameObject> atlasGo = GameObject::Create("atlas");
        atlas = atlasGo->AddComponent<toolkit::UIAtlas>();
        atlas->SetSpriteMaterial(toolkit::UIMaterial::Create("a", toolkit::PixelTexture::Create("a", 32, 32)));
        toolkit::UISpriteData box;
        box.name = "box";
        box.width = box.height = 16;
        atlas->spriteList.push_back(box);
        sprite = toolkit::UIKit::AddWidget<toolkit::UISprite>(panelGo.get(), 1);
        sprite->GetGameObject()->SetName("icon");
        sprite->SetAtlas(atlas);
        sprite->SetSpriteName("box");
        sprite->SetDimensions(40, 40);
        host = toolkit::UIKit::AddChild(ui.get());
        host->SetName("host");
        set = host->AddComponent<CEfxOnUISet>();
        Step();
    }
    void TearDown() override {
        set = nullptr;
        sprite = nullptr;
        panel = nullptr;
        atlas = nullptr;
        host = nullptr;
        uiCam = nullptr;
        ui = nullptr;
        engine::Time::SetTimeScale(1);
        EffectsFixture::TearDown();
    }

    // An effect root with a particle part (shared and trail materials) and
    // a mesh part.
    Ref<GameObject> MakeEffect(const std::string& name) {
        Ref<GameObject> root = GameObject::Create(name);
        root->AddComponent<FXControllerData>()->IsLoop = true;
        Ref<GameObject> ps = GameObject::Create("ps");
        ps->GetTransform()->SetParent(root->GetTransform());
        ps->AddComponent<engine::ParticleSystem>();
        psr = ps->AddComponent<engine::ParticleSystemRenderer>();
        psr->SetSharedMaterial(engine::MakeRef<engine::Material>("ps_mat"));
        psr->SetTrailMaterial(engine::MakeRef<engine::Material>("trail_mat"));
        Ref<GameObject> mesh = GameObject::Create("mesh");
        mesh->GetTransform()->SetParent(root->GetTransform());
        mr = mesh->AddComponent<engine::MeshRenderer>();
        mr->SetSharedMaterial(engine::MakeRef<engine::Material>("mesh_mat"));
        return root;
    }
    int Queue() const { return psr->GetSharedMaterial()->GetRenderQueue(); }

    Ref<GameObject> ui, uiCam, host;
    Ref<toolkit::UIPanel> panel;
    Ref<toolkit::UIAtlas> atlas;
    Ref<toolkit::UISprite> sprite;
    Ref<CEfxOnUISet> set;
    Ref<engine::ParticleSystemRenderer> psr;
    Ref<engine::MeshRenderer> mr;
};

TEST_F(UiHostedEffectsTest, TheQueueFollowsTheDrawCallTwoFramesAfterAChangeAndThreeAfterEachRender) {
    ASSERT_TRUE(sprite->drawCall());
    panel->SetStartingRenderQueue(3100);
    set->widget = sprite;
    set->isByWidgetRefresh = true;
    // No render until asked: each one schedules a step.
    uiCam->SetActive(false);
    set->SetEfx(MakeEffect("fx"));
    Step();
    EXPECT_NE(Queue(), 3100);
    Step();
    EXPECT_EQ(Queue(), 3100);
    EXPECT_EQ(psr->GetTrailMaterial()->GetRenderQueue(), 3100);
    EXPECT_EQ(mr->GetSharedMaterial()->GetRenderQueue(), 3100);
    EXPECT_EQ(set->preRenderQ, 3100);

    // One render, then the draw call moves: the step three frames after
    // that render picks it up.
    panel->SetStartingRenderQueue(3300);
    uiCam->SetActive(true);
    Step();
    uiCam->SetActive(false);
    Step();
    EXPECT_EQ(Queue(), 3100);
    Step();
    EXPECT_EQ(Queue(), 3100);
    Step();
    EXPECT_EQ(Queue(), 3300);
    // Without renders nothing more is scheduled.
    panel->SetStartingRenderQueue(3400);
    Step(6);
    EXPECT_EQ(Queue(), 3300);
}

TEST_F(UiHostedEffectsTest, RenderHandlersGoWhenDisabledAndOnlyAQueueChangeIsLogged) {
    set->widget = sprite;
    set->isByWidgetRefresh = true;
    set->SetEfx(MakeEffect("fx"));
    // Scale steps again and again: still one handler.
    for (int i = 0; i < 3; ++i) set->setEfxActive(true, true);
    EXPECT_EQ(sprite->renderHandlerCount(), 1u);
    Step(10);
    EXPECT_EQ(log.Count("widget name :icon  renderQueue :3000"), 1);
    EXPECT_EQ(log.Count("widget name :"), 1);

    set->SetEnabled(false);
    EXPECT_EQ(sprite->renderHandlerCount(), 0u);
    EXPECT_FALSE(set->IsWatchingWidget());
    Step(3);  // the steps already scheduled run out
    panel->SetStartingRenderQueue(3200);
    Step(6);
    EXPECT_EQ(Queue(), 3000);
    set->SetEnabled(true);
    EXPECT_EQ(sprite->renderHandlerCount(), 1u);
    Step(6);
    EXPECT_EQ(Queue(), 3200);
    EXPECT_EQ(log.Count("widget name :"), 2);

    // A destroyed host lets go of the widget too.
    GameObject::DestroyImmediate(host.get());
    EXPECT_EQ(sprite->renderHandlerCount(), 0u);
    Step(4);
}

TEST_F(UiHostedEffectsTest, WithoutAWidgetTheQueueGoesToSharedOrOwnMaterialsAtOnce) {
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared);
        set->clearEfx();
        set->IsSharedMat = shared;
        set->renderQueue = 3600;
        set->SetEfx(MakeEffect("fx"));
        EXPECT_EQ(set->preRenderQ, 3600);
        EXPECT_EQ(psr->GetTrailMaterial()->GetRenderQueue(), 3600);
        EXPECT_EQ(psr->GetSharedMaterial()->GetRenderQueue() == 3600, shared);
        EXPECT_EQ(mr->GetSharedMaterial()->GetRenderQueue() == 3600, shared);
        EXPECT_EQ(mr->HasMaterialInstances(), !shared);
        if (!shared) {
            EXPECT_EQ(mr->GetMaterials()[0]->GetRenderQueue(), 3600);
        }
    }
}

TEST_F(UiHostedEffectsTest, AttachingScalesForTheUiAndRenamesTheRoot) {
    set->exfScale = 2;
    Ref<GameObject> fx = MakeEffect("fx");
    fx->GetTransform()->SetLocalPosition({5, 5, 5});
    set->SetEfx(fx);
    EXPECT_EQ(fx->GetName(), CEfxOnUISet::kRootName);
    EXPECT_EQ(fx->GetTransform()->GetParent(), host->GetTransform());
    EXPECT_EQ(fx->GetTransform()->GetLocalPosition(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(fx->GetTransform()->GetLocalScale(), engine::Vector3(720, 720, 720));
    EXPECT_EQ(fx->GetLayer(), engine::LayerNames::NameToLayer("avatarUI"));
    EXPECT_EQ(psr->GetComponent<engine::ParticleSystem>()->GetScalingMode(),
              engine::ParticleSystemScalingMode::Hierarchy);
    ASSERT_TRUE(set->fXController);
    EXPECT_TRUE(set->fXController->dontRecycle);
    // A scale of 0 or below changes nothing; a forced one does at once.
    set->exfScale = 0;
    set->OnHandleChange();
    EXPECT_EQ(fx->GetTransform()->GetLocalScale().x, 720);
    set->ForceScaleEfx(0.5f);
    EXPECT_EQ(fx->GetTransform()->GetLocalScale().x, 180);
    EXPECT_EQ(set->preScaleValue, 2);
    // A new root over the old one takes the scale and the queue too.
    set->exfScale = 2;
    Ref<GameObject> next = MakeEffect("next");
    set->SetEfx(next);
    Step();
    EXPECT_FALSE(fx);  // the old root went
    fx = next;
    EXPECT_EQ(fx->GetTransform()->GetLocalScale().x, 720);
    EXPECT_EQ(psr->GetSharedMaterial()->GetRenderQueue(), set->renderQueue);
    // Shown again with a refresh: the same scale is applied again.
    set->exfScale = 2;
    set->setEfxActive(true, true);
    EXPECT_EQ(fx->GetTransform()->GetLocalScale().x, 720);
}

TEST_F(UiHostedEffectsTest, TheFinishEventIsRaisedOncePerShow) {
    CLuaManager* lua = CLuaManager::getInstance();
    auto finished = [&] {
        int n = 0;
        for (const auto& c : lua->m_lstUILuaCall) n += c && c->strEventID == "FX_DONE";
        return n;
    };
    set->finshEventID = "FX_DONE";
    set->SetEfx(MakeEffect("fx"));  // a loop effect: its clock never runs, so it counts as done
    Step(3);
    EXPECT_EQ(finished(), 1);
    set->setEfxActive(false, false);
    set->setEfxActive(true, false);
    Step(3);
    EXPECT_EQ(finished(), 2);
}

TEST_F(UiHostedEffectsTest, AssetNameLoadsOnceAndADroppedLoadFreesWhatItLoaded) {
    ShipEffect("fx_a", {{"IsLoop", true}});
    ShipEffect("fx_b", {{"IsLoop", true}});
    int loaded = 0;
    set->onLoadFinish = [&loaded] { ++loaded; };
    set->SetAssetName("fx_a");
    set->SetAssetName("fx_a");  // the same name: no second load
    set->SetAssetName("fx_b");  // replaces the pending one
    ASSERT_TRUE(FramesUntil([&] { return !set->isLoading && loaded > 0; }));
    Step(2);
    EXPECT_EQ(loaded, 1);
    ASSERT_TRUE(set->efxObj());
    EXPECT_EQ(set->GetAssetName(), "fx_b");
    EXPECT_FALSE(GameObject::Find("fx_a"));  // the dropped copy was destroyed
    EXPECT_FALSE(GameObject::Find("fx_b"));  // the kept one is renamed
    EXPECT_EQ(set->efxObj()->GetName(), CEfxOnUISet::kRootName);

    // A host destroyed while its load is pending frees the copy as well.
    Ref<GameObject> other = toolkit::UIKit::AddChild(ui.get());
    Ref<CEfxOnUISet> gone = other->AddComponent<CEfxOnUISet>();
    gone->SetAssetName("fx_a");
    GameObject::DestroyImmediate(other.get());
    gone = nullptr;
    Step(30);
    EXPECT_FALSE(GameObject::Find("fx_a"));
}

TEST_F(UiHostedEffectsTest, EffectPreviewShowsTheNamedModelThroughTheValueBinding) {
    Ship("hero", {{"children",
                   {{{"name", "efx_attack_1"}, {"components", {{{"type", "FXController"}}}}},
                    {{"name", "efx_wing"}, {"components", {{{"type", "FXController"}}}}}}}});
    Ref<GameObject> camGo = GameObject::Create(CEffectModel::kCameraName);
    camGo->AddComponent<engine::Camera>();
    Ref<UICamCtrl> orbit = camGo->AddComponent<UICamCtrl>();
    Ref<GameObject> view = GameObject::Create("preview");
    Ref<CEffectModel> model = view->AddComponent<CEffectModel>();
    model->modelPos = {0, 1, 0};
    Step();
    EXPECT_FALSE(model->IsActive);

    EffectServices::InstallAll(true);
    TargetValue::setValue(model.get(), "CEffectModel", "assetName", script::Value(std::string("hero")));
    ASSERT_TRUE(model->avatarModel);
    EXPECT_TRUE(model->IsActive);
    GameObject* shown = model->avatarModel.get();
    EXPECT_EQ(shown->GetName(), CEffectModel::kModelName);
    EXPECT_EQ(shown->GetTransform()->GetParent(), view->GetTransform());
    EXPECT_EQ(shown->GetTransform()->GetLocalPosition(), engine::Vector3(0, 1, 0));
    EXPECT_EQ(shown->GetTransform()->GetLocalScale(), engine::Vector3(5, 5, 5));
    EXPECT_EQ(view->GetLayer(), engine::LayerNames::NameToLayer("EffectUI"));
    EXPECT_EQ(orbit->targetTransform.get(), view->GetTransform());
    // The attack effect is recycled (stopped, into the pool's container),
    // the others stay.
    EXPECT_EQ(shown->GetTransform()->Find("efx_attack_1"), nullptr);
    EXPECT_EQ(manager->FreeCount("efx_attack_1"), 1);
    EXPECT_TRUE(shown->GetTransform()->Find("efx_wing"));
    EXPECT_EQ(manager->FreeCount("efx_wing"), 0);

    // Another property of the type is refused with the line; a new name
    // replaces the model.
    log.Clear();
    TargetValue::setValue(model.get(), "CEffectModel", "aniName", script::Value(std::string("run")));
    EXPECT_TRUE(log.Contains("no this target value -----type:CEffectModel------property:aniName------valuerun"));
    Ref<GameObject> first = model->avatarModel;
    TargetValue::setValue(model.get(), "CEffectModel", "assetName", script::Value(std::string("hero")));
    Step();
    EXPECT_FALSE(first);
    EXPECT_TRUE(model->avatarModel);
    EffectServices::InstallAll(false);
}

}  // namespace
