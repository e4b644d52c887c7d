// The skill wheel: the arc layout and the snap targets against Python (its
// round halves to even), turning limits by the number of active buttons, the
// arrows, settling after a drag, upright icons and the wired callbacks.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "WidgetFixture.h"
#include "system/ui/widgets/CSkillScroll.h"
#include "system/ui/widgets/UISkillButtonSystem.h"
#include "system/ui/events/CDoubleClick.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIMessage.h"

using engine::Vector3;
using toolkit::UIKit;

namespace {

// Builds a wheel of skill buttons, turns it by feeding drags to one button, and checks angles,
// arrows and callbacks once it has settled. Expected numbers for the arc and the snapping come
// from a Python process, whose printed numbers are read back as floats. The code goes to the shell
// inside single quotes, so it must contain none itself. Make has to run before Drag, which always
// works through the first button in scrolls.
std::vector<float> Python(const std::string& code) {
    std::vector<float> out;
    FILE* p = popen(("python3 -c '" + code + "'").c_str(), "r");
    // Without a pipe the result is empty, which the callers' size checks turn into a failure.
    if (!p) return out;
    float v;
    while (fscanf(p, "%f", &v) == 1) out.push_back(v);
    pclose(p);
    return out;
}

class SkillWheel : public widgettest::WidgetFixture {
protected:
    // The numbered buttons are children of the wheel; button 0 and the arrows are its siblings.
    // All must exist under these names before the wheel component is added, as it finds them by
    // name. Buttons above active are present but hidden.
    void Make(int buttons, int active) {
        holder = UIKit::AddChild(root.get());
        wheelGo = UIKit::AddChild(holder.get());
        for (int i = 1; i <= buttons; ++i) {
            auto b = UIKit::AddChild(wheelGo.get());
            b->SetName("ui_btn" + std::to_string(i));
            if (i > active) b->SetActive(false);
            scrolls.push_back(b->AddComponent<CSkillScroll>());
        }
        auto zero = UIKit::AddChild(holder.get());
        zero->SetName("ui_btn0");
        down = UIKit::AddChild(holder.get());
        down->SetName("arrowsLeft");
        up = UIKit::AddChild(holder.get());
        up->SetName("arrowsRight");
        wheel = wheelGo->AddComponent<UISkillButtonSystem>();
        Step();
    }
    float Z() { return wheelGo->GetTransform()->GetLocalEulerAngles().z; }
    // A positive dy turns the wheel clockwise, one degree per unit, so Drag(10, 3) takes z from 0
    // to 330. The release at the end starts the settling, which needs further steps to finish.
    void Drag(float dy, int times) {
        for (int i = 0; i < times; ++i) {
            scrolls[0]->OnDrag({0, dy});
            Step();
        }
        scrolls[0]->OnPress(false);
    }
    engine::Ref<engine::GameObject> holder, wheelGo, down, up;
    engine::Ref<UISkillButtonSystem> wheel;
    std::vector<engine::Ref<CSkillScroll>> scrolls;
};

TEST_F(SkillWheel, ButtonsSitOnTheArcAsPythonPlacesThem) {
    Make(8, 8);
    const auto expect = Python(
        "import math\n"
        "for a in range(90, 330, 30): print(160 * math.cos(a * 3.14 / 180), 160 * math.sin(a * 3.14 / 180))");
    // Eight angles from 90 to 300 give an x and a y each.
    ASSERT_EQ(expect.size(), 16u);
    for (int i = 0; i < 8; ++i) {
        const Vector3 p = wheel->gList[i]->GetLocalPosition();
        // The expected values use 3.14 for pi, so the first button sits at x 0.127 rather than 0.
        // With a more exact pi this tolerance would be exceeded.
        EXPECT_NEAR(p.x, expect[2 * i], 1e-3) << i;
        EXPECT_NEAR(p.y, expect[2 * i + 1], 1e-3) << i;
    }
    EXPECT_EQ(wheel->start_angle, 90);
    EXPECT_EQ(wheel->listActiveCount(), 8);
    EXPECT_EQ(wheel->goArrowDown.get(), down.get());
    EXPECT_EQ(wheel->goArrowUp.get(), up.get());
}

TEST_F(SkillWheel, SnapTargetsHalveToTheEvenMultiple) {
    const std::vector<float> zs = {0, 14.9f, 15, 45, 75, 105, 135, 165, 300, 315, 345, 330.5f, 44.99f};
    std::ostringstream list;
    for (float z : zs) list << z << ",";
    // Halves show the rule: 45 / 30 = 1.5 goes to 2, giving 60, and 75 / 30 = 2.5 also goes to 2,
    // giving 60 again. 345 gives 360, not 0.
    const auto expect = Python("for z in [" + list.str() + "]: print(30 * round(z / 30))");
    ASSERT_EQ(expect.size(), zs.size());
    for (size_t i = 0; i < zs.size(); ++i) EXPECT_EQ(CSkillScroll::SnapTarget(zs[i]), expect[i]) << zs[i];
}

TEST_F(SkillWheel, SixButtonsTurnDownTo300AndSettleOnAStep) {
    Make(6, 6);
    EXPECT_FALSE(down->GetActiveSelf());  // at 0
    Drag(10, 3);                          // 30 degrees clockwise
    Step(30);
    EXPECT_NEAR(Z(), 330, 1e-3);
    EXPECT_TRUE(down->GetActiveSelf());
    EXPECT_TRUE(up->GetActiveSelf());
    // 100 more degrees are asked for, but with six active buttons the wheel turns 60 at most.
    Drag(10, 10);  // no further than 300
    Step(30);
    EXPECT_NEAR(Z(), 300, 1e-3);
    // 316 / 30 is 10.53, which rounds to 11 steps, or 330.
    Drag(-8, 2);  // back to 316: settles on 330 (nearest step)
    Step(30);
    EXPECT_NEAR(Z(), 330, 1e-3);
    EXPECT_TRUE(scrolls[0]->mIsCenter);
    // Turning back past 0 stays at 0.
    Drag(-14, 6);
    Step(30);
    // The remainder makes a reading of 360 count as 0.
    EXPECT_NEAR(std::fmod(Z(), 360), 0, 1e-3);
    EXPECT_FALSE(down->GetActiveSelf());
    // Every button's icon stays upright.
    for (auto& s : scrolls) EXPECT_EQ(s->GetTransform()->GetRotation(), engine::Quaternion::identity());
}

TEST_F(SkillWheel, FourActiveButtonsNeverTurnAndEightHideTheUpArrowAt240) {
    // The limit follows the active buttons, not all eight: with four it is no turn at all, and
    // with eight it is 120 degrees, down to 240.
    Make(8, 4);
    Drag(10, 3);
    Step(5);
    EXPECT_NEAR(Z(), 0, 1e-3);
    engine::GameObject::DestroyImmediate(holder.get());
    // Drag uses scrolls[0], which would otherwise still be a button of the destroyed wheel.
    scrolls.clear();
    Make(8, 8);
    // This asks for 180 degrees and is stopped at 120.
    Drag(15, 12);
    Step(30);
    EXPECT_NEAR(Z(), 240, 1e-3);
    EXPECT_FALSE(up->GetActiveSelf());
    EXPECT_TRUE(down->GetActiveSelf());
}

TEST_F(SkillWheel, WiredButtonsReportTheirNumberPlusOne) {
    Make(6, 6);
    std::vector<std::string> got;
    wheel->EventCall_SkillBtn_Press = [&](int n) { got.push_back("p" + std::to_string(n)); };
    wheel->EventCall_SkillBtn_PressRelease = [&](int n) { got.push_back("r" + std::to_string(n)); };
    wheel->EventCall_SkillBtn_Click = [&](int n) { got.push_back("c" + std::to_string(n)); };
    wheel->EventCall_SkillBtn_Click_Double = [&](int n) { got.push_back("d" + std::to_string(n)); };
    // The arguments are the first button and how many: (1, 5) wires buttons 1 to 5, and (0, 2)
    // below wires 0 and 1, so button 2 gets no CDoubleClick.
    wheel->AddBtnEventsPress(1, 5);
    wheel->AddBtnEventsClick(1, 5);
    wheel->AddBtnEventsClickDouble(0, 2);
    Step(10);
    engine::Transform* w = wheelGo->GetTransform();
    for (int i = 1; i <= 6; ++i) {
        engine::GameObject* b = w->Find("ui_btn" + std::to_string(i))->GetGameObject();
        toolkit::UICamera::Notify(b, toolkit::UIMessage::Press, true);
        toolkit::UICamera::Notify(b, toolkit::UIMessage::Press, false);
        toolkit::UICamera::Notify(b, toolkit::UIMessage::Click);
    }
    // Button 0 beside the wheel reports 1; button 6 was not wired. A double
    // click is two clicks within the CDoubleClick's interval (scaled game
    // time); one click, or two further apart, is none. Button 1 is wired for
    // clicks too, so each of its clicks also reports.
    Step(10);
    auto click = [](engine::GameObject* b) { toolkit::UICamera::Notify(b, toolkit::UIMessage::Click); };
    engine::GameObject* zero = holder->GetTransform()->Find("ui_btn0")->GetGameObject();
    engine::GameObject* one = w->Find("ui_btn1")->GetGameObject();
    click(zero);
    Step(10);
    click(zero);
    // Still the 15 reports of the loop above: five wired buttons with a press, a release and a
    // click each.
    EXPECT_EQ(got.size(), 15u) << "two clicks a third of a second apart are no double click";
    // This pairs with the click just before it, with no step in between, and gives d1.
    click(zero);
    click(one);
    click(one);
    ASSERT_NE(one->GetComponent<CDoubleClick>(), nullptr);
    EXPECT_EQ(wheelGo->GetTransform()->Find("ui_btn2")->GetGameObject()->GetComponent<CDoubleClick>(), nullptr);
    // The second click on button 1 reports c2 before the d2 it completes.
    EXPECT_EQ(got, (std::vector<std::string>{"p2", "r2", "c2", "p3", "r3", "c3", "p4", "r4", "c4", "p5", "r5", "c5",
                                             "p6", "r6", "c6", "d1", "c2", "c2", "d2"}));
}

}  // namespace
