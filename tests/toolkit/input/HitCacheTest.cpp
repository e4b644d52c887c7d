// The hit test's cached world placements: reused while nothing moves,
// renewed by any change of a transform (within a frame too), and a widget
// collapsed to zero scale catches nothing.

#include <algorithm>
#include <vector>

#include "toolkit/ToolkitFixture.h"
#include "toolkit/input/UIWorldCache.h"

using engine::Vector2;
using support::ToolkitFixture;
using toolkit::UICamera;
using toolkit::UIWorldCache;

class HitCache : public ToolkitFixture {
protected:
    engine::GameObject* At(float x, float y) {
        const engine::Vector3 s = Screen(x, y);
        return UICamera::Raycast({s.x, s.y});
    }
};

TEST_F(HitCache, PlacementsAreReusedUntilATransformChanges) {
    auto a = Add("a", -200, 0, 100, 100, 1);
    auto b = Add("b", 200, 0, 100, 100, 1);
    Step();
    ASSERT_EQ(At(-200, 0), a->GetGameObject());
    const uint64_t after = UIWorldCache::computed();
    EXPECT_EQ(At(200, 0), b->GetGameObject());
    EXPECT_EQ(At(0, 0), nullptr);
    EXPECT_EQ(UIWorldCache::computed(), after);  // nothing moved: nothing computed again

    // Moved between two presses of one frame: found at its new place.
    a->GetTransform()->SetLocalPosition({0, 0, 0});
    EXPECT_EQ(At(0, 0), a->GetGameObject());
    EXPECT_EQ(At(-200, 0), nullptr);
    // A parent that moves, turns or changes carries its children along.
    panelGo->GetTransform()->SetLocalPosition({0, 100, 0});
    EXPECT_EQ(At(200, 100), b->GetGameObject());
    panelGo->GetTransform()->SetLocalEulerAngles({0, 0, 90});
    EXPECT_EQ(At(0, 300), b->GetGameObject());  // (200, 0) turned a quarter, then up 100
    auto other = toolkit::UIKit::AddChild(root.get());
    other->GetTransform()->SetLocalPosition({-400, -200, 0});
    b->GetTransform()->SetParent(other->GetTransform(), false);
    EXPECT_EQ(At(-200, -200), b->GetGameObject());
}

TEST_F(HitCache, AWidgetScaledToNothingIsNotHit) {
    auto a = Add("a", 0, 0, 100, 100, 1);
    Step();
    ASSERT_EQ(At(30, 30), a->GetGameObject());
    for (engine::Vector3 s : {engine::Vector3(0, 0, 0), engine::Vector3(0, 1, 1), engine::Vector3(1, 0, 1)}) {
        a->GetTransform()->SetLocalScale(s);
        EXPECT_EQ(At(30, 30), nullptr);
        EXPECT_EQ(At(400, -300), nullptr);
    }
    // A flat z scale is still a plane that can be hit.
    a->GetTransform()->SetLocalScale({1, 1, 0});
    EXPECT_EQ(At(30, 30), a->GetGameObject());
}

TEST_F(HitCache, AHitBoxFollowsAWidgetThatReplacesItsWidget) {
    auto a = Add("a", 0, 0, 100, 100, 1);
    Step();
    ASSERT_EQ(At(45, 0), a->GetGameObject());
    engine::GameObject* go = a->GetGameObject();
    engine::GameObject::DestroyImmediate(a);
    auto wide = go->AddComponent<toolkit::UIWidget>();
    wide->SetDimensions(300, 20);
    EXPECT_EQ(At(140, 0), go);
    EXPECT_EQ(At(0, 30), nullptr);
}

TEST_F(HitCache, EntriesOfTransformsLongGoneAreDropped) {
    // Objects made, tested and thrown away one after another (a list that
    // recycles nothing): the table stays bounded.
    size_t most = 0;
    for (int i = 0; i < 12000; ++i) {
        auto go = engine::GameObject::Create("o");
        UIWorldCache::Get(go->GetTransform());
        engine::GameObject::DestroyImmediate(go);
        most = std::max(most, UIWorldCache::size());
    }
    EXPECT_LE(most, 4097u);
    // A live set larger than that keeps its entries: one stamp uses them all.
    std::vector<engine::Ref<engine::GameObject>> live;
    for (int i = 0; i < 5000; ++i) live.push_back(engine::GameObject::Create("live"));
    for (auto& go : live) UIWorldCache::Get(go->GetTransform());
    const uint64_t before = UIWorldCache::computed();
    for (auto& go : live) UIWorldCache::Get(go->GetTransform());
    EXPECT_EQ(UIWorldCache::computed(), before);
}
