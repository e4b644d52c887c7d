// Tween timing per style on a simulated clock, delays and time scale,
// pauses between cycles, animation curves, and sprite animation frames.

#include <gmock/gmock.h>

#include "engine/Time.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/tweens/PositionTween.h"
#include "toolkit/tweens/UISpriteAnimation.h"

using engine::Ref;
using support::ToolkitFixture;
using namespace toolkit;

// Steps tweens, a curve and a sprite animation through quarter-second frames and compares what
// they show with exact lists. Tween puts a move from 0 to 100 on a new object, so x reads as a
// percentage of the way; 25 a frame follows from a cycle of one second. Run advances the shared
// clock, not just the tween it is given, so another live tween moves on as well.
class Motion : public ToolkitFixture {
protected:
    Ref<PositionTween> Tween(UITweener::Style style, float delay = 0) {
        auto go = toolkit::UIKit::AddChild(panelGo.get());
        auto t = go->AddComponent<PositionTween>();
        t->from = {0, 0, 0};
        t->to = {100, 0, 0};
        t->style = style;
        t->delay = delay;
        return t;
    }
    // x after each of n frames of 0.25 s.
    std::vector<int> Run(const Ref<PositionTween>& t, int n) {
        std::vector<int> xs;
        for (int i = 0; i < n; ++i) {
            Step(1, 0.25f);
            // Rounded to whole units, so that float error in the stepped time cannot break the
            // exact lists.
            xs.push_back(static_cast<int>(std::lround(t->GetTransform()->GetLocalPosition().x)));
        }
        return xs;
    }
};

TEST_F(Motion, StylesOnceLoopPingPongAndDelay) {
    struct Case {
        UITweener::Style style;
        float delay;
        std::vector<int> xs;
    } cases[] = {
        {UITweener::Style::Once, 0, {25, 50, 75, 100, 100, 100}},
        {UITweener::Style::Loop, 0, {25, 50, 75, 100, 25, 50}},
        {UITweener::Style::PingPong, 0, {25, 50, 75, 100, 75, 50}},
        {UITweener::Style::Once, 0.5f, {0, 0, 25, 50, 75, 100}},
    };
    // Loop shows its end at 1 s and only then wraps, to 25 at 1.25 s; PingPong turns round there
    // and shows 75 instead.
    for (const Case& c : cases) {
        auto t = Tween(c.style, c.delay);
        int finished = 0;
        t->onFinished.Add([&] { ++finished; });
        EXPECT_EQ(Run(t, 6), c.xs) << static_cast<int>(c.style) << " delay " << c.delay;
        // The delayed tween first shows 100 in its sixth and last frame and has not reported yet:
        // the finish comes in a later frame than the arrival. The loop styles do not report at
        // all.
        EXPECT_EQ(finished, c.style == UITweener::Style::Once && c.delay == 0 ? 1 : 0);
        // The callback holds a reference to this pass's counter, so the tween has to go before the
        // counter does.
        engine::GameObject::DestroyImmediate(t->GetGameObject());
    }
}

TEST_F(Motion, ScaledTimeStopsAtTimeScaleZeroUnscaledGoesOn) {
    auto scaled = Tween(UITweener::Style::Once);
    scaled->ignoreTimeScale = false;
    auto real = Tween(UITweener::Style::Once);
    engine::Time::SetTimeScale(0);
    // Stepping for one tween moves both: 2 x 0.25 s takes the unscaled one to 50.
    Run(scaled, 2);
    EXPECT_EQ(scaled->GetTransform()->GetLocalPosition().x, 0.0f);
    EXPECT_EQ(real->GetTransform()->GetLocalPosition().x, 50.0f);
}

TEST_F(Motion, LoopPausesForTheIntervalAtEachLaterCycleStart) {
    auto t = Tween(UITweener::Style::Loop);
    t->interval = 1;
    // The pause begins after the new cycle's first frame, so it holds at 25 and not at 0. Four
    // more frames at 25 make up the 1 s interval; the first cycle runs without a pause.
    EXPECT_EQ(Run(t, 10), (std::vector<int>{25, 50, 75, 100, 25, 25, 25, 25, 25, 50}));
    auto plain = Tween(UITweener::Style::Loop);
    Run(plain, 10);
    EXPECT_EQ(plain->mFactorCount, 0);
}

TEST_F(Motion, CurveKeysStaySortedAndShapeTheTween) {
    engine::AnimationCurve c;
    c.AddKey(engine::Keyframe(1, 10));
    c.AddKey(engine::Keyframe(0, 0));
    // The refused key leaves the old one in place: the value past the end is still 10 below.
    EXPECT_EQ(c.AddKey(engine::Keyframe(1, 5)), -1);  // a key at that time already
    ASSERT_EQ(c.length(), 2);
    EXPECT_EQ(c.keys()[0].time, 0.0f);
    // Flat tangents: the smoothstep 3t^2 - 2t^3 scaled to 10.
    for (float x : {0.0f, 0.25f, 0.5f, 0.9f}) EXPECT_NEAR(c.Evaluate(x), 10 * (3 * x * x - 2 * x * x * x), 1e-4);
    EXPECT_EQ(c.Evaluate(-1), 0.0f);
    EXPECT_EQ(c.Evaluate(2), 10.0f);
    // A linear key pair gives a straight line.
    EXPECT_NEAR(engine::AnimationCurve::Linear(0, 0, 2, 4).Evaluate(0.5f), 1.0f, 1e-5);

    auto t = Tween(UITweener::Style::Once);
    t->SetAnimationCurveKeys({engine::Keyframe(0, 0, 0, 0), engine::Keyframe(1, 1, 0, 0)});
    // At t = 0.25 the curve gives 0.1875 - 0.03125 = 0.15625, so x is 15.625 and rounds to 16,
    // where a straight tween would show 25.
    EXPECT_EQ(Run(t, 1)[0], static_cast<int>(std::lround(100 * (3 * 0.0625f - 2 * 0.015625f))));
}

TEST_F(Motion, SpriteAnimationTakesFramesByPrefixOrListAndStopsOnTheLast) {
    auto atlasGo = engine::GameObject::Create("atlas");
    auto atlas = atlasGo->AddComponent<UIAtlas>();
    atlas->SetSpriteMaterial(UIMaterial::Create("m", PixelTexture::Create("t", 64, 64)));
    // Out of order and with a foreign name, so the frame list must be both filtered by prefix and
    // sorted.
    for (const char* n : {"run3", "walk1", "run1", "run2"}) {
        UISpriteData s;
        s.name = n;
        s.width = s.height = 8;
        atlas->spriteList.push_back(s);
    }
    auto sprite = Add<UISprite>("anim", 0, 0, 8, 8, 1);
    sprite->SetAtlas(atlas);
    sprite->SetSpriteName("run1");
    auto anim = sprite->GetGameObject()->AddComponent<UISpriteAnimation>();
    anim->namePrefix = "run";
    anim->framesPerSecond = 4;
    anim->loop = false;
    std::vector<std::string> shown;
    // At 4 frames a second one step is one sprite frame, and run1 is already showing, so the first
    // step gives run2.
    for (int i = 0; i < 5; ++i) {
        Step(1, 0.25f);
        shown.push_back(sprite->spriteName());
    }
    EXPECT_EQ(anim->frames(), (std::vector<std::string>{"run1", "run2", "run3"}));
    EXPECT_EQ(shown, (std::vector<std::string>{"run2", "run3", "run3", "run3", "run3"}));
    EXPECT_FALSE(anim->isPlaying());

    // The text before the first comma is the prefix and the numbers after it pick frames; a
    // repeated number gives a repeated frame. Without a comma the list is empty.
    anim->SetFrameList("walk,1,1");
    EXPECT_EQ(anim->frames(), (std::vector<std::string>{"walk1", "walk1"}));
    anim->SetFrameList("nocomma");
    EXPECT_TRUE(anim->frames().empty());
}
