// Scroll views: content bounds, drags with momentum and spring back under a
// simulated clock, drag amounts and scroll bars, centring on a child, and
// the spring and momentum steps against their closed forms.

#include <gmock/gmock.h>

#include <cmath>

#include "toolkit/ToolkitFixture.h"
#include "toolkit/UIMath.h"
#include "toolkit/layout/UICenterOnChild.h"
#include "toolkit/layout/UIDragScrollView.h"
#include "toolkit/layout/UIPanelSpring.h"
#include "toolkit/layout/UIScrollView.h"
#include "toolkit/widgets/UISprite.h"

using engine::Input;
using engine::Ref;
using engine::Vector3;
using support::ToolkitFixture;
using toolkit::UIScrollView;

class Scroll : public ToolkitFixture {
protected:
    // A 300x200 window at the centre; `count` rows of 300x50 from its top
    // edge down (row i centred at y = 75 - 50 i).
    void MakeList(UIScrollView::Movement m, int count) {
        panel->SetClipping(toolkit::UIPanel::Clipping::SoftClip);
        panel->SetBaseClipRegion({0, 0, 300, 200});
        panel->SetClipSoftness({0, 0});
        view = panelGo->AddComponent<UIScrollView>();
        view->movement = m;
        for (int i = 0; i < count; ++i) {
            auto w = Add("row" + std::to_string(i), 0, 75 - 50.0f * i, 300, 50, 1);
            w->GetGameObject()->AddComponent<toolkit::UIDragScrollView>();
        }
        view->onStoppedMoving = [this] { ++stopped; };
        view->onDragFinished = [this] { ++finished; };
        Step();
    }
    float Y() const { return panelGo->GetTransform()->GetLocalPosition().y; }
    // Presses at (0, y0), moves by dy per frame for n frames, releases.
    void DragBy(float y0, float dy, int n) {
        MouseTo(0, y0);
        Step();
        Input::InjectMouseButton(0, true);
        Step();
        for (int i = 1; i <= n; ++i) {
            MouseTo(0, y0 + dy * i);
            Step();
        }
        Input::InjectMouseButton(0, false);
        Step();
    }
    Ref<UIScrollView> view;
    int stopped = 0, finished = 0;
};

TEST_F(Scroll, BoundsSkipHiddenAndNotCountedWidgetsButVisitTheirChildren) {
    MakeList(UIScrollView::Movement::Vertical, 2);  // y from 0 to 100
    auto hidden = Add("hidden", 0, -500, 10, 10, 1);
    hidden->GetGameObject()->SetActive(false);
    auto frame = Add("frame", 900, 0, 10, 10, 1);
    frame->isCalculateBounds = false;
    Add("inner", 50, 300, 20, 20, 1, frame->GetGameObject());  // at x 950, y 300
    view->InvalidateBounds();
    // Corners go to the world and back through the UI root's scale: a float
    // step of rounding either way.
    auto near = [](Vector3 a, Vector3 b) { return Vector3::Approximately(a, b, 1e-3f); };
    const engine::Bounds b = view->bounds();
    EXPECT_TRUE(near(b.min(), Vector3(-150, 0, 0)));
    EXPECT_TRUE(near(b.max(), Vector3(960, 310, 0)));
    // Cached until invalidated.
    frame->GetTransform()->Find("inner")->SetLocalPosition({-900, 0, 0});  // x 0, y 0
    EXPECT_TRUE(near(view->bounds().max(), Vector3(960, 310, 0)));
    view->InvalidateBounds();
    EXPECT_TRUE(near(view->bounds().max(), Vector3(150, 100, 0)));
    // Inactive widgets count when asked for.
    EXPECT_EQ(
        toolkit::UIKit::CalculateRelativeWidgetBounds(panelGo->GetTransform(), panelGo->GetTransform(), true).min().y,
        -505);
}

TEST_F(Scroll, DragUpKeepsMomentumThenStopsInsideTheBounds) {
    MakeList(UIScrollView::Movement::Vertical, 10);  // 500 tall in a 200 window: range 300
    DragBy(0, 20, 5);                                // past the threshold at once
    const float released = Y();
    EXPECT_GT(released, 60);  // the first step starts the drag, then 4 x 20 minus the start step
    EXPECT_EQ(finished, 1);
    Step(3);
    EXPECT_GT(Y(), released);  // coasting
    ASSERT_TRUE(StepUntil([&] { return stopped > 0; }, 600));
    EXPECT_LE(Y(), 300.0f + 1e-3f);
    EXPECT_GE(Y(), released);
    // The clip offset always mirrors the move, so the window stays put.
    EXPECT_NEAR(panel->clipOffset().y, -Y(), 1e-3);
    EXPECT_EQ(stopped, 1);
}

TEST_F(Scroll, ContentPulledPastItsTopSpringsBack) {
    MakeList(UIScrollView::Movement::Vertical, 10);
    DragBy(0, -20, 6);  // downwards: past the top edge
    EXPECT_LT(Y(), -20);
    ASSERT_TRUE(StepUntil([&] { return stopped > 0; }, 600));
    EXPECT_NEAR(Y(), 0, 0.01);
    EXPECT_NEAR(view->GetDragAmount().y, 0, 1e-4);
    // Without a spring the content never leaves its bounds.
    view->dragEffect = UIScrollView::DragEffect::Momentum;
    DragBy(0, -20, 6);
    EXPECT_NEAR(Y(), 0, 1e-3);
}

TEST_F(Scroll, DragAmountMovesTheContentAndTheScrollBars) {
    MakeList(UIScrollView::Movement::Vertical, 10);
    auto bg = Add("bar", 200, 0, 20, 200, 2);
    auto fg = Add("thumb", 200, 0, 20, 200, 3);
    auto bar = bg->GetGameObject()->AddComponent<toolkit::UIScrollBar>();
    bar->backgroundWidget = Ref<toolkit::UIWidget>(bg.get());
    bar->foregroundWidget = Ref<toolkit::UIWidget>(fg.get());
    bar->fillDirection = toolkit::UIProgressBar::FillDirection::TopToBottom;
    view->verticalScrollBar = Ref<toolkit::UIProgressBar>(bar.get());
    view->horizontalScrollBar = nullptr;
    bg->GetTransform()->SetParent(root->GetTransform(), false);  // outside the moving content
    fg->GetTransform()->SetParent(root->GetTransform(), false);
    view->InvalidateBounds();
    struct Case {
        float amount, y;
    } cases[] = {{0.5f, 150}, {1, 300}, {0, 0}};
    for (const Case& c : cases) {
        view->SetScrollY(c.amount);
        EXPECT_NEAR(Y(), c.y, 1e-3) << c.amount;
        EXPECT_NEAR(view->GetDragAmount().y, c.amount, 1e-4);
        EXPECT_NEAR(view->GetDragAmount().x, 0, 1e-4);
    }
    view->SetDragAmount(0, 0.25f, true);
    EXPECT_NEAR(bar->value(), 0.25f, 1e-4);
    EXPECT_NEAR(bar->barSize(), 200.0f / 500, 1e-4);
    // The bar drives the view back.
    bar->SetValue(1);
    EXPECT_NEAR(Y(), 300, 1e-3);
    // More content, after invalidation, changes the range; reset goes to the top.
    Add("row10", 0, 75 - 500, 300, 50, 1);
    view->InvalidateBounds();
    view->SetScrollY(1);
    EXPECT_NEAR(Y(), 350, 1e-3);
    view->ResetPosition();
    EXPECT_NEAR(Y(), 0, 1e-3);
    EXPECT_NEAR(bar->value(), 0, 1e-4);
}

TEST_F(Scroll, SpringAndMomentumStepsMatchTheirClosedForms) {
    using toolkit::UIMath;
    for (float dt : {0.0004f, 0.016f, 1 / 30.0f, 0.1f, 2.5f}) {
        const int ms = std::lround(std::min(dt, 1.0f) * 1000);
        const float k = 15 * 0.001f;
        const float expect = 1 - std::pow(1 - k, static_cast<float>(ms));
        EXPECT_NEAR(UIMath::SpringLerp(0.0f, 1.0f, 15, dt), expect, 1e-4) << dt;
        // Momentum: moved distance is the sum of the decayed 1 ms steps.
        Vector3 v(100, 0, 0), brute(100, 0, 0);
        const Vector3 moved = UIMath::SpringDampen(v, 9, dt);
        float sum = 0;
        for (int i = 0; i < ms; ++i) {
            brute *= 1 - 9 * 0.001f;
            sum += brute.x * 0.001f;
        }
        EXPECT_NEAR(moved.x, sum, 1e-3) << dt;
        EXPECT_NEAR(v.x, brute.x, 1e-3) << dt;
    }
    // Ten 10 ms frames land where one 100 ms frame does.
    float a = 0;
    for (int i = 0; i < 10; ++i) a = UIMath::SpringLerp(a, 1.0f, 15, 0.01f);
    EXPECT_NEAR(a, UIMath::SpringLerp(0.0f, 1.0f, 15, 0.1f), 1e-5);
}

class Centre : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        panel->SetClipping(toolkit::UIPanel::Clipping::SoftClip);
        panel->SetBaseClipRegion({0, 0, 200, 100});
        view = panelGo->AddComponent<UIScrollView>();
        content = toolkit::UIKit::AddChild(panelGo.get());
        for (int i = 0; i < 5; ++i) Add(std::to_string(i), 100.0f * i, 0, 80, 80, 1, content.get());
        centre = content->AddComponent<toolkit::UICenterOnChild>();
        centre->onCenter = [this](engine::GameObject* go) { centred.push_back(go ? go->GetName() : "-"); };
        centre->onFinished = [this] { ++done; };
        Step();
        centred.clear();
    }
    Ref<UIScrollView> view;
    Ref<engine::GameObject> content;
    Ref<toolkit::UICenterOnChild> centre;
    std::vector<std::string> centred;
    int done = 0;
};

TEST_F(Centre, RecenterSpringsTheNearestChildToTheMiddle) {
    struct Case {
        float x;
        const char* child;
        float end;
    } cases[] = {{-130, "1", -100}, {-160, "2", -200}, {40, "0", 0}, {-380, "4", -400}};
    for (const Case& c : cases) {
        view->MoveRelative({c.x - panelGo->GetTransform()->GetLocalPosition().x, 0, 0});
        centred.clear();
        done = 0;
        centre->Recenter();
        EXPECT_THAT(centred, ::testing::ElementsAre(c.child)) << c.x;
        ASSERT_TRUE(StepUntil([&] { return done > 0; }, 300)) << c.x;
        EXPECT_NEAR(panelGo->GetTransform()->GetLocalPosition().x, c.end, 1e-3) << c.x;
        EXPECT_NEAR(panel->clipOffset().x, -c.end, 1e-3);
        EXPECT_EQ(centre->centeredObject()->GetName(), c.child);
    }
}

TEST_F(Centre, SpringFollowsTheMillisecondStep) {
    view->MoveRelative({-130, 0, 0});
    centre->Recenter();  // towards -100, strength 8
    Step(1, 0.05f);
    const float expect = -130 + 30 * (1 - std::pow(1 - 0.008f, 50.0f));
    EXPECT_NEAR(panelGo->GetTransform()->GetLocalPosition().x, expect, 1e-3);
}

TEST_F(Scroll, ContentRestsAtItsPivotAndResetsToIt) {
    // Two rows of 200 x 50 make content from (-100, 0) to (100, 100) in the
    // 300 x 200 window from (-150, -100) to (150, 100).
    MakeList(UIScrollView::Movement::Unrestricted, 2);
    for (int i = 0; i < 2; ++i)
        GameObject(("row" + std::to_string(i)).c_str())->GetComponent<toolkit::UIWidget>()->SetWidth(200);
    struct Case {
        toolkit::UIWidget::Pivot pivot;
        float x, y;  // where the panel's object ends up
    } cases[] = {
        {toolkit::UIWidget::Pivot::TopLeft, -50, 0},
        {toolkit::UIWidget::Pivot::Center, 0, -50},
        {toolkit::UIWidget::Pivot::BottomRight, 50, -100},
        {toolkit::UIWidget::Pivot::Right, 50, -50},
    };
    for (const Case& c : cases) {
        view->contentPivot = c.pivot;
        view->ResetPosition();
        EXPECT_NEAR(panelGo->GetTransform()->GetLocalPosition().x, c.x, 1e-3) << static_cast<int>(c.pivot);
        EXPECT_NEAR(Y(), c.y, 1e-3) << static_cast<int>(c.pivot);
        // Dragged away (pressed on the content's middle), it springs back.
        stopped = 0;
        DragBy(50 + c.y, 20, 4);
        ASSERT_TRUE(StepUntil([&] { return stopped > 0; }, 600));
        EXPECT_NEAR(panelGo->GetTransform()->GetLocalPosition().x, c.x, 0.01) << static_cast<int>(c.pivot);
        EXPECT_NEAR(Y(), c.y, 0.01) << static_cast<int>(c.pivot);
    }
    // Content longer than the window: a bottom pivot resets to its end.
    for (int i = 2; i < 10; ++i) Add("row" + std::to_string(i), 0, 75 - 50.0f * i, 200, 50, 1);
    view->contentPivot = toolkit::UIWidget::Pivot::BottomLeft;
    view->ResetPosition();
    EXPECT_NEAR(Y(), 300, 1e-3);
    EXPECT_NEAR(view->GetDragAmount().y, 1, 1e-4);
}

TEST_F(Centre, AlignmentPutsTheNearestChildsEdgeOnTheWindowsEdge) {
    // Children of 80 at x = 0, 100, ... 400; the window runs from -100 to 100.
    struct Case {
        toolkit::UIWidget::Pivot alignment;
        float x;
        const char* child;
        float end;
    } cases[] = {
        // Left edges at -170, -70, 30: "1" is nearest to -100 and moves 30 left.
        {toolkit::UIWidget::Pivot::Left, -130, "1", -160},
        // Right edges at -90, 10, 110: "2" is nearest to 100.
        {toolkit::UIWidget::Pivot::Right, -130, "2", -140},
        {toolkit::UIWidget::Pivot::TopLeft, -330, "3", -360},
        {toolkit::UIWidget::Pivot::Center, -130, "1", -100},
    };
    for (const Case& c : cases) {
        centre->alignment = c.alignment;
        view->MoveRelative({c.x - panelGo->GetTransform()->GetLocalPosition().x, 0, 0});
        centred.clear();
        done = 0;
        centre->Recenter();
        EXPECT_THAT(centred, ::testing::ElementsAre(c.child)) << static_cast<int>(c.alignment);
        ASSERT_TRUE(StepUntil([&] { return done > 0; }, 300));
        EXPECT_NEAR(panelGo->GetTransform()->GetLocalPosition().x, c.end, 1e-3) << static_cast<int>(c.alignment);
        EXPECT_NEAR(panelGo->GetTransform()->GetLocalPosition().y, 0, 1e-3);  // a horizontal view
    }
}
