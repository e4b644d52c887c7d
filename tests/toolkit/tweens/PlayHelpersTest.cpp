// Tween and clip players fired by the UI camera's messages (injected input,
// simulated clock), the trigger conditions, and the event hooks' lists.

#include "engine/Animation.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/input/UIEventHooks.h"
#include "toolkit/tweens/PositionTween.h"
#include "toolkit/tweens/UIAnimationTrigger.h"
#include "toolkit/tweens/UITweenTrigger.h"
#include "toolkit/widgets/UIToggle.h"

using engine::Input;
using engine::Ref;
using engine::Vector3;
using support::ToolkitFixture;
using namespace toolkit;

// Plays tweens and clips through trigger components and reads back enabled state, direction,
// position and finish counts. Injected mouse input becomes camera messages during a Step; a
// trigger that accepts the message starts its target, and further Steps run the clock until
// onFinished is called. Mover hands out its tween disabled, so finding it enabled later shows that
// a trigger started it. The last test leaves the players out and records the order in which the
// event hooks' lists run.
class PlayHelpers : public ToolkitFixture {
protected:
    // The button stays down for a whole frame, so press and release arrive as two changes in
    // separate frames. The move shares its frame with the press.
    void Click(float x, float y) {
        MouseTo(x, y);
        Input::InjectMouseButton(0, true);
        Step();
        Input::InjectMouseButton(0, false);
        Step();
    }
    // An object under the panel with a stopped 1-second move from x 0 to 100.
    Ref<PositionTween> Mover(const char* name, int group = 0) {
        auto go = UIKit::AddChild(panelGo.get());
        go->SetName(name);
        auto t = go->AddComponent<PositionTween>();
        t->to = {100, 0, 0};
        t->duration = 1;
        t->tweenGroup = group;
        t->SetEnabled(false);
        return t;
    }
    float X(const Ref<PositionTween>& t) { return t->GetTransform()->GetLocalPosition().x; }
};

TEST_F(PlayHelpers, TriggerConditionsMatchTheirMessages) {
    // The forward column counts only where fires is true. The same OnHover(false) plays Hover
    // backwards but HoverOff forwards: a two-way trigger takes its direction from the flag, a
    // one-way trigger runs forward on its own half.
    struct Case {
        TriggerOn on;
        const char* message;
        engine::MessageArg arg;
        bool fires, forward;
    } cases[] = {
        {TriggerOn::Click, "OnClick", {}, true, true},
        {TriggerOn::Click, "OnPress", true, false, true},
        {TriggerOn::Hover, "OnHover", true, true, true},
        {TriggerOn::Hover, "OnHover", false, true, false},
        {TriggerOn::HoverOn, "OnHover", false, false, true},
        {TriggerOn::HoverOff, "OnHover", false, true, true},
        {TriggerOn::PressOn, "OnPress", true, true, true},
        {TriggerOn::PressOff, "OnPress", true, false, true},
        {TriggerOn::Select, "OnSelect", false, true, false},
        {TriggerOn::DoubleClick, "OnDoubleClick", {}, true, true},
        {TriggerOn::Toggle, "OnClick", {}, false, true},
        {TriggerOn::Press, "OnPress", {}, false, true},  // a press without its flag says nothing
    };
    for (const Case& c : cases) {
        const TriggerMatch m = MatchMessage(c.on, c.message, c.arg);
        EXPECT_EQ(m.fires, c.fires) << static_cast<int>(c.on) << " " << c.message;
        if (m.fires) {
            EXPECT_EQ(m.forward, c.forward) << static_cast<int>(c.on) << " " << c.message;
        }
    }
    // Toggle conditions are matched against the toggle's new value here; the OnClick row above
    // shows that a click message does not fire them.
    EXPECT_TRUE(MatchToggle(TriggerOn::ToggleOff, false).fires);
    EXPECT_FALSE(MatchToggle(TriggerOn::ToggleOn, false).fires);
    EXPECT_FALSE(MatchToggle(TriggerOn::Toggle, false).forward);
}

TEST_F(PlayHelpers, TweenTriggerPlaysItsGroupFinishesOnceAndHidesTheTarget) {
    auto btn = Add("btn", 0, -200, 100, 40, 1);
    Ref<PositionTween> move = Mover("target"), other = Mover("target2", 1);
    auto t = btn->GetGameObject()->AddComponent<UITweenTrigger>();
    t->tweenTarget = Ref<engine::GameObject>(move->GetGameObject());
    t->disableWhenFinished = DisableWhenFinished::AfterForward;
    t->resetOnPlay = true;
    int finished = 0;
    t->onFinished.Add([&] {
        ++finished;
        // The static pointer names the running trigger while its callbacks are being called.
        EXPECT_EQ(UITweenTrigger::current, t.get());
    });
    // The second tween is on another object and group: never played.
    other->GetGameObject()->GetTransform()->SetParent(move->GetTransform(), false);
    // The second object is now a child of the target, so the search reaches its tween and only its
    // group, 1 instead of 0, keeps it from playing.
    t->includeChildren = true;

    Click(0, -200);
    EXPECT_TRUE(move->GetEnabled());
    EXPECT_FALSE(other->GetEnabled());
    EXPECT_EQ(t->runningCount(), 1);
    Step(15, 1.0f / 30);  // half a second after the frame it started
    // 15 frames of 1/30 s are half the move, plus one frame for the step that started it: about
    // 53.3. The tolerance of 4 is a little more than one frame's 3.33.
    EXPECT_NEAR(X(move), 50 + 100.0f / 30, 4.0f);
    EXPECT_EQ(finished, 0);
    // 45 frames in all are 1.5 s, well past the 1 s move, so a finish reported twice would show up
    // in the count.
    Step(30, 1.0f / 30);
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(X(move), 100);
    EXPECT_FALSE(move->GetGameObject()->GetActiveSelf());  // hidden after a forward finish

    // An inactive target is left alone, unless the trigger may enable it;
    // played in reverse, it stays shown at the end.
    EXPECT_FALSE(t->Play(true));
    t->ifDisabledOnPlay = WhenInactive::EnableThenPlay;
    t->playDirection = PlayDirection::Reverse;
    // Without the reset the reverse play carries on from the 100 where the forward one ended, down
    // to 0.
    t->resetOnPlay = false;
    Click(0, -200);
    EXPECT_TRUE(move->GetGameObject()->GetActiveSelf());
    EXPECT_EQ(move->direction(), -1);
    // 40 frames are 1.33 s, enough for the full way back. AfterForward does not apply to a reverse
    // finish, so the target stays shown.
    Step(40, 1.0f / 30);
    EXPECT_EQ(finished, 2);
    EXPECT_FLOAT_EQ(X(move), 0);
    EXPECT_TRUE(move->GetGameObject()->GetActiveSelf());
}

TEST_F(PlayHelpers, TwoWayAndToggleTriggersPlayBothWays) {
    auto w = Add("w", 0, 0, 100, 40, 1);
    Ref<PositionTween> move = Mover("target");
    auto hover = w->GetGameObject()->AddComponent<UITweenTrigger>();
    hover->tweenTarget = Ref<engine::GameObject>(move->GetGameObject());
    hover->trigger = TriggerOn::Hover;
    MouseTo(0, 0);
    Step();
    EXPECT_TRUE(move->GetEnabled());
    EXPECT_EQ(move->direction(), 1);
    // The widget reaches only to x = 50, so this leaves it, and the same tween turns round before
    // it has arrived.
    MouseTo(400, 0);
    Step();
    EXPECT_EQ(move->direction(), -1);

    // A replaced play no longer counts its tweens' ends.
    int finished = 0;
    hover->onFinished.Add([&] { ++finished; });
    MouseTo(0, 0);
    Step();
    Step(40, 1.0f / 30);
    // Three plays were started on this tween, forward, back and forward again, but only the last
    // one ran to its end, so there is one finish.
    EXPECT_EQ(finished, 1);

    // A toggle's change drives a toggle trigger; Toggle direction alternates.
    Ref<PositionTween> flip = Mover("flip");
    auto tg = w->GetGameObject()->AddComponent<UIToggle>();
    auto onToggle = w->GetGameObject()->AddComponent<UITweenTrigger>();
    onToggle->tweenTarget = Ref<engine::GameObject>(flip->GetGameObject());
    onToggle->trigger = TriggerOn::ToggleOn;
    onToggle->playDirection = PlayDirection::Toggle;
    Step();
    tg->SetValue(true);
    EXPECT_TRUE(flip->GetEnabled());
    EXPECT_EQ(flip->direction(), 1);
    Step(40, 1.0f / 30);
    // Switched off by hand, so that a tween still disabled after the next change proves that
    // nothing was played.
    flip->SetEnabled(false);
    tg->SetValue(false);  // the way off does not fire ToggleOn
    EXPECT_FALSE(flip->GetEnabled());
    tg->SetValue(true);
    // Direction alternates with the plays that fired, not with the toggle's value: the first
    // ToggleOn ran forward, the ignored change to off did not count, and this second one runs
    // back.
    EXPECT_EQ(flip->direction(), -1);
}

TEST_F(PlayHelpers, AnimationTriggerPlaysTheClipToItsEndEitherWay) {
    auto btn = Add("btn", 0, 0, 100, 40, 1);
    auto doorGo = UIKit::AddChild(panelGo.get());
    auto anim = doorGo->AddComponent<engine::Animation>();
    auto clip = anim->AddClip("open", 1.0f);
    auto t = btn->GetGameObject()->AddComponent<UIAnimationTrigger>();
    t->target = anim;
    t->clipName = "open";
    t->playDirection = PlayDirection::Toggle;
    // Only the way back may hide the door, so it must still be active after the forward finish.
    t->disableWhenFinished = DisableWhenFinished::AfterReverse;
    int finished = 0;
    t->onFinished.Add([&] { ++finished; });

    Click(0, 0);
    EXPECT_TRUE(t->isPlaying());
    EXPECT_EQ(t->direction(), 1);
    EXPECT_TRUE(clip->enabled);
    // 1.33 s overruns the 1 s clip, so the time has to be clamped to read exactly 1 afterwards.
    Step(40, 1.0f / 30);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(t->isPlaying());
    EXPECT_FLOAT_EQ(clip->time, 1.0f);  // held at its end
    EXPECT_TRUE(doorGo->GetActiveSelf());

    Click(0, 0);  // toggled: back from the end
    EXPECT_EQ(t->direction(), -1);
    // The reverse play is the same clip at negative speed, running from 1 down to 0.
    EXPECT_LT(clip->speed, 0);
    Step(40, 1.0f / 30);
    EXPECT_EQ(finished, 2);
    EXPECT_FLOAT_EQ(clip->time, 0.0f);
    EXPECT_FALSE(doorGo->GetActiveSelf());  // hidden after a reverse finish

    // No such clip: nothing plays.
    t->clipName = "close";
    EXPECT_FALSE(t->Play(true));
}

TEST_F(PlayHelpers, EventHooksRunTheirListsInDeliveryOrder) {
    auto src = Add("src", -100, 0, 80, 80, 1);
    auto dst = Add("dst", 100, 0, 80, 80, 1);
    auto hooks = src->GetGameObject()->AddComponent<UIEventHooks>();
    auto drop = dst->GetGameObject()->AddComponent<UIEventHooks>();
    std::vector<std::string> seen;
    auto note = [&](const char* what) {
        // The text pointer is captured by value because the parameter is gone once note returns;
        // the literals it points to live on.
        return [&seen, what] {
            std::string e = what;
            // An object is added only when the event has one, such as the dragged object, which
            // gives "drop:src".
            if (UIEventHooks::current->lastObject) e += ":" + UIEventHooks::current->lastObject->GetName();
            seen.push_back(e);
        };
    };
    for (const char* l : {"onHoverOver", "onHoverOut", "onPress", "onRelease", "onClick", "onDragStart", "onDragEnd"})
        hooks->List(l)->Add(note(l));
    int dragged = 0;
    float deltaX = 0;
    hooks->onDrag.Add([&] {
        ++dragged;
        deltaX += UIEventHooks::current->lastDelta.x;
    });
    drop->onDrop.Add(note("drop"));
    drop->onDragOver.Add(note("over"));
    EXPECT_EQ(hooks->List("onNothing"), nullptr);

    MouseTo(-100, 0);
    Step();
    // A press and release without movement end in a click, with no drag events in between.
    Click(-100, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"onHoverOver", "onPress", "onRelease", "onClick"}));
    seen.clear();
    MouseTo(-100, 0);
    Input::InjectMouseButton(0, true);
    Step();
    // Ten steps go from the centre of src at -100 to the centre of dst at 100. The pointer is
    // inside dst for several of them, but "over" is noted once, on entry.
    for (int i = 1; i <= 10; ++i) {
        MouseTo(-100 + 20.0f * i, 0);
        Step();
    }
    Input::InjectMouseButton(0, false);
    Step();
    Step();  // hover moves on once the button is up
    // The source hears the end of the drag and its release before the target hears the drop. There
    // is no onClick, since the button came up over another object after a drag.
    EXPECT_EQ(seen, (std::vector<std::string>{"onPress", "onDragStart", "over:src", "onDragEnd", "onRelease",
                                              "drop:src", "onHoverOut"}));
    // Every step of 20 pixels is a drag step, the first one starting the drag.
    EXPECT_EQ(dragged, 10);
    EXPECT_FLOAT_EQ(deltaX, 200);
}
