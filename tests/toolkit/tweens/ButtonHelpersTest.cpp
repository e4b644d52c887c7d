// The button helpers under injected input and a simulated clock: poses on
// hover and press, sounds, messages, key bindings and activation.

#include <algorithm>
#include <cmath>

#include "toolkit/ToolkitComponents.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/input/UIClickActivate.h"
#include "toolkit/input/UIClickMessage.h"
#include "toolkit/input/UIClickSound.h"
#include "toolkit/input/UIKeyTrigger.h"
#include "toolkit/tweens/ScaleTween.h"
#include "toolkit/tweens/UIPressOffset.h"
#include "toolkit/tweens/UIPressRotation.h"
#include "toolkit/tweens/UIPressScale.h"
#include "toolkit/tweens/UITweenTrigger.h"
#include "toolkit/widgets/UIButton.h"
#include "toolkit/widgets/UIInput.h"
#include "toolkit/widgets/UIToggle.h"

using engine::Input;
using engine::KeyCode;
using engine::Ref;
using engine::Vector3;
using support::ToolkitFixture;
using namespace toolkit;

// Drives buttons with injected mouse and keyboard input, advances a simulated clock, and checks
// what the helper components did to transforms, sounds, messages and active states. A test builds
// widgets, attaches helpers and sets their fields, then injects input and calls Step, which lets
// the input take effect and moves tweens on. Input without a Step after it has no result to check
// yet. The click sound's player, history and volume are static, so TearDown restores them before
// the fixture's own cleanup; this also drops a player that refers to a finished test's local
// variables.
class ButtonHelpers : public ToolkitFixture {
protected:
    void TearDown() override {
        UIClickSound::SetPlayer(nullptr);
        UIClickSound::ClearHistory();
        UIClickSound::soundVolume = 1;
        ToolkitFixture::TearDown();
    }
    // Press and release get a step each, so they arrive as two separate events. The mouse stays at
    // the given point afterwards.
    void Click(float x, float y) {
        MouseTo(x, y);
        Input::InjectMouseButton(0, true);
        Step();
        Input::InjectMouseButton(0, false);
        Step();
    }
    Vector3 Scale(const Ref<UIWidget>& w) { return w->GetTransform()->GetLocalScale(); }
};

TEST_F(ButtonHelpers, PressScaleTweensToEachPoseAndRestoresWhenDisabled) {
    auto w = Add("btn", 0, 0, 100, 40, 1);
    // The starting scale is 2 rather than 1, so a helper that set its factor as an absolute scale
    // would be caught.
    w->GetTransform()->SetLocalScale({2, 2, 2});
    auto button = w->GetGameObject()->AddComponent<UIButton>();
    auto s = w->GetGameObject()->AddComponent<UIPressScale>();
    s->duration = 0.2f;
    Step();
    MouseTo(0, 0);
    Step();
    EXPECT_EQ(s->pose(), UIPressMotion::Pose::Hover);
    // Three steps make 0.15 of the 0.2 seconds, so the scale must lie strictly between 2 and 2.2.
    // The next three carry it past the end.
    Step(3, 0.05f);  // part of the way
    EXPECT_GT(Scale(w).x, 2.0f);
    EXPECT_LT(Scale(w).x, 2.2f);
    Step(3, 0.05f);
    EXPECT_EQ(Scale(w), Vector3(2.2f, 2.2f, 2.2f));  // factors of the first scale
    Input::InjectMouseButton(0, true);
    Step();
    Step(5, 0.05f);
    // The pressed factor applies to the first scale, 2 * 1.05 = 2.1, and not to the hover scale of
    // 2.2 that the tween starts from.
    EXPECT_EQ(Scale(w), Vector3(2.1f, 2.1f, 2.1f));
    Input::InjectMouseButton(0, false);
    Step();
    Step(5, 0.05f);
    EXPECT_EQ(s->pose(), UIPressMotion::Pose::Hover);  // released while still over it
    EXPECT_EQ(Scale(w), Vector3(2.2f, 2.2f, 2.2f));
    // Turning the helper off puts the first scale back at once.
    s->SetEnabled(false);
    EXPECT_EQ(Scale(w), Vector3(2, 2, 2));
    s->SetEnabled(true);
    // A disabled button does not move.
    button->SetIsEnabled(false);
    // The mouse leaves and comes back to cause a new hover while the button is disabled. Six steps
    // are 0.3 seconds, long enough for a 0.2 second tween to have shown.
    MouseTo(300, 0);
    Step();
    MouseTo(0, 0);
    Step(6, 0.05f);
    EXPECT_EQ(s->pose(), UIPressMotion::Pose::Normal);
    EXPECT_EQ(Scale(w), Vector3(2, 2, 2));
}

TEST_F(ButtonHelpers, OffsetAndRotationReachTheirPosesTheShortWay) {
    auto w = Add("btn", 0, 0, 100, 40, 1);
    auto target = UIKit::AddChild(w->GetGameObject());
    target->SetName("icon");
    target->GetTransform()->SetLocalPosition({10, 10, 0});
    // Starting at 350 makes a hover turn of 20 cross the full circle and end at 370, which reads
    // as 10.
    target->GetTransform()->SetLocalEulerAngles({0, 0, 350});
    auto off = w->GetGameObject()->AddComponent<UIPressOffset>();
    off->tweenTargetPath = "icon";
    off->pressed = {3, -3, 0};
    auto rot = w->GetGameObject()->AddComponent<UIPressRotation>();
    rot->tweenTargetPath = "icon";
    rot->hover = {0, 0, 20};
    rot->duration = 0.2f;
    Step();
    MouseTo(0, 0);
    Step();
    Step(2, 0.05f);  // half-way from 350 to 370: about 360, not back through 180
    const float z = target->GetTransform()->GetLocalEulerAngles().z;
    // Angles near 360 may read as just below it or just above 0, so both sides are accepted.
    // Half-way along the long route the angle would be near 180.
    EXPECT_TRUE(z >= 354 || z < 6) << z;
    Step(4, 0.05f);
    EXPECT_NEAR(target->GetTransform()->GetLocalEulerAngles().z, 10, 1e-2);
    Input::InjectMouseButton(0, true);
    Step();
    Step(5, 0.05f);
    // The offset adds to the starting place: 10 + 3 and 10 - 3.
    EXPECT_EQ(target->GetTransform()->GetLocalPosition(), Vector3(13, 7, 0));
    Input::InjectMouseButton(0, false);
    // Moving away together with the release ends both the press and the hover, so offset and
    // rotation each return to their start.
    MouseTo(300, 0);
    Step();
    Step();
    Step(6, 0.05f);
    EXPECT_EQ(target->GetTransform()->GetLocalPosition(), Vector3(10, 10, 0));
    // Adding 360 before the remainder brings a reading of -10 to 350 and leaves 350 as it is.
    EXPECT_NEAR(std::fmod(target->GetTransform()->GetLocalEulerAngles().z + 360, 360), 350, 1e-2);
}

// A copy of a started button, whose helpers found their target by path
// already, moves and plays the copy's own child, not the original's.
TEST_F(ButtonHelpers, CopiesOfAStartedButtonDriveTheirOwnTargets) {
    RegisterToolkitComponents();
    auto btn = UIKit::AddChild(panelGo.get());
    btn->SetName("btn");
    auto icon = UIKit::AddChild(btn.get());
    icon->SetName("icon");
    auto tween = icon->AddComponent<ScaleTween>();  // the offset moves the icon with a position tween
    tween->to = {2, 2, 2};
    // Off from the start, so the tween runs only once a trigger plays it.
    tween->SetEnabled(false);
    auto off = btn->AddComponent<UIPressOffset>();
    off->tweenTargetPath = "icon";
    off->pressed = {3, -3, 0};
    auto trigger = btn->AddComponent<UITweenTrigger>();
    trigger->tweenTargetPath = "icon";
    Step();
    ASSERT_TRUE(trigger->Play(true));  // finds the target
    // Undoes the trial run before the copy is made. Both tweens then start switched off, and the
    // enabled state checked at the end can only come from the copy's trigger.
    tween->SetEnabled(false);
    tween->ResetToBeginning();

    Ref<engine::GameObject> copy = engine::GameObject::Instantiate(btn.get(), panelGo->GetTransform());
    // Both icons have the same name, so the search starts at the copy.
    engine::GameObject* copyIcon = copy->GetTransform()->Find("icon")->GetGameObject();
    Step();
    // Sent directly to the copy rather than through the mouse, since both buttons lie at the same
    // place and only one should be pressed.
    copy->SendMessage("OnPress", true);
    Step(6, 0.05f);
    EXPECT_EQ(copyIcon->GetTransform()->GetLocalPosition(), Vector3(3, -3, 0));
    EXPECT_EQ(icon->GetTransform()->GetLocalPosition(), Vector3(0, 0, 0));
    ASSERT_TRUE(copy->GetComponent<UITweenTrigger>()->Play(true));
    EXPECT_TRUE(copyIcon->GetComponent<ScaleTween>()->GetEnabled());
    EXPECT_FALSE(tween->GetEnabled());
}

TEST_F(ButtonHelpers, ClickSoundPlaysThroughThePlayerOrIntoTheHistory) {
    auto w = Add("btn", 0, 0, 100, 40, 1);
    auto button = w->GetGameObject()->AddComponent<UIButton>();
    auto snd = w->GetGameObject()->AddComponent<UIClickSound>();
    // The test compares only which clip was played, so the clip needs no audio data.
    snd->audioClip = engine::MakeRef<engine::AudioClip>("click", "", engine::AudioInfo{});
    snd->volume = 0.5f;
    UIClickSound::soundVolume = 0.8f;
    Click(0, 0);
    ASSERT_EQ(UIClickSound::history().size(), 1u);
    EXPECT_EQ(UIClickSound::history()[0].clip, snd->audioClip);
    // The helper's volume times the global one: 0.5 * 0.8 = 0.4.
    EXPECT_FLOAT_EQ(UIClickSound::history()[0].volume, 0.4f);

    // Muted, or on a disabled button, nothing sounds; a press trigger sounds
    // on the press only.
    UIClickSound::soundVolume = 0;
    Click(0, 0);
    UIClickSound::soundVolume = 1;
    button->SetIsEnabled(false);
    Click(0, 0);
    // One check covers both silent clicks: the muted one and the one on the disabled button.
    EXPECT_EQ(UIClickSound::history().size(), 1u);
    button->SetIsEnabled(true);
    std::vector<float> played;
    UIClickSound::SetPlayer([&](const UIClickSound::Played& p) { played.push_back(p.pitch); });
    snd->trigger = TriggerOn::Press;
    snd->pitch = 1.5f;
    Click(0, 0);
    // A click holds a press and a release, so a single entry shows that the release made no sound.
    EXPECT_EQ(played, std::vector<float>{1.5f});
    // While a player is set, plays go to it and the history does not grow.
    EXPECT_EQ(UIClickSound::history().size(), 1u);
    // The history keeps the latest plays only.
    UIClickSound::SetPlayer(nullptr);
    // The pitch numbers the plays from 0, so the last of kHistory + 5 has pitch kHistory + 4.
    // Finding it at the back shows that the oldest entries were dropped.
    for (size_t i = 0; i < UIClickSound::kHistory + 5; ++i) UIClickSound::Play(snd->audioClip, 1, float(i));
    EXPECT_EQ(UIClickSound::history().size(), UIClickSound::kHistory);
    EXPECT_FLOAT_EQ(UIClickSound::history().back().pitch, float(UIClickSound::kHistory + 4));
}

TEST_F(ButtonHelpers, ClickMessageReachesTheTargetAndItsChildren) {
    auto w = Add("btn", 0, 0, 100, 40, 1);
    auto shop = Add("shop", 300, 0, 10, 10, 1);
    Add("item", 0, 0, 10, 10, 1, shop->GetGameObject());
    auto msg = w->GetGameObject()->AddComponent<UIClickMessage>();
    // The path starts at the button, goes up to its parent and down to the sibling.
    msg->targetPath = "../shop";
    msg->functionName = "OnBuy";
    Click(0, 0);
    // The recorder of each object logs what reached it, with the sender.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "shop:OnBuy(btn)"), 1);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "item:OnBuy(btn)"), 0);
    msg->includeChildren = true;
    Click(0, 0);
    // The log was not cleared, so this is the first click's entry plus one more.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "shop:OnBuy(btn)"), 2);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "item:OnBuy(btn)"), 1);
    // Sent to its own object it does not send itself again.
    msg->target = nullptr;
    msg->targetPath.clear();
    // The name equals the message that sets the helper off, so sending it to the same object could
    // start it again without end. The log is cleared to keep earlier clicks out of the count.
    msg->functionName = "OnClick";
    messages.clear();
    Click(0, 0);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "btn:OnClick(btn)"), 1);
}

TEST_F(ButtonHelpers, KeyBindingPressesAndClicksUnlessTypingOrWithoutItsModifier) {
    auto w = Add("btn", 0, 0, 100, 40, 1);
    auto button = w->GetGameObject()->AddComponent<UIButton>();
    auto key = w->GetGameObject()->AddComponent<UIKeyTrigger>();
    key->keyCode = KeyCode::Space;
    Step();
    Input::InjectKeyDown(KeyCode::Space);
    Step();
    EXPECT_TRUE(key->isPressed());
    EXPECT_EQ(button->state(), UIButtonColor::State::Pressed);
    // Holding the key only presses; the click comes with the release.
    EXPECT_EQ(button->clickCount(), 0);
    Input::InjectKeyUp(KeyCode::Space);
    Step();
    EXPECT_EQ(button->clickCount(), 1);
    EXPECT_EQ(button->state(), UIButtonColor::State::Normal);

    key->modifier = UIKeyTrigger::Modifier::Shift;
    Input::InjectKeyPress(KeyCode::Space);
    Step();
    Step();
    // Without Shift the key does nothing, so the count stays where it was.
    EXPECT_EQ(button->clickCount(), 1);
    Input::InjectKeyDown(KeyCode::LeftShift);
    Input::InjectKeyPress(KeyCode::Space);
    Step();
    Step();
    EXPECT_EQ(button->clickCount(), 2);
    // Released so that the later parts start with no modifier held.
    Input::InjectKeyUp(KeyCode::LeftShift);

    // Keys typed into a selected input are the input's.
    key->modifier = UIKeyTrigger::Modifier::Any;
    auto field = Add<UIWidget>("field", 300, 0, 100, 40, 1);
    field->GetGameObject()->AddComponent<UIInput>();
    // What blocks the binding is the selected object having an input, not the mouse position.
    UICamera::SetSelectedObject(field->GetGameObject());
    Input::InjectKeyPress(KeyCode::Space);
    Step();
    Step();
    EXPECT_EQ(button->clickCount(), 2);
    // Select action: the key selects the object instead.
    UICamera::SetSelectedObject(nullptr);
    key->action = UIKeyTrigger::Action::Select;
    Input::InjectKeyPress(KeyCode::Space);
    Step();
    Step();
    EXPECT_EQ(UICamera::selectedObject(), w->GetGameObject());
    EXPECT_EQ(button->clickCount(), 2);
}

TEST_F(ButtonHelpers, ActivationSetsFlipsOrFollowsAToggle) {
    auto w = Add("btn", 0, 0, 100, 40, 1);
    auto a = Add("a", 300, 0, 10, 10, 1), b = Add("b", 300, 100, 10, 10, 1);
    b->GetGameObject()->SetActive(false);
    auto act = w->GetGameObject()->AddComponent<UIClickActivate>();
    act->targetPaths = {"../a", "../b", "../missing"};
    act->state = false;
    Step();
    // A path that finds nothing adds no entry, while the inactive "b" is still found.
    ASSERT_EQ(act->targets.size(), 2u);
    Click(0, 0);
    EXPECT_FALSE(a->GetGameObject()->GetActiveSelf());
    EXPECT_FALSE(b->GetGameObject()->GetActiveSelf());
    act->flip = true;
    // The targets now differ, a off and b on, so the click must flip each from its own state
    // instead of setting both alike.
    b->GetGameObject()->SetActive(true);
    Click(0, 0);
    EXPECT_TRUE(a->GetGameObject()->GetActiveSelf());
    EXPECT_FALSE(b->GetGameObject()->GetActiveSelf());

    // With a toggle the targets follow its value (inverted: state false).
    auto tw = Add("tab", -300, 0, 100, 40, 1);
    auto toggle = tw->GetGameObject()->AddComponent<UIToggle>();
    auto follow = tw->GetGameObject()->AddComponent<UIClickActivate>();
    // Targets may also be given directly, without paths. "a" is active after the flip above, so
    // its switching off in the next step is a visible change.
    follow->targets = {Ref<engine::GameObject>(a->GetGameObject())};
    Step();
    EXPECT_FALSE(a->GetGameObject()->GetActiveSelf());  // the toggle starts off
    // This click lands on the tab only, so the first button's flip does not interfere with "a".
    Click(-300, 0);
    EXPECT_TRUE(toggle->value());
    EXPECT_TRUE(a->GetGameObject()->GetActiveSelf());
    Click(-300, 0);
    EXPECT_FALSE(a->GetGameObject()->GetActiveSelf());
}
