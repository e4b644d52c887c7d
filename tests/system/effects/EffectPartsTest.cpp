// The timed parts that animate materials and transforms, the alpha fall-off
// modes, the start actions (script event, particles, legacy animation, a
// sound dropped by stop), the follower of a world target in the UI, and the
// controller's operations over the tree: speed, render queue, sort order,
// particle scaling for the UI, and the material rebinding by name.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/BundleArchive.h"
#include "engine/Camera.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/Screen.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Time.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/effects/EfxAlpahFallOff.h"
#include "system/effects/Efx_Animation.h"
#include "system/effects/Efx_EventCall.h"
#include "system/effects/Efx_FollowAvatar.h"
#include "system/effects/Efx_ParticlePlayer.h"
#include "system/effects/Efx_RenderAlpha.h"
#include "system/effects/Efx_RenderColor.h"
#include "system/effects/Efx_RenderUVOffset.h"
#include "system/effects/Efx_SoundPlayer.h"
#include "system/effects/Efx_TramsEular.h"
#include "system/effects/Efx_TramsPosition.h"
#include "system/effects/EffectsFixture.h"
#include "system/effects/FXControllerData.h"
#include "system/lua/CLuaManager.h"
#include "toolkit/UIKit.h"
#include "toolkit/input/UICamera.h"

using namespace effectstest;
using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Ref;
using engine::Vector3;

namespace {

// Most tests here follow one pattern: build objects with parts on them, step once so the parts can
// start, call play, then advance in fixed ticks and read the result straight from the material,
// transform or renderer. Objects made through Object are remembered here and destroyed at the end,
// so no test has to clean up after itself, even when an ASSERT leaves it early.
class EffectPartsTest : public EffectsFixture {
protected:
    // The objects go first and the base fixture is torn down last. Clearing the list also drops
    // the references that would otherwise keep the destroyed objects' handles around.
    void TearDown() override {
        for (auto& go : objects) GameObject::DestroyImmediate(go.get());
        objects.clear();
        EffectsFixture::TearDown();
    }
    // Only an object without a parent is recorded, because destroying a root takes its children
    // with it. An object that gets its parent by some other route must be pushed onto the list by
    // hand if it is a root.
    Ref<GameObject> Object(const std::string& name, GameObject* parent = nullptr) {
        Ref<GameObject> go = GameObject::Create(name);
        if (parent) go->GetTransform()->SetParent(parent->GetTransform(), false);
        if (!parent) objects.push_back(go);
        return go;
    }
    // A mesh part whose shared material has the tint and colour properties.
    Ref<engine::MeshRenderer> Mesh(GameObject* go) {
        Ref<engine::MeshRenderer> r = go->AddComponent<engine::MeshRenderer>();
        // A fresh material for each call, so a part writing to the shared material in one case
        // cannot leave its values behind for the next. Tint alpha and colour green both start at
        // 1.
        Ref<Material> m = engine::MakeRef<Material>("m");
        m->SetColor("_TintColor", Color(1, 0, 0, 1));
        m->SetColor("_Color", Color(1, 1, 1, 1));
        r->SetSharedMaterial(m);
        return r;
    }
    std::vector<Ref<GameObject>> objects;
};

// Each member blends from -> to along its phase: delay 0 and duration 1 in
// ticks of 0.25 s: the start fires on tick 1, tick n animates at (n-1)/4,
// tick 6 ends it (stopped and hidden).
TEST_F(EffectPartsTest, AnimatedPartsBlendFromToAlongTheirPhaseAndResetOnStop) {
    // One row for each kind of part: make adds and configures the component, read samples the
    // value it drives. sharedWrite says that the run must make no material copies, which also
    // holds for the parts that move only the transform.
    struct Case {
        const char* name;
        std::function<Ref<BaseEffect>(GameObject*)> make;
        std::function<float(GameObject*)> read;
        float from, to;
        float afterEnd;  // the value once stopped (NaN: not checked)
        bool sharedWrite;
    };
    // Zero is a real expected value in several rows, so "not checked" needs a marker outside the
    // range. NaN compares unequal even to itself, which is why the loop tests it with isnan.
    const float kNone = std::nanf("");
    // Reads through the shared material on purpose: GetMaterials hands out instances, and a copy
    // made by the read itself would upset the copy count checked below.
    auto sharedMat = [](GameObject* go) { return go->GetComponent<engine::Renderer>()->GetSharedMaterial(); };
    const std::vector<Case> cases = {
        {"alpha",
         [](GameObject* go) {
             auto c = go->AddComponent<Efx_RenderAlpha>();
             // Falls by 0.2 a tick: 0.8, 0.6, 0.4, 0.2 on ticks 2 to 5. Once stopped the alpha is
             // expected at 0, which is neither from nor to.
             c->from = 1, c->to = 0.2f;
             return Ref<BaseEffect>(c.get());
         },
         [&](GameObject* go) { return sharedMat(go)->GetColor("_TintColor").a; }, 1, 0.2f, 0, true},
        {"colour",
         [](GameObject* go) {
             auto c = go->AddComponent<Efx_RenderColor>();
             c->from = Color(1, 1, 1, 1), c->to = Color(0, 0, 0, 1);
             return Ref<BaseEffect>(c.get());
         },
         [&](GameObject* go) { return sharedMat(go)->GetColor("_Color").g; }, 1, 0, kNone, true},
        {"uv",
         [](GameObject* go) {
             auto c = go->AddComponent<Efx_RenderUVOffset>();
             // Only the second offset component moves, and it is read back as the fourth component
             // of the texture's scale and offset value, hence the .a in read. Tick 4 gives 0 + 2 *
             // 0.75 = 1.5.
             c->from = {0, 0}, c->to = {0, 2};
             return Ref<BaseEffect>(c.get());
         },
         [](GameObject* go) {
             return go->GetComponent<engine::Renderer>()->GetMaterials()[0]->GetColor(Efx_RenderUVOffset::kMainTexST).a;
         },
         0, 2, 0, false},
        {"position",
         [](GameObject* go) {
             auto c = go->AddComponent<Efx_TramsPosition>();
             // Local space, to agree with the local getter used by read. The height climbs 1 a
             // tick up to 4 and is expected back at 0 after the stop.
             c->spaceWorld = false;
             c->from = {0, 0, 0}, c->to = {0, 4, 0};
             return Ref<BaseEffect>(c.get());
         },
         [](GameObject* go) { return go->GetTransform()->GetLocalPosition().y; }, 0, 4, 0, true},
        {"euler",
         [](GameObject* go) {
             auto c = go->AddComponent<Efx_TramsEular>();
             c->spaceWorld = false;
             // 20 degrees a tick: 20, 40, 60 and 80. All lie between 0 and 360, so the angle read
             // back needs no unwrapping.
             c->from = {0, 0, 0}, c->to = {0, 80, 0};
             return Ref<BaseEffect>(c.get());
         },
         [](GameObject* go) { return go->GetTransform()->GetLocalEulerAngles().y; }, 0, 80, kNone, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<GameObject> go = Object(c.name);
        Ref<engine::MeshRenderer> r = Mesh(go.get());
        Ref<BaseEffect> part = c.make(go.get());
        part->delay = 0;
        part->duration = 1;
        Step();  // the parts' own start collects their renderers
        part->play();
        // The counter is shared by all renderers and keeps growing, so it is sampled after set-up
        // and play. The later comparison then sees just the copies made while this part animates.
        const uint64_t copies = engine::Renderer::MaterialCopiesMade();
        // The start tick stands alone because it fires the start without advancing the blend; the
        // first value worth reading comes on tick 2.
        Step(1, kDt);
        for (int tick = 2; tick <= 5; ++tick) {
            Step(1, kDt);
            // Tick 2 gives 0.25 and tick 5 gives 1, so the end value is reached while the object
            // is still visible. The part ends one tick later.
            const float f = (tick - 1) / 4.0f;
            EXPECT_NEAR(c.read(go.get()), c.from + (c.to - c.from) * f, 1e-4) << "tick " << tick;
        }
        // The texture offset row is left out: its read goes through GetMaterials, which makes
        // instances.
        if (c.sharedWrite) {
            EXPECT_EQ(engine::Renderer::MaterialCopiesMade(), copies);
        }
        Step(1, kDt);
        EXPECT_FALSE(go->GetActiveSelf());
        // The object is hidden by now, but its material and transform can still be read, so this
        // checks what the stop left behind.
        if (!std::isnan(c.afterEnd)) {
            EXPECT_NEAR(c.read(go.get()), c.afterEnd, 1e-4);
        }
    }
}

// Both parts share one renderer whose material was given neither property. The alpha part must not
// add the tint, while the colour part must set its colour even so.
TEST_F(EffectPartsTest, AlphaOnlyTouchesMaterialsWithTheTintWhileColourSetsAll) {
    Ref<GameObject> go = Object("p");
    Ref<engine::MeshRenderer> r = go->AddComponent<engine::MeshRenderer>();
    Ref<Material> bare = engine::MakeRef<Material>("bare");
    r->SetSharedMaterial(bare);
    Ref<Efx_RenderAlpha> a = go->AddComponent<Efx_RenderAlpha>();
    Ref<Efx_RenderColor> c = go->AddComponent<Efx_RenderColor>();
    // With from equal to to, any point of the blend gives the same green, so the check does not
    // depend on which tick it falls on.
    c->from = c->to = Color(0, 1, 0, 1);
    Step();
    a->play();
    c->play();
    Step(3, kDt);
    EXPECT_FALSE(bare->HasProperty("_TintColor"));
    EXPECT_EQ(bare->GetColor("_Color"), Color(0, 1, 0, 1));
}

// Fall-off of the alpha written to "_Falloff" (start 0.5, speed 1, ticks of
// 0.25 s after the start tick).
TEST_F(EffectPartsTest, FallOffModesStepTheirAlphaAndHideWhenDone) {
    // alphas holds one expected value for each tick after the start tick. Its length also sets how
    // long the case runs.
    struct Case {
        EfxAlpahFallOff::FallOffMode mode;
        float wait;
        std::vector<float> alphas;  // -1: the object is hidden
    };
    // From 0.5 the alpha moves 1 * 0.25 a tick, so falling gives 0.25 then 0. Hiding comes on the
    // tick after the limit is reached, not on the same one. The loop mode goes back to 0.5 at that
    // point instead of hiding. A wait of 0.5 s holds the start value for two ticks, and the first
    // drop is on the third.
    const std::vector<Case> cases = {
        {EfxAlpahFallOff::TO_ZERO, 0, {0.25f, 0, -1}},
        {EfxAlpahFallOff::TO_ONE, 0, {0.75f, 1, -1}},
        {EfxAlpahFallOff::TO_ZERO_LOOP, 0, {0.25f, 0, 0.5f, 0.25f, 0}},
        // Waits timeDelta first, writing the start value again.
        {EfxAlpahFallOff::TO_ZERO, 0.5f, {0.5f, 0.5f, 0.25f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " wait " << c.wait);
        Ref<GameObject> go = Object("fall");
        Ref<engine::MeshRenderer> r = Mesh(go.get());
        Ref<EfxAlpahFallOff> f = go->AddComponent<EfxAlpahFallOff>();
        f->fallOffMode = c.mode;
        f->timeDelta = c.wait;
        // Far longer than any case runs, so an object that hides does so because its fall-off
        // finished and not because the part's own time ran out.
        f->duration = 100;
        Step();
        f->play();
        Step(1, kDt);  // the start
        for (size_t t = 0; t < c.alphas.size(); ++t) {
            Step(1, kDt);
            if (c.alphas[t] < 0)
                EXPECT_FALSE(go->GetActiveSelf()) << t;
            else
                EXPECT_NEAR(r->GetMaterials()[0]->GetFloat("_Falloff"), c.alphas[t], 1e-6) << t;
        }
    }
}

// Nothing calls play here: the parts start by themselves once stepped. The particle system and the
// legacy animation sit on children of the object that carries the parts, so the counts also show
// that the parts reach below their own object.
TEST_F(EffectPartsTest, StartActionsFireOnceAfterTheDelay) {
    CLuaManager* lua = CLuaManager::getInstance();
    Ref<GameObject> go = Object("starts");
    Ref<Efx_EventCall> ev = go->AddComponent<Efx_EventCall>();
    ev->m_strEventID = "EFX_HIT";
    ev->m_strParamSet = "a;b";
    ev->delay = 0.5f;
    Ref<GameObject> ps = Object("ps", go.get());
    Ref<engine::ParticleSystem> p = ps->AddComponent<engine::ParticleSystem>();
    Ref<Efx_ParticlePlayer> pp = go->AddComponent<Efx_ParticlePlayer>();
    Ref<GameObject> anim = Object("anim", go.get());
    Ref<engine::Animation> legacy = anim->AddComponent<engine::Animation>();
    legacy->AddClip("spin", 1);
    Ref<Efx_Animation> ea = go->AddComponent<Efx_Animation>();
    Ref<Efx_SoundPlayer> sound = go->AddComponent<Efx_SoundPlayer>();
    sound->strName = "boom";
    sound->stop();  // a pending start is dropped: it idles
    // Counts queued script calls that match both the event and its parameter string. Null entries
    // in the list are skipped before they are read.
    auto events = [&] {
        int n = 0;
        for (const auto& c : lua->m_lstUILuaCall)
            n += c && c->strEventID == "EFX_HIT" && c->oParams.AsString() == "a;b";
        return n;
    };
    Step(2, kDt);  // waited 0.5: not past the delay
    EXPECT_EQ(events(), 0);
    EXPECT_EQ(p->GetPlayCount(), 1);  // the particle player's delay of 0 passed on tick 1
    EXPECT_EQ(p->GetClearCount(), 1);
    EXPECT_EQ(legacy->GetCallLog(), (std::vector<std::string>{"Stop", "Play spin"}));
    // The third tick brings the wait to 0.75 s, past the delay of 0.5. The four ticks after it
    // would expose an event that fires again.
    Step(1, kDt);
    EXPECT_EQ(events(), 1);
    Step(4, kDt);
    EXPECT_EQ(events(), 1);
    EXPECT_TRUE(sound->m_bIsStart);
    EXPECT_FALSE(sound->m_bIsPlay);
}

TEST_F(EffectPartsTest, AFollowerSitsOverItsTargetInTheUiAndTakesItsActiveState) {
    engine::Screen::SetResolution(1280, 720, false);
    Ref<engine::Camera> main = camera->AddComponent<engine::Camera>();  // at the origin, looking down +z
    Ref<GameObject> ui = toolkit::UIKit::CreateUI(9, 720);              // the UI camera that draws layer 9
    // The UI root is not made through Object, so it is recorded here to be destroyed with the
    // rest.
    objects.push_back(ui);
    Ref<GameObject> target = Object("target");
    target->GetTransform()->SetPosition({0, 0, 10});
    Ref<GameObject> label = Object("label");
    Ref<Efx_FollowAvatar> follow = label->AddComponent<Efx_FollowAvatar>();
    Step();
    // No step runs between this call and the position checks, so setting the target must place the
    // label at once. The target lies on the camera's axis, which puts it at the middle of the
    // screen.
    follow->SetGoTarget(target.get());
    // The screen's centre: the UI camera's own position, z 0.
    const Vector3 centre = ui->GetTransform()->Find("Camera")->GetPosition();
    EXPECT_NEAR(label->GetTransform()->GetPosition().x, centre.x, 1e-4);
    EXPECT_NEAR(label->GetTransform()->GetPosition().y, centre.y, 1e-4);
    EXPECT_EQ(label->GetTransform()->GetPosition().z, 0);
    // The offset moves the projected point: up in the world, up in the UI.
    follow->Offset = {0, 1, 0};
    Step();
    EXPECT_GT(label->GetTransform()->GetPosition().y, centre.y);
    target->SetActive(false);
    Step(2);
    EXPECT_FALSE(label->GetActiveSelf());
    (void)main;
}

// The controller over its tree: speed to particles, animators and legacy
// clips (only when it changes); the render queue on material instances, one
// later for a skinned mesh with a UV offset; the sort order on particle and
// skinned renderers only; particle scaling only on the UI layers.
TEST_F(EffectPartsTest, ControllerOperationsReachEveryPartOfTheTree) {
    // Each kind of component the controller handles appears in this tree, on separate children
    // where the expected results differ. The plain mesh is the control for the sort order, and the
    // skinned one carries the UV offset that shifts its queue.
    Ref<GameObject> root = Object("efx_tree");
    root->AddComponent<FXControllerData>();
    Ref<GameObject> ps = Object("ps", root.get());
    Ref<engine::ParticleSystem> p = ps->AddComponent<engine::ParticleSystem>();
    Ref<engine::ParticleSystemRenderer> psr = ps->AddComponent<engine::ParticleSystemRenderer>();
    psr->SetSharedMaterial(engine::MakeRef<Material>("ps"));
    Ref<GameObject> skin = Object("skin", root.get());
    skin->SetActive(false);  // inactive parts count too
    Ref<engine::SkinnedMeshRenderer> smr = skin->AddComponent<engine::SkinnedMeshRenderer>();
    smr->SetSharedMaterial(engine::MakeRef<Material>("skin"));
    skin->AddComponent<Efx_RenderUVOffset>();
    Ref<GameObject> mesh = Object("mesh", root.get());
    Ref<engine::MeshRenderer> mr = mesh->AddComponent<engine::MeshRenderer>();
    mr->SetSharedMaterial(engine::MakeRef<Material>("mesh"));
    Ref<engine::Animator> animator = mesh->AddComponent<engine::Animator>();
    Ref<engine::Animation> legacy = mesh->AddComponent<engine::Animation>();
    legacy->AddClip("spin", 1);
    Ref<FXController> fx = root->AddComponent<FXController>();
    fx->init();

    fx->SetSpeed(2);
    EXPECT_EQ(p->GetSimulationSpeed(), 2);
    EXPECT_EQ(animator->GetSpeed(), 2);
    EXPECT_EQ(legacy->GetState("spin")->speed, 2);
    // A probe value written behind the controller's back. If the repeated SetSpeed(2) wrote to the
    // parts again, this 5 would turn back into 2.
    p->SetSimulationSpeed(5);
    fx->SetSpeed(2);  // unchanged: nothing is written
    EXPECT_EQ(p->GetSimulationSpeed(), 5);

    fx->SetRenderQAfterHovik(3100);
    EXPECT_EQ(psr->GetMaterials()[0]->GetRenderQueue(), 3100);
    EXPECT_EQ(mr->GetMaterials()[0]->GetRenderQueue(), 3100);
    EXPECT_EQ(smr->GetMaterials()[0]->GetRenderQueue(), 3101);
    // The queue went to the renderer's own instance. The shared material must keep its value, or
    // other effects using it would change their draw order too.
    EXPECT_NE(psr->GetSharedMaterial()->GetRenderQueue(), 3100);

    fx->SetSortOrder(7);
    EXPECT_EQ(psr->GetSortingOrder(), 7);
    EXPECT_EQ(smr->GetSortingOrder(), 7);
    EXPECT_EQ(mr->GetSortingOrder(), 0);

    // Called before the layer changes, so the untouched mode and scale show that the layer
    // decides. After SetLayer the same call takes the scale from 1 to 3.
    fx->scaleParticlesEffect(3);  // layer "Default": nothing
    EXPECT_EQ(p->GetScalingMode(), engine::ParticleSystemScalingMode::Local);
    EXPECT_EQ(ps->GetTransform()->GetLocalScale(), Vector3(1, 1, 1));
    fx->SetLayer(EffectLayers::kAvatarUI);
    fx->scaleParticlesEffect(3);
    EXPECT_EQ(p->GetScalingMode(), engine::ParticleSystemScalingMode::Hierarchy);
    EXPECT_EQ(ps->GetTransform()->GetLocalScale(), Vector3(3, 3, 3));
}

// Tests of the rebinding that init performs from the lists in FXControllerData. Bind fills those
// lists and runs init; pooled objects and shipped bundles are what the names can resolve to, so
// they must be in place before Bind is called.
class EffectRebindTest : public EffectsFixture {
protected:
    // Packs a 2 by 2 texture into a bundle in memory and stores it under the same name, which the
    // tests later use to recognise it. A failed ASSERT returns from this helper alone, so the
    // calling test carries on without the texture.
    void ShipTexture(const std::string& name) {
        engine::Texture2D tex(name, 2, 2);
        engine::BundleWriter w(name, engine::BundleKind::Asset);
        w.SetMainAsset(w.AddTexture(tex), engine::AssetKind::Texture);
        std::string bytes, error;
        ASSERT_TRUE(w.WriteMemory(bytes, error)) << error;
        PutLocal(name, bytes);
    }
    // A template instance whose data names these shaders and textures for
    // its materials, then the controller's set-up.
    Ref<FXController> Bind(std::vector<Ref<Material>> mats, std::vector<std::string> shaders,
                           std::vector<std::string> guids, std::vector<std::string> textures,
                           std::vector<std::string> texGuids, std::vector<std::string> props, bool async = false) {
        Ref<GameObject> root = GameObject::Create("efx_bind");
        roots.push_back(root);
        // The lists run in parallel: entry i of each belongs to material i. The data is filled
        // before init, which reads it and then removes the component.
        Ref<FXControllerData> d = root->AddComponent<FXControllerData>();
        d->mListMaterial = std::move(mats);
        d->mListShader = std::move(shaders);
        d->mListShaderGUID = std::move(guids);
        d->mListTextureName = std::move(textures);
        d->mListTextureGUID = std::move(texGuids);
        d->mListProperty = std::move(props);
        // The same two entries serve every test, whatever the number of materials; the tests check
        // the queue of the first one.
        d->mListRenderQueue = {3050, 0};
        d->isAsynTexture = async;
        Ref<FXController> fx = root->AddComponent<FXController>();
        fx->init();
        return fx;
    }
    void TearDown() override {
        for (auto& r : roots) GameObject::DestroyImmediate(r.get());
        roots.clear();
        EffectsFixture::TearDown();
    }
    std::vector<Ref<GameObject>> roots;
};

TEST_F(EffectRebindTest, ShadersAndTexturesBindByKindNameAndIdentifier) {
    // Lookup keys are the name and identifier joined by an underscore, so "Glow" with "g1" finds
    // "Glow_g1". The pool is filled beforehand, letting these two resolve without a bundle.
    Ref<engine::Shader> pooled = engine::MakeRef<engine::Shader>("Glow_g1");
    CLoader::CPoolManager::GetInstance()->CacheTempObj("Glow_g1", pooled.get());
    Ref<engine::Texture2D> pooledTex = engine::MakeRef<engine::Texture2D>("spark_t1", 1, 1);
    CLoader::CPoolManager::GetInstance()->CacheTempObj("spark_t1", pooledTex.get());
    ShipTexture("smoke_t2");
    ShipTexture("tu_bg_0");
    // A recognisable starting shader, so a material that was left alone can be told from one that
    // got the fallback.
    const Ref<engine::Shader> old = engine::MakeRef<engine::Shader>("Old");
    auto mat = [&](const char* n) { return engine::MakeRef<Material>(n, old); };
    std::vector<Ref<Material>> m = {mat("a"), mat("b"), mat("c"), mat("d"), mat("e")};
    // Texture names, identifiers and properties for one material are split at the bar and matched
    // by position. For the first material, spark_t1 comes from the pool for _MainTex, smoke_t2
    // from its bundle for _Mask, and lost_t3 exists nowhere, so _Noise gets the default.
    Ref<FXController> fx =
        Bind(m, {"morvek|Particles/Additive", "asset|Glow", "asset|Missing", "other|Glow", "asset|../up"},
             {"", "g1", "g9", "g1", "g1"}, {"spark|smoke|lost", "", "", "", "bad/name"}, {"t1|t2|t3", "", "", "", "t1"},
             {"_MainTex|_Mask|_Noise", "", "", "", "_MainTex"});
    ASSERT_TRUE(fx);
    EXPECT_EQ(m[0]->GetShader(), engine::Shader::Find("Particles/Additive"));
    EXPECT_EQ(m[1]->GetShader(), pooled);
    EXPECT_EQ(m[2]->GetShader(), engine::Shader::Find("Mobile/Diffuse"));
    EXPECT_EQ(m[3]->GetShader(), old);                                     // an unknown kind leaves it alone
    EXPECT_EQ(m[4]->GetShader(), engine::Shader::Find("Mobile/Diffuse"));  // refused name: the fallback
    EXPECT_EQ(m[0]->GetRenderQueue(), 3050);
    // Compared by reference, since the pooled object itself must be used. Textures loaded from
    // bundles have no object here to compare with, so they are checked by name.
    EXPECT_EQ(m[0]->GetTexture("_MainTex"), pooledTex);
    ASSERT_TRUE(m[0]->GetTexture("_Mask"));
    EXPECT_EQ(m[0]->GetTexture("_Mask")->GetName(), "smoke_t2");
    ASSERT_TRUE(m[0]->GetTexture("_Noise"));
    EXPECT_EQ(m[0]->GetTexture("_Noise")->GetName(), "tu_bg_0");  // not found: the default
    ASSERT_TRUE(m[4]->GetTexture("_MainTex"));
    EXPECT_EQ(m[4]->GetTexture("_MainTex")->GetName(), "tu_bg_0");
    // Both refused names are logged in their joined form, so the fallback does not hide the bad
    // entry.
    EXPECT_TRUE(log.Contains("bad/name_t1"));
    EXPECT_TRUE(log.Contains("../up_g1"));
    EXPECT_FALSE(fx->GetGameObject()->GetComponent<FXControllerData>());
}

TEST_F(EffectRebindTest, AnAsynchronousTextureShowsTheDefaultUntilItArrives) {
    ShipTexture("smoke_t2");
    ShipTexture("tu_bg_0");
    Ref<Material> m = engine::MakeRef<Material>("a");
    Ref<FXController> fx = Bind({m}, {"morvek|Mobile/Diffuse"}, {""}, {"smoke"}, {"t2"}, {"_MainTex"}, true);
    // Checked before any frame has run: the default must already be bound when init returns, even
    // though the real texture is still loading.
    ASSERT_TRUE(m->GetTexture("_MainTex"));
    EXPECT_EQ(m->GetTexture("_MainTex")->GetName(), "tu_bg_0");
    // Frames are pumped until the same property on the same material shows the loaded texture. The
    // default bound earlier keeps the lookup from being null while waiting.
    ASSERT_TRUE(FramesUntil([&] { return m->GetTexture("_MainTex")->GetName() == "smoke_t2"; }));
}

}  // namespace
