// The head-top mesh widgets: the grid mesh against an independent build in
// Python, anchors, the bar and the bar pair, and the flipbook's timing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "support/SystemState.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/effects/BloodSlider.h"
#include "system/effects/CMeshFilter.h"
#include "system/effects/CMeshFilterUVOffset.h"
#include "system/effects/CMeshRenderAnimation.h"
#include "system/effects/CMeshRenderSlider.h"
#include "system/effects/CMeshRenderSliderProcess.h"
#include "toolkit/render/UIAtlas.h"
#include "toolkit/widgets/UISprite.h"

using namespace engine;
using nlohmann::json;

namespace {

// Vertices, uv and triangles of the n x n grid, written straight from the
// layout (row r, column c; two triangles a cell) by Python.
json PythonGrid(int n, float sx, float sz) {
    const std::string py =
        "import json,sys\n"
        "n,sx,sz=int(sys.argv[1]),float(sys.argv[2]),float(sys.argv[3])\n"
        "v=[[c*sx/n-sx/2,0,r*sz/n-sz/2] for r in range(n+1) for c in range(n+1)]\n"
        "uv=[[c/n,r/n] for r in range(n+1) for c in range(n+1)]\n"
        "t=[]\n"
        "for r in range(n):\n"
        "  for c in range(n):\n"
        "    b=r*(n+1)+c; t+=[b,b+n+2,b+1,b,b+n+1,b+n+2]\n"
        "print(json.dumps(dict(v=v,uv=uv,t=t)))\n";
    const std::string cmd =
        "python3 -c '" + py + "' " + std::to_string(n) + " " + std::to_string(sx) + " " + std::to_string(sz);
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    char buf[4096];
    while (size_t k = fread(buf, 1, sizeof buf, p)) out.append(buf, k);
    pclose(p);
    return json::parse(out, nullptr, false);
}

class HeadMeshTest : public support::SystemHarness {
protected:
    Ref<GameObject> MeshObject(const char* name) {
        Ref<GameObject> go = GameObject::Create(name);
        go->AddComponent<MeshFilter>();
        go->AddComponent<MeshRenderer>();
        return go;
    }
};

TEST_F(HeadMeshTest, GridMeshMatchesAnIndependentBuild) {
    for (auto [n, sx, sz] : {std::tuple{1, 0.7f, 0.7f}, std::tuple{2, 5.0f, 3.0f}, std::tuple{5, 5.0f, 5.0f}}) {
        SCOPED_TRACE(n);
        const json want = PythonGrid(n, sx, sz);
        ASSERT_TRUE(want.is_object());
        Ref<GameObject> go = MeshObject("grid");
        Ref<CMeshFilter> grid = go->AddComponent<CMeshFilter>();
        grid->meshSizeX = sx;
        grid->meshSizeZ = sz;
        grid->meshSegment = n;
        grid->CreateMeshFilter();
        const Ref<Mesh>& m = grid->mf->GetSharedMesh();
        ASSERT_TRUE(m);
        ASSERT_EQ(m->vertices.size(), want["v"].size());
        for (size_t i = 0; i < m->vertices.size(); ++i) {
            EXPECT_NEAR(m->vertices[i].x, want["v"][i][0].get<float>(), 1e-5f) << i;
            EXPECT_EQ(m->vertices[i].y, 0.0f);
            EXPECT_NEAR(m->vertices[i].z, want["v"][i][2].get<float>(), 1e-5f) << i;
            EXPECT_NEAR(m->uv[i].x, want["uv"][i][0].get<float>(), 1e-6f) << i;
            EXPECT_NEAR(m->uv[i].y, want["uv"][i][1].get<float>(), 1e-6f) << i;
        }
        EXPECT_EQ(json(m->triangles), want["t"]);
        // Clockwise from +y: the normals point up; the grid also gets tangents.
        ASSERT_EQ(m->normals.size(), m->vertices.size());
        EXPECT_NEAR(m->normals[0].y, 1.0f, 1e-6f);
        EXPECT_EQ(m->tangents.size(), m->vertices.size());
        GameObject::Destroy(go);
    }
    Step();
}

TEST_F(HeadMeshTest, ASegmentCountBelowOneIsRefused) {
    Ref<GameObject> go = MeshObject("grid");
    Ref<CMeshFilter> grid = go->AddComponent<CMeshFilter>();
    for (int n : {0, -3}) {
        grid->meshSegment = n;
        grid->CreateMeshFilter();
        EXPECT_FALSE(grid->mf->GetSharedMesh());
    }
    EXPECT_EQ(log.Count(LogType::Warning, "meshSegment"), 2);
    Ref<GameObject> quad = GameObject::Create("quad");
    quad->SetActive(false);
    Ref<CMeshFilterUVOffset> uv = quad->AddComponent<CMeshFilterUVOffset>();
    uv->meshSegment = 0;
    quad->SetActive(true);  // wakes: builds nothing, says why
    EXPECT_FALSE(uv->m_mesh);
    EXPECT_EQ(log.Count(LogType::Warning, "meshSegment"), 3);
    uv->meshSegment = 1;
    uv->SetUV({0.25f, 0.5f}, {0.75f, 1.0f});  // rebuilds the missing quad
    ASSERT_TRUE(uv->m_mesh);
    EXPECT_EQ(uv->m_mesh->uv[1], Vector2(0.75f, 0.5f));
    EXPECT_EQ(uv->m_mesh->uv[2], Vector2(0.25f, 1.0f));
}

TEST_F(HeadMeshTest, BarShrinksFromItsLeftEdgeAndOnlyWorksOnAChange) {
    Ref<GameObject> parent = GameObject::Create("head");
    parent->GetTransform()->SetPosition({10, 2, 0});
    Ref<GameObject> go = MeshObject("bar");
    go->GetTransform()->SetParent(parent->GetTransform(), false);
    Ref<CMeshRenderSlider> bar = go->AddComponent<CMeshRenderSlider>();
    Ref<MeshRenderer> r = go->GetComponent<MeshRenderer>();
    bar->width = 100;
    bar->height = 10;
    EXPECT_EQ(bar->GetAnchorPoint(CHeadAnchor::Right), Vector3());  // before the first build
    bar->value = 0.5f;
    Step();
    Transform* t = go->GetTransform();
    EXPECT_FLOAT_EQ(t->GetLocalScale().x, 0.5f);
    EXPECT_FLOAT_EQ(t->GetLocalPosition().x, -0.25f);
    // The left edge: local x - half the scaled width = -0.25 - 0.5 * 1 / 2.
    EXPECT_FLOAT_EQ(t->GetLocalPosition().x - t->GetLocalScale().x * bar->meshSizeX / 2, -0.5f);
    EXPECT_FLOAT_EQ(bar->meshSizeX, 1.0f);
    EXPECT_FLOAT_EQ(bar->meshSizeZ, 0.1f);
    EXPECT_NEAR(std::fmod(t->GetLocalEulerAngles().x + 360.0f, 360.0f), 270.0f, 1e-3f);  // stood upright
    EXPECT_FLOAT_EQ(bar->Width(), 1.0f);
    EXPECT_NEAR(bar->Height(), 0.1f, 1e-6f);
    // Anchors from where the bar stood when its mesh was built: the parent's point.
    EXPECT_NEAR(bar->GetAnchorPoint(CHeadAnchor::TopRight).x, 10.5f, 1e-5f);
    EXPECT_NEAR(bar->GetAnchorPoint(CHeadAnchor::TopRight).y, 2.05f, 1e-5f);

    bar->value = 1.5f;
    Step();
    EXPECT_EQ(bar->value, 1.0f);
    EXPECT_FLOAT_EQ(t->GetLocalScale().x, 1.0f);
    bar->value = 0;
    Step();
    EXPECT_FALSE(r->GetEnabled());
    bar->value = 0.3f;
    Step();
    EXPECT_TRUE(r->GetEnabled());
    EXPECT_FLOAT_EQ(t->GetLocalScale().x, 0.3f);
    // Unchanged value: the bar is left alone even if moved.
    t->SetLocalPosition({5, 0, 0});
    Step();
    EXPECT_EQ(t->GetLocalPosition().x, 5.0f);
}

// A bar's queue and a grid's material are the object's own copies: a
// material the template shares with other bars stays as it was.
TEST_F(HeadMeshTest, TheBarsQueueAndTheGridsMaterialAreTheRenderersOwnCopies) {
    Ref<Material> shared = MakeRef<Material>("hud");
    shared->SetRenderQueue(3000);
    Ref<GameObject> a = MeshObject("bar_a");
    Ref<GameObject> b = MeshObject("bar_b");
    for (GameObject* go : {a.get(), b.get()})
        go->GetComponent<MeshRenderer>()->SetSharedMaterials({shared, MakeRef<Material>("hud_mask")});
    Ref<CMeshRenderSlider> bar = a->AddComponent<CMeshRenderSlider>();
    Ref<CMeshRenderSlider> plain = b->AddComponent<CMeshRenderSlider>();
    bar->width = plain->width = 100;
    bar->height = plain->height = 10;
    bar->renderQueue = 3500;
    bar->value = plain->value = 0.5f;
    Step();
    const auto& own = a->GetComponent<MeshRenderer>()->GetMaterials();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0]->GetRenderQueue(), 3500);
    EXPECT_EQ(own[1]->GetRenderQueue(), 3500);
    EXPECT_EQ(shared->GetRenderQueue(), 3000);
    EXPECT_FALSE(b->GetComponent<MeshRenderer>()->HasMaterialInstances());

    Ref<GameObject> g = MeshObject("grid");
    g->GetComponent<MeshRenderer>()->SetSharedMaterial(shared);
    Ref<CMeshFilter> grid = g->AddComponent<CMeshFilter>();
    ASSERT_TRUE(grid->material);
    EXPECT_EQ(grid->material.get(), g->GetComponent<MeshRenderer>()->GetMaterial().get());
    grid->material->SetRenderQueue(2500);
    EXPECT_EQ(shared->GetRenderQueue(), 3000);
}

TEST_F(HeadMeshTest, BackBarTrailsDownAndJumpsUp) {
    Ref<GameObject> go = GameObject::Create("pair");
    Ref<CMeshRenderSlider> head = MeshObject("head")->AddComponent<CMeshRenderSlider>();
    Ref<CMeshRenderSlider> back = MeshObject("back")->AddComponent<CMeshRenderSlider>();
    Ref<CMeshRenderSliderProcess> p = go->AddComponent<CMeshRenderSliderProcess>();
    p->headBlood = head;
    p->backBlood = back;
    p->strength = 2;
    p->SetValue(1);
    Step(1, 0.1f);
    p->SetValue(0.4f);
    EXPECT_EQ(head->value, 0.4f);
    EXPECT_EQ(back->value, 1.0f);
    Step(1, 0.1f);
    EXPECT_NEAR(back->value, 1 + (0.4f - 1) * 0.2f, 1e-6f);
    Step(1, 0.1f);
    EXPECT_LT(back->value, 0.9f);
    EXPECT_GT(back->value, 0.4f);
    p->SetValue(0.8f);  // above the trailing back (0.784): both jump
    EXPECT_EQ(head->value, 0.8f);
    EXPECT_EQ(back->value, 0.8f);
    p->SetValue(0);
    EXPECT_EQ(head->value, 0.0f);
    EXPECT_EQ(back->value, 0.0f);

    // Without a back bar the pair switches its tick off when it starts.
    Ref<CMeshRenderSliderProcess> lone = GameObject::Create("lone")->AddComponent<CMeshRenderSliderProcess>();
    lone->headBlood = head;
    Step();
    EXPECT_FALSE(lone->GetEnabled());
}

TEST_F(HeadMeshTest, UiBarPairSnapsWhenCloseEasesWhenFarAndAGrowingBarNeverStalls) {
    Ref<GameObject> go = GameObject::Create("blood");
    Ref<BloodSlider> s = go->AddComponent<BloodSlider>();
    Ref<toolkit::UISprite> head = GameObject::Create("head")->AddComponent<toolkit::UISprite>();
    Ref<toolkit::UISprite> back = GameObject::Create("back")->AddComponent<toolkit::UISprite>();
    s->headBlood = head;
    s->backBlood = back;
    head->SetWidth(31);
    back->SetWidth(58);
    s->SetValue(0.5f);
    EXPECT_EQ(s->mWidth, 29);
    EXPECT_EQ(head->width(), 29);  // 2 pixels off: snapped on set
    EXPECT_EQ(back->width(), 58);  // far: eases
    EXPECT_FLOAT_EQ(s->tempWidth, 3 * 58.0f);
    Step(1, 0.1f);
    // lerp(58, 29, 174 * 0.1 / 58 = 0.3) = 49.3 -> 49
    EXPECT_EQ(back->width(), 49);
    EXPECT_TRUE(StepUntil([&] { return back->width() == 29; }, 30, 0.1f));
    s->SetValue(0);
    EXPECT_EQ(head->alpha(), 0.0f);
    EXPECT_EQ(back->alpha(), 0.0f);

    // A slow strength on a growing bar: each frame's step is below a pixel,
    // yet the bar still reaches its target.
    s->strength = 0.01f;
    back->SetWidth(10);
    head->SetWidth(10);
    s->SetValue(1);
    Step(1, 1.0f / 30);
    EXPECT_EQ(back->width(), 11);
    EXPECT_TRUE(StepUntil([&] { return back->width() == 58 && head->width() == 58; }, 60));

    // Without a back sprite the bar switches its tick off when it starts.
    Ref<BloodSlider> lone = GameObject::Create("lone")->AddComponent<BloodSlider>();
    lone->headBlood = head;
    Step();
    EXPECT_FALSE(lone->GetEnabled());
}

class FlipbookTest : public HeadMeshTest {
protected:
    // An atlas of 64 x 32 pixels with the named 16 x 8 sprites side by side,
    // kept in the pool under "fx_atlas".
    Ref<toolkit::UIAtlas> MakeAtlas(std::initializer_list<const char*> names) {
        atlasObject = GameObject::Create("fx_atlas");
        Ref<toolkit::UIAtlas> a = atlasObject->AddComponent<toolkit::UIAtlas>();
        a->SetSpriteMaterial(toolkit::UIMaterial::Create("m", toolkit::PixelTexture::Create("tex", 64, 32)));
        int x = 0;
        for (const char* n : names) {
            toolkit::UISpriteData s;
            s.name = n;
            s.x = x;
            s.y = 8;
            s.width = 16;
            s.height = 8;
            a->spriteList.push_back(s);
            x += 16;
        }
        CLoader::CPoolManager::GetInstance()->CacheDontDestroyObj("fx_atlas", a.get());
        return a;
    }
    Ref<CMeshRenderAnimation> MakeFlipbook(const char* prefix) {
        Ref<CMeshRenderAnimation> f = MeshObject("flip")->AddComponent<CMeshRenderAnimation>();
        f->SetAtlasName("fx_atlas");
        f->SetSpritePrefix(prefix);
        return f;
    }
    Ref<GameObject> atlasObject;
};

TEST_F(FlipbookTest, FramesFollowUnscaledTimeInNameOrderAndANonLoopingPassEndsOnItsLastFrame) {
    Ref<toolkit::UIAtlas> a = MakeAtlas({"hp2", "hp10", "hp1", "hp3", "mp1"});
    Ref<CMeshRenderAnimation> f = MakeFlipbook("hp");
    ASSERT_EQ(f->atlas.get(), a.get());
    EXPECT_EQ(f->meshRenderer->GetSharedMaterial().get(), a->hudMaterial());
    f->loop = false;
    f->StartPlay();
    Time::SetTimeScale(0);  // the flipbook runs on real frame time
    const float step = 1.0f / 60;
    std::vector<std::string> shown;
    for (int i = 0; i < 20; ++i) {
        Step(1, step);
        if (f->m_mesh && (shown.empty() || shown.back() != f->m_uvSpriteData.name))
            shown.push_back(f->m_uvSpriteData.name);
    }
    // Index 0 (hp1) shows only after a wrap; a10 sorts before a2.
    EXPECT_EQ(shown, (std::vector<std::string>{"hp10", "hp2", "hp3"}));
    EXPECT_FALSE(f->m_active);
    EXPECT_TRUE(f->playing);
    EXPECT_EQ(f->m_uvSpriteData.name, "hp3");
    // Size from the frame's pixels, v counted from the bottom.
    EXPECT_FLOAT_EQ(f->meshSizeX, 0.16f);
    EXPECT_FLOAT_EQ(f->meshSizeZ, 0.08f);
    const Mesh& m = *f->m_mesh;
    EXPECT_FLOAT_EQ(m.uv[0].x, 48.0f / 64);
    EXPECT_FLOAT_EQ(m.uv[0].y, 1 - 16.0f / 32);
    EXPECT_FLOAT_EQ(m.uv[3].x, 64.0f / 64);
    EXPECT_FLOAT_EQ(m.uv[3].y, 1 - 8.0f / 32);
    Time::SetTimeScale(1);
}

TEST_F(FlipbookTest, ALongStallAdvancesAtMostOneSecondOfFrames) {
    MakeAtlas({"a00", "a01", "a02", "a03", "a04", "a05", "a06", "a07", "a08", "a09", "a10", "a11"});
    Ref<CMeshRenderAnimation> f = MakeFlipbook("a");
    f->fps = 4;
    f->StartPlay();
    Step(1, 10.0f);  // ten seconds in one frame: at most 1 s, 4 frames (rate < delta: 3)
    EXPECT_EQ(f->m_index, 3);
    EXPECT_NEAR(f->m_delta, 0.25f, 1e-5f);
    Step(1, 0.26f);
    EXPECT_EQ(f->m_index, 5);
}

TEST_F(FlipbookTest, APrefixWithoutSpritesStopsWithAnErrorAndAPrefixChangeRebuildsTheMesh) {
    MakeAtlas({"hp1", "hp2", "big"});
    Ref<CMeshRenderAnimation> f = MakeFlipbook("zz");
    f->StartPlay();
    Step();
    EXPECT_FALSE(f->playing);
    EXPECT_TRUE(log.Contains(LogType::Error, "prefix is error!"));

    f->SetSpritePrefix("big");  // one frame: shown at once, then stopped
    f->StartPlay();
    Step();
    ASSERT_TRUE(f->m_mesh);
    EXPECT_FALSE(f->playing);
    EXPECT_EQ(f->m_uvSpriteData.name, "big");
    Ref<Mesh> old = f->m_mesh;
    f->SetPixelSize(50, 20);
    f->SetSpritePrefix("hp");
    EXPECT_FALSE(f->m_mesh);
    EXPECT_TRUE(old);  // destroyed at the end of the frame
    f->StartPlay();
    Step(1, 0.05f);
    EXPECT_FALSE(old);
    ASSERT_TRUE(f->m_mesh);
    EXPECT_FLOAT_EQ(f->meshSizeX, 0.5f);
    EXPECT_FLOAT_EQ(f->meshSizeZ, 0.2f);
}

TEST_F(FlipbookTest, ARenderQueueGoesOnTheFlipbooksOwnMaterialAndSurvivesTheMaterialCheck) {
    Ref<toolkit::UIAtlas> a = MakeAtlas({"hp1", "hp2"});
    const int atlasQueue = a->hudMaterial()->GetRenderQueue();
    Ref<CMeshRenderAnimation> plain = MakeFlipbook("hp");
    Ref<CMeshRenderAnimation> queued = MeshObject("flip2")->AddComponent<CMeshRenderAnimation>();
    queued->renderQueue = atlasQueue + 100;
    queued->SetAtlasName("fx_atlas");
    queued->SetSpritePrefix("hp");
    EXPECT_EQ(queued->meshRenderer->GetSharedMaterial().get(), a->hudMaterial());
    EXPECT_EQ(queued->meshRenderer->GetMaterial()->GetRenderQueue(), atlasQueue + 100);
    EXPECT_EQ(a->hudMaterial()->GetRenderQueue(), atlasQueue);
    EXPECT_FALSE(plain->meshRenderer->HasMaterialInstances());
    // The periodic check finds the atlas's material in place and makes no further copy.
    const uint64_t copies = engine::Renderer::MaterialCopiesMade();
    plain->StartPlay();
    queued->StartPlay();
    Step(170, 1.0f / 60);
    EXPECT_EQ(engine::Renderer::MaterialCopiesMade(), copies);
    EXPECT_EQ(a->hudMaterial()->GetRenderQueue(), atlasQueue);
}

}  // namespace
