// The scroll, drag and centring helpers: tabs driven by a scroll bar, the
// circle turn, the drag turn's coasting, the centring event, the clip tween,
// the card flip and the self-laying grid.

#include <gtest/gtest.h>

#include <cmath>

#include "WidgetFixture.h"
#include "engine/Input.h"
#include "system/ui/widgets/CAutoGrid.h"
#include "system/ui/widgets/CCircleScroll.h"
#include "system/ui/widgets/CDragRotate.h"
#include "system/ui/widgets/CToggleScroll.h"
#include "system/ui/widgets/CToggleScrollNew.h"
#include "system/ui/widgets/CTweenClipping.h"
#include "system/ui/widgets/CTweenFlipCards.h"
#include "toolkit/input/UIEventHost.h"
#include "toolkit/layout/UICenterOnChild.h"
#include "toolkit/layout/UIGridLayout.h"
#include "toolkit/tweens/UITweener.h"
#include "toolkit/widgets/UIProgressBar.h"
#include "toolkit/widgets/UIToggle.h"

using engine::Ref;
using engine::Vector3;
using toolkit::UIKit;

namespace {

// Sets up one scroll, drag or tween helper per test, steps it by hand and checks the state it
// leaves. Panel and scroll view come from the shared widget fixture; input, bar values and
// positions are set directly, and a Step lets the helper react. Where a helper reads its
// references as it starts, they are set before the first Step or before its object is activated.
// Tests that watch script events install a Recorder as the event host and put the earlier host
// back at the end.
class ScrollHelpers : public widgettest::WidgetFixture {};

// Keeps each event as id|target|key|view, with nil for a null target, so a test can compare whole
// events as text. OpenGate answers true whatever it is asked.
struct Recorder final : toolkit::UIEventHost {
    std::vector<std::string> events;
    bool OpenGate(const std::string&, engine::GameObject*) override { return true; }
    void SendEvent(const std::string& id, engine::GameObject* target, const std::string& key,
                   const std::string& view) override {
        events.push_back(id + "|" + (target ? target->GetName() : "nil") + "|" + key + "|" + view);
    }
};

TEST_F(ScrollHelpers, TabsShareTheBarAndAClickSlidesItToTheTabsPage) {
    auto view = ScrollView(toolkit::UIScrollView::Movement::Horizontal, 300, 100);
    auto bar = UIKit::AddChild(root.get())->AddComponent<toolkit::UIProgressBar>();
    view->horizontalScrollBar = bar;
    auto row = UIKit::AddChild(root.get());
    std::vector<Ref<CToggleScrollNew>> tabs;
    for (int i = 0; i < 4; ++i) {
        auto go = UIKit::AddChild(row.get());
        go->AddComponent<toolkit::UIToggle>()->group = 7;
        auto tab = go->AddComponent<CToggleScrollNew>();
        tab->scrollView = view;
        tabs.push_back(tab);
    }
    // A hidden sibling does not count.
    tabs[1]->GetGameObject()->SetActive(false);
    // The tabs count their usable siblings here, so the second tab has to be hidden before this
    // step.
    Step();
    // Three tabs remain, so each owns a third of the bar, while their targets spread over the
    // whole of it: 0, 0.5 and 1. The last tab has the range 2/3 to 1 and slides to 1.
    const CToggleScrollNew* usable[] = {tabs[0].get(), tabs[2].get(), tabs[3].get()};
    const float third = 1.0f / 3;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(usable[i]->index, i);
        EXPECT_FLOAT_EQ(usable[i]->ratMin, third * i);
        EXPECT_FLOAT_EQ(usable[i]->ratMax, third * (i + 1));
        EXPECT_FLOAT_EQ(usable[i]->targetPro, 0.5f * i);
    }
    // The bar at 0 belongs to the first tab only (>= for it, > for others).
    bar->SetValue(0);
    // The bar's value is only looked at during a step, so isActive is out of date until then.
    Step();
    EXPECT_TRUE(tabs[0]->isActive);
    EXPECT_FALSE(tabs[2]->isActive);
    // Clicking the third tab (on) slides the bar to 1.
    tabs[3]->mToggle->SetValue(true);
    // The toggle is switched on first because a click slides the bar only for a tab that is on.
    tabs[3]->OnClickEnd();
    EXPECT_TRUE(tabs[3]->mIsClick);
    tabs[2]->mToggle->SetValue(true);
    tabs[2]->OnClickEnd();  // another tab is sliding
    EXPECT_FALSE(tabs[2]->mIsClick);
    // mIsClick drops when the slide is over; the limit of 200 steps keeps a slide that never ends
    // from hanging the test.
    EXPECT_TRUE(StepUntil([&] { return !tabs[3]->mIsClick; }, 200));
    EXPECT_FLOAT_EQ(bar->value(), 1);
}

TEST_F(ScrollHelpers, CircleTurnsOnceEveryViewHeight) {
    auto view = ScrollView(toolkit::UIScrollView::Movement::Vertical, 300, 300);
    auto go = UIKit::AddChild(root.get());
    auto circle = go->AddComponent<CCircleScroll>();
    circle->mScrollView = view;
    Step();
    struct Case {
        float y, degrees;
    } cases[] = {{300, 90}, {1500, 90}, {-300, -90}, {0, 0}, {600, 180}};
    // A view offset of 300 gives a quarter turn, so 1500 gives 450 degrees, which is 90 again. The
    // case of 0 after -300 shows that the angle follows the present offset and does not add up
    // over moves.
    for (const Case& c : cases) {
        view->GetTransform()->SetLocalPosition({0, c.y, 0});
        Step();
        EXPECT_LT(
            engine::Quaternion::Angle(go->GetTransform()->GetRotation(), engine::Quaternion::Euler({0, 0, c.degrees})),
            0.01f)
            << c.y;
    }
}

TEST_F(ScrollHelpers, DragTurnCoastsLongerAfterAStrongerDrag) {
    // Returns how many steps a fresh model keeps turning after the button is released, for a drag
    // with the given mouse axis value.
    auto coast = [&](float axis) {
        auto go = engine::GameObject::Create("model");
        auto r = go->AddComponent<CDragRotate>();
        engine::Input::InjectMouseButton(0, true);
        engine::Input::InjectAxis("Mouse X", axis);
        Step();
        r->OnMouseDown();
        r->OnMouseDrag();
        Step();
        // The speed during the drag is 3 whatever its strength; the strength only decides how fast
        // that speed falls afterwards.
        EXPECT_FLOAT_EQ(r->tempSpeed, 3);
        engine::Input::InjectMouseButton(0, false);
        // The axis goes back to 0 so that the next model does not start from this drag's movement.
        engine::Input::InjectAxis("Mouse X", 0);
        int frames = 0;
        // The limit ends the loop if the speed never reaches 0; the counts expected below would
        // then not match.
        while (r->tempSpeed > 0 && frames < 1000) {
            Step();
            ++frames;
        }
        return frames;
    };
    const int weak = coast(0.5f), strong = coast(2), capped = coast(5);
    // The frame that sees the button up still turns at full speed; then the
    // speed drops by 3 * 5 / 30 / cXY per frame: 1 for 0.5, 0.25 for 2.
    EXPECT_EQ(weak, 1 + 3);
    // A loss of 0.25 per frame needs 12 frames for the same 3.
    EXPECT_EQ(strong, 1 + 12);
    EXPECT_EQ(capped, strong);  // the drag length is capped at limtInertiaSpeed
    // StopRotationTween ends a turn at once.
    auto r = engine::GameObject::Create("m")->AddComponent<CDragRotate>();
    // The speed is set by hand, so no drag is needed to have a turn to stop.
    r->tempSpeed = 3;
    r->StopRotationTween();
    EXPECT_EQ(r->tempSpeed, 0);
}

TEST_F(ScrollHelpers, CentringRaisesTheScriptEventWithTheCentredChild) {
    Recorder rec;
    // Install returns the host that was there before. It has to be put back, since rec is a local
    // and dies with the test.
    toolkit::UIEventHost* before = toolkit::UIEventHost::Install(&rec);
    auto view = ScrollView(toolkit::UIScrollView::Movement::Horizontal, 300, 100);
    auto content = UIKit::AddChild(panelGo.get());
    auto center = content->AddComponent<toolkit::UICenterOnChild>();
    auto page = UIKit::AddChild(content.get());
    page->SetName("page2");
    Step();
    center->CenterOn(page->GetTransform());
    EXPECT_TRUE(rec.events.empty());  // no event id
    center->eventID = "PAGE";
    center->btnKey = "k";
    center->CenterOn(page->GetTransform());
    // The centred child fills two places: it is the event's target, and its name is also sent as
    // the view. The single entry shows that the earlier call without an id sent nothing.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"PAGE|page2|k|page2"}));
    toolkit::UIEventHost::Install(before);
}

TEST_F(ScrollHelpers, TabAndPageFollowEachOther) {
    Recorder rec;
    toolkit::UIEventHost* before = toolkit::UIEventHost::Install(&rec);
    auto view = ScrollView(toolkit::UIScrollView::Movement::Horizontal, 300, 100);
    auto content = UIKit::AddChild(panelGo.get());
    auto center = content->AddComponent<toolkit::UICenterOnChild>();
    auto page1 = UIKit::AddChild(content.get()), page2 = UIKit::AddChild(content.get());
    page2->GetTransform()->SetLocalPosition({300, 0, 0});
    auto tabGo = UIKit::AddChild(root.get());
    auto toggle = tabGo->AddComponent<toolkit::UIToggle>();
    // This lets the lone tab be switched off again further down.
    toggle->optionCanBeNone = true;
    auto tab = tabGo->AddComponent<CToggleScroll>();
    tab->center = center;
    tab->page = page2;
    int earlier = 0;
    // The handler is set before the step in which the tab hooks itself to the centring, so the tab
    // has to keep it and call it too.
    center->onCenter = [&](engine::GameObject*) { ++earlier; };
    Step();
    // Centring the page turns the tab on; the handler already there still runs.
    center->CenterOn(page2->GetTransform());
    EXPECT_TRUE(toggle->value());
    // The handler already there still runs (again each time the tab's change
    // centres the page).
    EXPECT_GE(earlier, 1);
    // Centring turns the tab on, and the tab's change handler centres its page in turn, so one
    // call reaches onCenter more than once. That is why the count above is only checked for at
    // least 1.
    EXPECT_TRUE(center->isToggle);  // the change handler centred the page again
    EXPECT_EQ(center->centeredObject(), page2.get());
    center->CenterOn(page1->GetTransform());
    EXPECT_EQ(center->centeredObject(), page1.get());
    // Turning the tab on centres its page.
    toggle->SetValue(false);
    // Only a change of value centres the page, which is why the toggle is first set to false.
    toggle->SetValue(true);
    EXPECT_EQ(center->centeredObject(), page2.get());
    // A missing page stops the set-up with an error.
    auto bare = UIKit::AddChild(root.get());
    bare->AddComponent<toolkit::UIToggle>();
    bare->AddComponent<CToggleScroll>();
    // Set-up runs in this step, with neither center nor page assigned.
    Step();
    EXPECT_TRUE(log.Contains("No page object reference!"));
    toolkit::UIEventHost::Install(before);
}

TEST_F(ScrollHelpers, ClipTweenScrollsDownThenHidesAndRestartsWhenEnabled) {
    auto go = UIKit::AddChild(root.get());
    // Inactive while the fields are filled in, because the tween starts from them when it is
    // enabled.
    go->SetActive(false);
    auto tween = go->AddComponent<CTweenClipping>();
    tween->uiPanel = panel;
    tween->form = {0, 0};
    tween->to = {0, -100};
    tween->time = 1;
    go->SetActive(true);
    // 15 steps of 1/30 are half of the one second, so the offset is half way from 0 to -100.
    Step(15, 1.0f / 30);
    EXPECT_NEAR(panel->clipOffset().y, -50, 0.01);
    // 35 steps in all pass the full second; the tween then deactivates its own object.
    Step(20, 1.0f / 30);
    EXPECT_FALSE(go->GetActiveSelf());
    go->SetActive(true);
    // Enabling alone puts the offset back to form, before any step.
    EXPECT_EQ(panel->clipOffset(), engine::Vector2(0, 0));
    // No time: nothing moves.
    tween->time = 0;
    Step(5);
    EXPECT_EQ(panel->clipOffset(), engine::Vector2(0, 0));
}

TEST_F(ScrollHelpers, CardFlipTurnsTheFacesAndPlaysOneTween) {
    auto card = engine::GameObject::Create("card");
    auto front = engine::GameObject::Create("front"), back = engine::GameObject::Create("back");
    auto flip = card->AddComponent<CTweenFlipCards>();
    flip->positive = front;
    flip->reverse = back;
    // The two tweens are created in this step, and stay disabled until a side is played.
    Step();
    ASSERT_TRUE(flip->mPositiveTween && flip->mReverseTween);
    EXPECT_FALSE(flip->mPositiveTween->GetEnabled());
    // A leftover turn of 30 shows that playing sets the faces to fixed angles: the front to 0, the
    // back to 90, edge-on.
    front->GetTransform()->SetLocalEulerAngles({0, 30, 0});
    flip->OnPlayPositive();
    EXPECT_EQ(front->GetTransform()->GetLocalRotation(), engine::Quaternion::identity());
    EXPECT_LT(
        engine::Quaternion::Angle(back->GetTransform()->GetLocalRotation(), engine::Quaternion::Euler({0, 90, 0})),
        0.01f);
    EXPECT_TRUE(flip->mPositiveTween->GetEnabled());
    EXPECT_FALSE(flip->mReverseTween->GetEnabled());
    // Playing the other side has to stop the first tween, so that just one runs at a time.
    flip->OnPlayReverse();
    EXPECT_FALSE(flip->mPositiveTween->GetEnabled());
    EXPECT_TRUE(flip->mReverseTween->GetEnabled());
}

TEST_F(ScrollHelpers, AutoGridRelaysOutWhenChildrenComeGoOrHide) {
    auto go = UIKit::AddChild(panelGo.get());
    auto grid = go->AddComponent<toolkit::UIGridLayout>();
    grid->cellWidth = 50;
    go->AddComponent<CAutoGrid>();
    int layouts = 0;
    grid->onReposition = [&] { ++layouts; };
    Step();
    // Layouts made during set-up are left out of the count.
    layouts = 0;
    auto a = UIKit::AddChild(go.get());
    auto b = UIKit::AddChild(go.get());
    Step();
    // Two children added between steps cost one layout, not two. The second sits one cell width
    // along, at 50.
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(b->GetTransform()->GetLocalPosition().x, 50);
    Step();  // the active count catches up: two active
    layouts = 0;
    a->SetActive(false);
    Step();
    EXPECT_EQ(layouts, 1);
    // A hidden child gives up its cell, so b moves from 50 to 0.
    EXPECT_EQ(b->GetTransform()->GetLocalPosition().x, 0);
    Step();
    // A step in which nothing changed must not lay out again.
    EXPECT_EQ(layouts, 1);
}

}  // namespace
