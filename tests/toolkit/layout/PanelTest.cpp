// Geometry, batching by material and depth, clipping, alpha through panels,
// anchors and the zero-work frame.

#include <gmock/gmock.h>

#include "toolkit/ToolkitFixture.h"
#include "toolkit/widgets/UISprite.h"

using engine::Ref;
using engine::Vector3;
using support::ToolkitFixture;
using toolkit::UIAtlas;
using toolkit::UIBasicSprite;
using toolkit::UISprite;

class Panel : public ToolkitFixture {
protected:
    // Two atlases of 64x64 pixels, one 16x16 sprite "box" with 4-pixel borders.
    Ref<UIAtlas> MakeAtlas(const char* name) {
        auto go = engine::GameObject::Create(name);
        auto atlas = go->AddComponent<UIAtlas>();
        atlas->SetSpriteMaterial(toolkit::UIMaterial::Create(name, toolkit::PixelTexture::Create(name, 64, 64)));
        toolkit::UISpriteData box;
        box.name = "box";
        box.x = 8, box.y = 8, box.width = 16, box.height = 16;
        box.borderLeft = box.borderRight = box.borderTop = box.borderBottom = 4;
        atlas->spriteList.push_back(box);
        return atlas;
    }
    Ref<UISprite> Sprite(const char* name, Ref<UIAtlas> atlas, int depth, float x = 0, float y = 0) {
        auto s = Add<UISprite>(name, x, y, 40, 20, depth);
        s->SetAtlas(atlas);
        s->SetSpriteName("box");
        return s;
    }
};

TEST_F(Panel, SpriteTypesFillTheExpectedQuads) {
    auto atlas = MakeAtlas("a");
    auto s = Sprite("s", atlas, 1);
    struct Case {
        UIBasicSprite::Type type;
        int quads;
    } cases[] = {{UIBasicSprite::Type::Simple, 1},
                 {UIBasicSprite::Type::Sliced, 9},
                 {UIBasicSprite::Type::Tiled, 3 * 2},  // 40x20 over 16x16 tiles
                 {UIBasicSprite::Type::Filled, 1}};
    for (const Case& c : cases) {
        s->SetType(c.type);
        s->UpdateGeometry();
        EXPECT_EQ(s->geometry().quadCount(), c.quads) << static_cast<int>(c.type);
        EXPECT_EQ(s->geometry().uvs.size(), s->geometry().verts.size());
    }
    // Sliced: the corner quad keeps the 4-pixel border and the sprite's corner UVs.
    s->SetType(UIBasicSprite::Type::Sliced);
    s->UpdateGeometry();
    const auto& g = s->geometry();
    EXPECT_EQ(g.verts[0], Vector3(-20, -10, 0));
    EXPECT_EQ(g.verts[2], Vector3(-16, -6, 0));
    EXPECT_NEAR(g.uvs[0].x, 8 / 64.0f, 1e-6);
    EXPECT_NEAR(g.uvs[0].y, 1 - 24 / 64.0f, 1e-6);
    // Filled halfway from the left: half the width, half the UV span.
    s->SetType(UIBasicSprite::Type::Filled);
    s->SetFillAmount(0.5f);
    s->UpdateGeometry();
    EXPECT_EQ(s->geometry().verts[2].x, 0.0f);
    EXPECT_NEAR(s->geometry().uvs[2].x, 16 / 64.0f, 1e-6);
}

TEST_F(Panel, BatchesByMaterialInDepthOrder) {
    auto a = MakeAtlas("a"), b = MakeAtlas("b");
    Sprite("a1", a, 1);
    Sprite("a2", a, 2);
    Sprite("b3", b, 3);
    Sprite("a4", a, 4);
    Step();
    const auto& calls = panel->drawCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].widgetCount, 2);
    EXPECT_EQ(calls[0].material.get(), a->spriteMaterial());
    EXPECT_EQ(calls[1].material.get(), b->spriteMaterial());
    EXPECT_EQ(calls[2].depthStart, 4);
    // Nothing changed: no refill and no rebuild in later frames.
    const int rebuilds = panel->rebuildCount();
    Step(3);
    EXPECT_EQ(panel->rebuildCount(), rebuilds);
    // Moving one widget rebuilds without refilling it.
    auto* a2 = GameObject("a2");
    const int fills = a2->GetComponent<UISprite>()->fillCount();
    a2->GetTransform()->SetLocalPosition({5, 0, 0});
    Step();
    EXPECT_EQ(panel->rebuildCount(), rebuilds + 1);
    EXPECT_EQ(a2->GetComponent<UISprite>()->fillCount(), fills);
}

// Equal depths keep the widgets' order, and a rebuild into fewer or more
// batches than the last one carries nothing over: each batch holds exactly
// its widgets' vertices, in world space.
TEST_F(Panel, RebuildsRegroupBatchesWithoutStaleGeometry) {
    auto a = MakeAtlas("a"), b = MakeAtlas("b");
    auto a1 = Sprite("a1", a, 1, -100), b1 = Sprite("b1", b, 1, 0), a2 = Sprite("a2", a, 1, 100);
    struct Case {
        int bDepth;
        std::vector<std::vector<UISprite*>> batches;
    } cases[] = {{1, {{a1.get()}, {b1.get()}, {a2.get()}}},
                 {0, {{b1.get()}, {a1.get(), a2.get()}}},
                 {1, {{a1.get()}, {b1.get()}, {a2.get()}}},
                 {2, {{a1.get(), a2.get()}, {b1.get()}}}};
    for (const Case& c : cases) {
        b1->SetDepth(c.bDepth);
        Step();
        const auto& calls = panel->drawCalls();
        ASSERT_EQ(calls.size(), c.batches.size()) << c.bDepth;
        for (size_t i = 0; i < calls.size(); ++i) {
            std::vector<Vector3> verts;
            for (UISprite* s : c.batches[i]) {
                for (const Vector3& v : s->geometry().verts) verts.push_back(s->GetTransform()->TransformPoint(v));
            }
            EXPECT_EQ(calls[i].material.get(), c.batches[i].front()->material()) << c.bDepth << " " << i;
            EXPECT_EQ(calls[i].widgetCount, static_cast<int>(c.batches[i].size())) << c.bDepth << " " << i;
            EXPECT_EQ(calls[i].geometry.verts, verts) << c.bDepth << " " << i;
            EXPECT_EQ(calls[i].geometry.uvs.size(), verts.size());
            EXPECT_EQ(calls[i].geometry.cols.size(), verts.size());
        }
    }
}

TEST_F(Panel, ClippingCullsWidgetsOutsideAndAlphaMultipliesThroughPanels) {
    auto a = MakeAtlas("a");
    auto inside = Sprite("in", a, 1, 0, 0);
    auto outside = Sprite("out", a, 2, 500, 0);
    panel->SetClipping(toolkit::UIPanel::Clipping::SoftClip);
    panel->SetBaseClipRegion({0, 0, 200, 200});
    Step();
    EXPECT_TRUE(panel->IsVisible(*inside));
    EXPECT_FALSE(panel->IsVisible(*outside));
    ASSERT_EQ(panel->drawCalls().size(), 1u);
    EXPECT_EQ(panel->drawCalls()[0].widgetCount, 1);
    // Scrolling the clip brings the other one in and tells the listener.
    int moves = 0;
    panel->onClipMove = [&](toolkit::UIPanel&) { ++moves; };
    panel->SetClipOffset({500, 0});
    Step();
    EXPECT_EQ(moves, 1);
    EXPECT_TRUE(outside->isVisible());
    EXPECT_FALSE(inside->isVisible());
    EXPECT_EQ(panel->GetViewSize(), engine::Vector2(200, 200));

    // A child panel at alpha 0.5 under this one at 0.5: a quarter.
    panel->SetAlpha(0.5f);
    auto childGo = toolkit::UIKit::AddChild(panelGo.get());
    auto child = childGo->AddComponent<toolkit::UIPanel>();
    child->SetAlpha(0.5f);
    auto s = Sprite("c", a, 1, 0, 0);
    s->GetTransform()->SetParent(childGo->GetTransform(), false);
    s->CreatePanel();
    Step();
    EXPECT_EQ(s->panel(), child.get());
    EXPECT_FLOAT_EQ(s->finalAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(s->geometry().cols[0].a, 0.25f);
}

TEST_F(Panel, AnchorsFollowTheTargetAndPivotKeepsCorners) {
    auto a = MakeAtlas("a");
    auto frame = Sprite("frame", a, 1, 100, 50);
    frame->SetDimensions(200, 100);  // x 0..200, y 0..100
    auto inner = Sprite("inner", a, 2);
    inner->SetAnchor(frame->GetTransform(), 10, 5, -10, -5);
    Step();
    EXPECT_EQ(inner->width(), 180);
    EXPECT_EQ(inner->height(), 90);
    EXPECT_EQ(inner->GetTransform()->GetLocalPosition(), Vector3(100, 50, 0));
    frame->SetWidth(300);  // now x -50..250
    Step();
    EXPECT_EQ(inner->width(), 280);
    inner->ClearAnchors();
    const auto before = inner->worldCorners();
    inner->SetPivot(toolkit::UIWidget::Pivot::TopLeft);
    const auto after = inner->worldCorners();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(before[i], after[i]) << i;
    EXPECT_EQ(inner->pivotOffset(), engine::Vector2(0, 1));
}

// Each draw call carries its queue (the panel's start plus its index), and a
// widget hears each frame its camera draws its draw call, until the handler
// goes; a widget that draws nothing, or a panel off the camera's layers,
// hears nothing.
TEST_F(Panel, DrawCallsCarryRenderQueuesAndTellTheirWidgetsWhenDrawn) {
    auto a = MakeAtlas("a"), b = MakeAtlas("b");
    auto a1 = Sprite("a1", a, 1);
    auto b2 = Sprite("b2", b, 2);
    auto blank = Add("blank", 0, 0, 10, 10, 3);  // no geometry
    panel->SetStartingRenderQueue(3100);
    Step();
    ASSERT_EQ(panel->drawCalls().size(), 2u);
    ASSERT_TRUE(a1->drawCall() && b2->drawCall());
    EXPECT_EQ(a1->drawCall()->renderQueue, 3100);
    EXPECT_EQ(b2->drawCall()->renderQueue, 3101);
    EXPECT_EQ(blank->drawCall(), nullptr);
    panel->SetStartingRenderQueue(4000);
    EXPECT_EQ(b2->drawCall()->renderQueue, 4001);

    int heardB = 0, heardBlank = 0;
    const int id = b2->AddRenderHandler([&](toolkit::UIWidget&) { ++heardB; });
    blank->AddRenderHandler([&](toolkit::UIWidget&) { ++heardBlank; });
    Step(3);
    EXPECT_EQ(heardB, 3);
    EXPECT_EQ(heardBlank, 0);
    // Another layer: the UI camera does not draw the panel.
    panelGo->SetLayer(kLayer + 1);
    Step();
    EXPECT_EQ(heardB, 3);
    panelGo->SetLayer(kLayer);
    EXPECT_TRUE(b2->RemoveRenderHandler(id));
    EXPECT_FALSE(b2->RemoveRenderHandler(id));
    Step(2);
    EXPECT_EQ(heardB, 3);
    engine::GameObject::DestroyImmediate(blank->GetGameObject());
}
