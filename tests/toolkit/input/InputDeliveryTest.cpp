// Press, click, drag and drop delivery for the mouse and touches, the hit
// test by depth, clipping of hits, and the notify switches.

#include <climits>

#include "toolkit/ToolkitFixture.h"

#include <gmock/gmock.h>

using engine::Input;
using engine::TouchPhase;
using support::ToolkitFixture;
using ::testing::ElementsAre;

class InputDelivery : public ToolkitFixture {};

TEST_F(InputDelivery, MouseClickDeliversPressThenReleaseThenClick) {
    Add("a", 0, 0, 100, 100, 1);
    MouseTo(10, 10);
    Step();
    Input::InjectMouseButton(0, true);
    Step();
    Input::InjectMouseButton(0, false);
    Step();
    EXPECT_THAT(messages, ElementsAre("a:OnPress(1)", "a:OnPress(0)", "a:OnClick"));
}

TEST_F(InputDelivery, MouseDragPastThresholdDeliversDragAndDropOnTarget) {
    Add("item", -200, 0, 100, 100, 1);
    Add("slot", 200, 0, 100, 100, 1);
    MouseTo(-200, 0);
    Step();
    Input::InjectMouseButton(0, true);
    Step();
    MouseTo(-190, 0);  // 10 px: past the mouse threshold of 4
    Step();
    MouseTo(200, 0);
    Step();
    Input::InjectMouseButton(0, false);
    Step();
    EXPECT_THAT(messages, ElementsAre("item:OnPress(1)", "item:OnDragStart", "item:OnDrag(10,0)",
                                      "item:OnDragOut(item)", "slot:OnDragOver(item)", "item:OnDrag(390,0)",
                                      "item:OnDragEnd", "item:OnPress(0)", "slot:OnDrop(item)"));
}

TEST_F(InputDelivery, TouchesAreTrackedPerFingerAndSmallMovesStillClick) {
    Add("left", -300, 0, 100, 100, 1);
    Add("right", 300, 0, 100, 100, 1);
    Touch(1, TouchPhase::Began, -300, 0);
    Touch(2, TouchPhase::Began, 300, 0);
    Step();
    Touch(1, TouchPhase::Moved, -280, 0);  // 20 px: under the touch threshold of 40
    Touch(2, TouchPhase::Canceled, 300, 0);
    Step();
    EXPECT_TRUE(toolkit::UICamera::IsPressed(GameObject("left")));
    Touch(1, TouchPhase::Ended, -280, 0);
    Step();
    EXPECT_FALSE(toolkit::UICamera::IsPressed(GameObject("left")));
    // A cancelled touch ends its press without a click.
    EXPECT_THAT(messages, ElementsAre("left:OnPress(1)", "right:OnPress(1)", "right:OnPress(0)", "left:OnPress(0)",
                                      "left:OnClick"));
}

TEST_F(InputDelivery, HitTestPicksTheHighestDepthAndSkipsClippedParts) {
    Add("low", 0, 0, 200, 200, 1);
    Add("high", 50, 0, 100, 100, 7);
    struct Case {
        float x, y;
        const char* expect;
    } cases[] = {{50, 0, "high"}, {-50, 0, "low"}, {400, 0, nullptr}};
    for (const Case& c : cases) {
        engine::GameObject* hit = toolkit::UICamera::Raycast({c.x + 640, c.y + 360});
        EXPECT_EQ(hit ? hit->GetName() : std::string(), c.expect ? c.expect : "") << c.x;
        EXPECT_EQ(toolkit::UICamera::IsOverUI({c.x + 640, c.y + 360}), c.expect != nullptr);
    }
    EXPECT_NEAR(toolkit::UICamera::lastWorldPosition.x, root->GetTransform()->TransformPoint({-50, 0, 0}).x, 1e-4);
    // Clip the panel to x in [-100, 0]: "high" (x 0..100) is out, "low" shows through.
    panel->SetClipping(toolkit::UIPanel::Clipping::SoftClip);
    panel->SetBaseClipRegion({-50, 0, 100, 400});
    EXPECT_EQ(toolkit::UICamera::Raycast({690, 360}), nullptr);
    EXPECT_EQ(toolkit::UICamera::Raycast({600, 360})->GetName(), "low");
}

// A widget at the top depth (an emoji layer) stays on top under a panel of
// any depth: the panel's share does not wrap its depth round.
TEST_F(InputDelivery, TopDepthStaysOnTopUnderADeepPanel) {
    panel->SetDepth(5);
    Add("under", 0, 0, 200, 200, 10);
    auto top = Add("top", 0, 0, 100, 100, INT_MAX);
    EXPECT_EQ(top->raycastDepth(), INT_MAX);
    engine::GameObject* hit = toolkit::UICamera::Raycast({640, 360});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->GetName(), "top");
}

// Where the views of several UI cameras overlap, the camera drawn last
// (highest depth) is hit first; of equal depths the one enabled first.
TEST_F(InputDelivery, OverlappingCamerasHitTheHighestDepthAndTiesGoByEnableOrder) {
    Add("five", 0, 0, 100, 100, 1);
    engine::Camera* cams[3] = {root->GetComponentInChildren<engine::Camera>().get()};
    std::vector<engine::Ref<engine::GameObject>> roots;
    for (int layer : {6, 7}) {
        roots.push_back(toolkit::UIKit::CreateUI(layer, 720));
        auto p = toolkit::UIKit::AddChild(roots.back().get());
        p->AddComponent<toolkit::UIPanel>();
        Add(layer == 6 ? "six" : "seven", 0, 0, 100, 100, 1, p.get());
        cams[layer - 5] = roots.back()->GetComponentInChildren<engine::Camera>().get();
    }
    ASSERT_TRUE(cams[0] && cams[1] && cams[2]);
    struct Case {
        float d5, d6, d7;
        const char* expect;
    } cases[] = {{0, 2, 2, "six"}, {3, 2, 2, "five"}, {0, 0, 0, "five"}, {0, 1, 2, "seven"}, {1, 1, 0, "five"}};
    for (const Case& c : cases) {
        cams[0]->SetDepth(c.d5), cams[1]->SetDepth(c.d6), cams[2]->SetDepth(c.d7);
        engine::GameObject* hit = toolkit::UICamera::Raycast({640, 360});
        EXPECT_EQ(hit ? hit->GetName() : std::string(), c.expect) << c.d5 << " " << c.d6 << " " << c.d7;
    }
}

TEST_F(InputDelivery, HitBoxFollowsTheWidgetsSize) {
    auto w = Add("w", 0, 0, 20, 20, 1);
    EXPECT_EQ(toolkit::UICamera::Raycast({640 + 50, 360}), nullptr);
    w->SetWidth(120);
    EXPECT_NE(toolkit::UICamera::Raycast({640 + 50, 360}), nullptr);
}

TEST_F(InputDelivery, NotifySwitchAndNestingLimitDropMessages) {
    Add("a", 0, 0, 100, 100, 1);
    toolkit::UICamera::ToggleNotify(false);
    MouseTo(0, 0);
    Input::InjectMouseButton(0, true);
    Step();
    Input::InjectMouseButton(0, false);
    Step();
    EXPECT_TRUE(messages.empty());
    toolkit::UICamera::ToggleNotify(true);

    // A receiver that notifies itself again: 10 deliveries, then dropped.
    struct Echo : engine::Component {
        int count = 0;
        bool ReceiveMessage(std::string_view name, const engine::MessageArg&) override {
            if (name != "Ping") return false;
            ++count;
            toolkit::UICamera::Notify(GetGameObject(), "Ping");
            return true;
        }
    };
    auto echo = GameObject("a")->AddComponent<Echo>();
    toolkit::UICamera::Notify(GameObject("a"), "Ping");
    EXPECT_EQ(echo->count, toolkit::UICamera::kMaxNotifyDepth);
}

// The hover and the selection are process-wide; when the UI (its camera with
// it) is destroyed, as a restart does, they must not keep the objects alive.
TEST_F(InputDelivery, DestroyingTheUIEndsTheHoverAndTheSelection) {
    engine::Ref<toolkit::UIWidget> a = Add("a", 0, 0, 100, 100, 1);
    MouseTo(10, 10);
    Step();
    ASSERT_EQ(toolkit::UICamera::hoveredObject.get(), a->GetGameObject());
    toolkit::UICamera::SetSelectedObject(a->GetGameObject());
    const int32_t id = a->GetGameObject()->GetInstanceID();
    a.reset();
    panelGo.reset();
    engine::GameObject::DestroyImmediate(root);
    root.reset();
    Step();  // the frame's end lets go of the destroyed objects
    EXPECT_EQ(toolkit::UICamera::hoveredObject.raw(), nullptr);
    EXPECT_EQ(toolkit::UICamera::selectedObject(), nullptr);
    for (const auto& o : engine::Object::LiveObjects()) EXPECT_NE(o.instanceId, id) << o.name << " is still in memory";
}
