// The small widgets: the cool-down view's seconds, the countdown's ending,
// red-dot ids, the tip's lifetime and the active dependency.

#include <gtest/gtest.h>

#include "../UIFixture.h"
#include "system/ui/widgets/CActiveDependent.h"
#include "system/ui/widgets/CAnimTimer.h"
#include "system/ui/widgets/CBottomTips.h"
#include "system/ui/widgets/CDManager.h"
#include "system/ui/widgets/UIRedData.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/widgets/UISlider.h"

using engine::Vector3;
using toolkit::UIKit;

namespace {

// Exercises the small UI widgets in a running scene: SetUp builds the UI, then a test creates its
// objects under root or on their own, adds a component, sets its public fields and advances frames
// with Step before it reads the outcome. The second argument of Step is the length of a frame in
// seconds, so a span is the frame count times that length, as in 15 frames of 1/30 for half a
// second. Labels, sliders, active flags and positions serve as the visible results. The second
// half of the tests covers widgets that depend on a camera, a texture or a transform.
class SmallWidgets : public uitest::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        BuildWith();
    }
};

TEST_F(SmallWidgets, CoolDownShowsWholeSecondsLeftPlusOne) {
    auto go = UIKit::AddChild(root.get());
    auto slider = go->AddComponent<toolkit::UISlider>();
    auto label = UIKit::AddWidget<toolkit::UILabel>(go.get());
    auto cd = go->AddComponent<CDManager>();
    // The label has to exist before this frame, because the view is expected to have found it as
    // lblNum by the end of it.
    Step();
    ASSERT_EQ(cd->lblNum.get(), label.get());
    cd->SetSkill(7, 2000);
    const int64_t now = 1'700'000'000'000;
    // The text is the left time divided by 1000 in whole numbers, plus one: 1500 gives 1 + 1 = 2,
    // and 999 gives 0 + 1 = 1. The slider share is left / 2000, so 999 gives 0.4995. At zero or
    // below, both are cleared instead of showing a 1.
    struct Case {
        int64_t left;
        const char* text;
        float share;
    } cases[] = {{1500, "2", 0.75f}, {1000, "2", 0.5f}, {999, "1", 0.4995f}, {0, "", 0}, {-5, "", 0}};
    for (const Case& c : cases) {
        cd->SetEndTime(now + c.left);
        cd->Refresh(now);
        EXPECT_EQ(label->text(), c.text) << c.left;
        EXPECT_FLOAT_EQ(slider->value(), c.share) << c.left;
    }
    // An end time far ahead does not wrap into a negative count.
    cd->SetEndTime(now + (int64_t{1} << 40));
    cd->Refresh(now);
    // The low 32 bits of 2^40 are zero, so a plain cut to 32 bits would leave 0 and fail here. The
    // text is compared with leftTime itself, so any positive value held there is accepted.
    EXPECT_GT(cd->leftTime, 0);
    EXPECT_EQ(label->text(), std::to_string(cd->leftTime / 1000 + 1));
    // No cool-down length: a full slider while time remains.
    cd->SetSkill(7, 0);
    cd->SetEndTime(now + 500);
    cd->Refresh(now);
    EXPECT_FLOAT_EQ(slider->value(), 1);
    // No skill: empty whatever the end time.
    cd->SetSkill(0, 2000);
    // The end time is still 500 ms ahead, so the cleared text and slider come from the skill id 0
    // and not from an expired cool-down.
    cd->Refresh(now);
    EXPECT_EQ(label->text(), "");
    EXPECT_FLOAT_EQ(slider->value(), 0);
}

TEST_F(SmallWidgets, CountdownEndsAtZeroOnStopAndWhenDisabledWhileRunning) {
    auto go = engine::GameObject::Create("timer");
    auto t = go->AddComponent<CAnimTimer>();
    t->time = 1;
    t->eventID = "T_END";
    t->targetKey = "k";
    int ends = 0;
    t->onEnd.Add([&] { ++ends; });
    t->Trigger();
    // Half of the one-second countdown passes, then a full second while paused. Had the pause not
    // held the time, the countdown would have run out before resume.
    Step(15, 1.0f / 30);
    t->Pause();
    Step(30, 1.0f / 30);
    EXPECT_NEAR(t->curLeftTime, 0.5f, 1e-4);
    t->resume();
    // Ten frames take a third of a second from the remaining half, which leaves about 0.17, so the
    // timer must still be running.
    Step(10, 1.0f / 30);
    EXPECT_TRUE(t->IsRunning());
    // Trigger while running starts again from the full time.
    t->Trigger();
    EXPECT_FLOAT_EQ(t->curLeftTime, 1);
    // Thirty frames add up to one second only within float rounding; the extra frame makes sure
    // zero is passed. The count of 1 afterwards also proves that the second Trigger did not report
    // an ending for the run it cut short.
    Step(31, 1.0f / 30);
    EXPECT_FALSE(t->IsRunning());
    EXPECT_EQ(ends, 1);
    // Disabled while idle: nothing more; disabled while running: it ends once.
    t->SetEnabled(false);
    EXPECT_EQ(ends, 1);
    t->SetEnabled(true);
    t->Trigger();
    Step(3, 1.0f / 30);
    t->SetEnabled(false);
    EXPECT_EQ(ends, 2);
    EXPECT_FALSE(t->IsRunning());
    // Stop ends the countdown whether or not it was running.
    t->Stop();
    EXPECT_EQ(ends, 3);
    Frame();
    // One event for each of the three endings counted by onEnd, carrying the eventID, the
    // targetKey and the name of the timer's object.
    EXPECT_EQ(Events(), "T_END|k|timer|timer; T_END|k|timer|timer; T_END|k|timer|timer");
}

TEST_F(SmallWidgets, RedDotIdsAreASet) {
    auto red = engine::GameObject::Create("dot")->AddComponent<UIRedData>();
    EXPECT_TRUE(red->IsEmpty());
    red->AddID(3);
    red->AddID(3);
    red->AddID(5);
    EXPECT_EQ(red->ids, (std::vector<int>{3, 5}));
    // Removing an id that was never added must leave the others alone. Removing 3 once is enough
    // although it was added twice, because the second add stored nothing.
    red->RemoveID(4);
    red->RemoveID(3);
    EXPECT_FALSE(red->Contains(3));
    EXPECT_TRUE(red->Contains(5));
}

TEST_F(SmallWidgets, TipHidesAfterItsTimeOrStaysForNegativeSeconds) {
    auto label = UIKit::AddWidget<toolkit::UILabel>(root.get());
    auto tips = label->GetGameObject()->AddComponent<CBottomTips>();
    tips->ShowTips("hello", 1);
    // 20 frames are about 0.67 s, inside the one-second lifetime; the next 15 bring the total to
    // about 1.17 s, past it.
    Step(20, 1.0f / 30);
    EXPECT_EQ(label->text(), "hello");
    Step(15, 1.0f / 30);
    EXPECT_FALSE(label->GetGameObject()->GetActiveSelf());
    EXPECT_EQ(label->text(), "");
    // The tip object is inactive at this point, so ShowTips has to switch it on again itself. The
    // 300 frames that follow last ten seconds.
    tips->ShowTips("stay", -1);
    EXPECT_TRUE(label->GetGameObject()->GetActiveSelf());
    Step(300, 1.0f / 30);
    EXPECT_EQ(label->text(), "stay");
}

TEST_F(SmallWidgets, TargetFollowsItsDependents) {
    auto target = engine::GameObject::Create("target");
    auto a = engine::GameObject::Create("a"), b = engine::GameObject::Create("b");
    auto dep = engine::GameObject::Create("dep")->AddComponent<CActiveDependent>();
    dep->target = target;
    dep->dependents = {a, b};
    Step();
    EXPECT_TRUE(target->GetActiveSelf());
    // One active dependent is enough to keep the target on: b still holds it up here.
    a->SetActive(false);
    Step();
    EXPECT_TRUE(target->GetActiveSelf());
    // The dependents list still refers to b after this, so a destroyed entry has to count as
    // inactive. With a switched off as well, the target goes dark until a returns.
    engine::GameObject::Destroy(b.get());
    Step(2);
    EXPECT_FALSE(target->GetActiveSelf());
    a->SetActive(true);
    Step();
    EXPECT_TRUE(target->GetActiveSelf());
    // Without dependents it switches itself off.
    auto idle = engine::GameObject::Create("idle")->AddComponent<CActiveDependent>();
    Step();
    EXPECT_FALSE(idle->GetEnabled());
}

}  // namespace

#include "engine/Camera.h"
#include "engine/Mathf.h"
#include "system/ui/widgets/CBagBatchSetting.h"
#include "system/ui/widgets/UICamCtrl.h"
#include "system/ui/widgets/UIFollowTarget.h"
#include "system/ui/widgets/UITextureFlow.h"
#include "system/ui/widgets/UITimeAxisLogo.h"
#include "toolkit/widgets/UITexture.h"

namespace {

TEST_F(SmallWidgets, FollowTargetPlacesOnceAndHidesOffScreenOrBehind) {
    auto camGo = engine::GameObject::Create("game cam");
    auto cam = camGo->AddComponent<engine::Camera>();
    auto target = engine::GameObject::Create("target");
    auto follow = UIKit::AddChild(root.get())->AddComponent<UIFollowTarget>();
    auto child = UIKit::AddChild(follow->GetGameObject());
    follow->gameCamera = cam;
    Step();
    EXPECT_FALSE(child->GetActiveSelf());  // hidden until a target shows
    struct Case {
        Vector3 at;
        bool disableIfInvisible, shown;
    } cases[] = {{{0, 0, 10}, true, true},
                 {{500, 0, 10}, true, false},   // outside the view
                 {{500, 0, 10}, false, true},   // outside, but wanted anyway
                 {{0, 0, -10}, false, false}};  // behind a perspective camera
    for (const Case& c : cases) {
        target->GetTransform()->SetPosition(c.at);
        follow->disableIfInvisible = c.disableIfInvisible;
        // The position and the flag are written first, since the placement is made once per
        // setTarget, on the step that follows.
        follow->setTarget(target->GetTransform());
        Step();
        EXPECT_EQ(child->GetActiveSelf(), c.shown) << c.at.x << " " << c.at.z;
    }
    // Placed once per setTarget: the centre of the view maps to the UI's centre.
    target->GetTransform()->SetPosition({0, 0, 10});
    follow->setTarget(target->GetTransform());
    Step();
    const Vector3 placed = follow->GetTransform()->GetLocalPosition();
    // Comparing with the floor of x and y checks that the position falls on whole units with z at
    // 0, without fixing the numbers themselves.
    EXPECT_EQ(placed, Vector3(std::floor(placed.x), std::floor(placed.y), 0));
    EXPECT_FALSE(follow->isFirst);
    target->GetTransform()->SetPosition({1, 1, 10});
    Step();
    EXPECT_EQ(follow->GetTransform()->GetLocalPosition(), placed);
}

TEST_F(SmallWidgets, TextureFlowSweepsPausesAndSweepsAgain) {
    auto tex = UIKit::AddWidget<toolkit::UITexture>(root.get());
    auto flow = tex->GetGameObject()->AddComponent<UITextureFlow>();
    Step(1, 0.5f);
    // Offset 1 - 0.5: the window starts at 1.5.
    EXPECT_FLOAT_EQ(tex->uvRect().x, 1.5f);
    // From 0.5, five of these steps bring the offset to -2, and the sixth already falls into the
    // pause, during which the window's width is 0.
    Step(6, 0.5f);  // offset reaches -2: the sweep ends
    EXPECT_FALSE(flow->mIsPlaying);
    Step(1, 0.5f);
    EXPECT_EQ(tex->uvRect().width, 0);
    Step(2, 0.5f);  // one second later it plays again from 0
    EXPECT_TRUE(flow->mIsPlaying);
    // The tolerance of 0.51 around 0.5 accepts offsets from 0 down to -1, so the check does not
    // depend on the exact frame in which the new sweep began.
    EXPECT_NEAR(tex->uvRect().x, 1 + 0 - 0.5f, 0.51f);
}

TEST_F(SmallWidgets, TimeAxisMovesLinearlyAndRestartsFromZeroBelowTheValue) {
    auto logo = engine::GameObject::Create("logo")->AddComponent<UITimeAxisLogo>();
    ASSERT_TRUE(logo->selectPoint);
    EXPECT_EQ(logo->selectPoint->GetName(), "point");
    EXPECT_TRUE(logo->getSprite());
    logo->setToValue(2, 1);
    // Half of the one-second move towards 2 gives 1, and a value of 1 stands at x = 100. The next
    // two steps last longer than the remaining half second, so the value must stop at 2.
    Step(1, 0.5f);
    EXPECT_FLOAT_EQ(logo->getValue(), 1);
    EXPECT_EQ(logo->GetTransform()->GetLocalPosition(), Vector3(100, 0, 0));
    Step(2, 0.5f);
    EXPECT_FLOAT_EQ(logo->getValue(), 2);
    logo->setToValue(1, 1);  // below: from 0
    EXPECT_FLOAT_EQ(logo->getValue(), 0);
    // The target is 1 over one second, so a quarter of a second from the restart at 0 gives 0.25.
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(logo->getValue(), 0.25f);
    // A hop rises and lands within pi / boundSpeed seconds.
    logo->boundToValue(1);
    Step(1, 0.1f);
    EXPECT_GT(logo->GetTransform()->GetLocalPosition().y, 0);
    Step(10, 0.1f);
    EXPECT_NEAR(logo->GetTransform()->GetLocalPosition().y, 0, 1e-3);
}

TEST_F(SmallWidgets, CameraKeepsDistanceAndElevationOnItsTarget) {
    auto target = engine::GameObject::Create("t");
    target->GetTransform()->SetPosition({3, 0, 4});
    auto ctrl = engine::GameObject::Create("cam")->AddComponent<UICamCtrl>();
    ctrl->targetTransform = engine::Ref<engine::Transform>(target->GetTransform());
    Step();
    const Vector3 p = ctrl->GetTransform()->GetPosition();
    EXPECT_NEAR((p - Vector3(3, 0, 4)).magnitude(), 8, 1e-3);
    // The target lies at height 0, so p.y is the whole elevation: 8 times the sine of 45 degrees,
    // about 5.66.
    EXPECT_NEAR(p.y, 8 * std::sin(45 * engine::Mathf::Deg2Rad), 1e-3);
    // Looking at the target.
    const Vector3 f = ctrl->GetTransform()->GetForward();
    EXPECT_NEAR(Vector3::Dot(f, (Vector3(3, 0, 4) - p).normalized()), 1, 1e-4);
    auto batch = engine::GameObject::Create("b")->AddComponent<CBagBatchSetting>();
    Step();
    EXPECT_FALSE(batch->GetEnabled());
}

}  // namespace
