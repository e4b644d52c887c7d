// Tween finish events and pauses between cycles, curve keys from the
// scripts, and the sprite animation's stop event, on a simulated clock.

#include "UIFixture.h"
#include "engine/Time.h"
#include "script/Stack.h"
#include "toolkit/render/UIAtlas.h"
#include "toolkit/tweens/AlphaTween.h"
#include "toolkit/tweens/UISpriteAnimation.h"
#include "toolkit/widgets/UISprite.h"
#include "toolkit/widgets/UIWidget.h"

// Declared at global scope, before the unnamed namespace. Inside it these would name different
// functions, local to this file, and the link would fail.
void RegisterUITweener(lua_State*);
void RegisterAlphaTween(lua_State*);

using engine::Ref;

namespace {

class AnimationEvents : public uitest::UIFixture {
protected:
    // An eighth of a second is exact in binary, so the tween factors add up without rounding and
    // can be compared as text.
    static constexpr float kDt = 0.125f;
    void SetUp() override {
        UIFixture::SetUp();
        // The lambda calls this copy of the earlier list function. Calling services.bindList from
        // inside it would make it call itself without end. The replacement is in place before
        // BuildWith runs.
        auto base = services.bindList;
        services.bindList = [base] {
            script::BindList list = base();
            list.push_back({"UITweener", &RegisterUITweener});
            list.push_back({"AlphaTween", &RegisterAlphaTween});
            return list;
        };
        BuildWith();
        widget = toolkit::UIKit::AddWidget<toolkit::UIWidget>(Container("Container_Main")->GetGameObject(), 1);
        widget->GetGameObject()->SetName("ui_w");
    }
    // The step moves the tweens and animations, which may queue events; the manager's update after
    // it hands the queued events on. Events raised in a tick can therefore be read straight after
    // it.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Step(1, kDt);
            mgr->onUpdate();
        }
    }
    // The tween's factor after each of n frames, joined by ",".
    std::string Factors(toolkit::UITweener& t, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            Tick();
            char buf[16];
            std::snprintf(buf, sizeof buf, "%g", static_cast<double>(t.tweenFactor()));
            out += (out.empty() ? "" : ",") + std::string(buf);
        }
        return out;
    }
    Ref<toolkit::AlphaTween> Tween(toolkit::UITweener::Style style, float interval) {
        auto t = widget->GetGameObject()->AddComponent<toolkit::AlphaTween>();
        t->style = style;
        t->duration = 0.5f;  // 0.25 a frame
        t->interval = interval;
        t->ignoreTimeScale = false;
        return t;
    }
    Ref<toolkit::UIWidget> widget;
};

TEST_F(AnimationEvents, OnceTweenRaisesItsEventBeforeTheFinishedDelegatesEachTimeItEnds) {
    auto t = Tween(toolkit::UITweener::Style::Once, 0);
    t->eventID = "TW";
    t->tweenKey = "fade";
    // The start value 99 tells a delegate that never ran from one that saw an empty queue. Seeing
    // 1 shows that the event was already queued, but not yet delivered, when the delegate ran.
    size_t queuedAtFinish = 99;
    t->onFinished.Add([&] { queuedAtFinish = mgr->m_lstUILuaCall.size(); });
    // The tween ends on the fourth tick; the two spare ticks show that the event is raised once.
    Tick(6);
    EXPECT_EQ(queuedAtFinish, 1u);
    EXPECT_EQ(Events(), "TW|fade|ui_w|ui_w");
    Tick(4);
    EXPECT_EQ(Events(), "");
    t->ResetToBeginning();
    t->PlayForward();
    Tick(6);
    EXPECT_EQ(Events(), "TW|fade|ui_w|ui_w");
}

TEST_F(AnimationEvents, LoopAndPingPongHoldForTheIntervalBetweenCycles) {
    auto loop = Tween(toolkit::UITweener::Style::Loop, 1);
    // The first cycle plays; the wrapped start then holds 8 frames (1 s).
    EXPECT_EQ(Factors(*loop, 15), "0.25,0.5,0.75,1,0.25,0.25,0.25,0.25,0.25,0.25,0.25,0.25,0.25,0.5,0.75");
    // Removed at once, so that the next tween is the only one on the widget.
    engine::GameObject::DestroyImmediate(loop.get());

    auto plain = Tween(toolkit::UITweener::Style::Loop, 0);
    EXPECT_EQ(Factors(*plain, 6), "0.25,0.5,0.75,1,0.25,0.5");
    EXPECT_EQ(plain->mFactorCount, 0);
    engine::GameObject::DestroyImmediate(plain.get());

    // Started forwards: no hold at the far end, a hold of 4 frames (0.5 s)
    // after the mirrored start is shown.
    auto pp = Tween(toolkit::UITweener::Style::PingPong, 0.5f);
    // Past the end 1.25 is mirrored to 0.75, and at the start -0.25 is mirrored to 0.25. Only the
    // second turn is followed by the hold.
    EXPECT_EQ(Factors(*pp, 14), "0.25,0.5,0.75,1,0.75,0.5,0.25,0,0.25,0.25,0.25,0.25,0.25,0.5");
    // Reset clears the pause state.
    pp->mColdDown = 3;
    pp->mFactorCount = 2;
    pp->ResetToBeginning();
    EXPECT_EQ(pp->mColdDown, 0);
    EXPECT_EQ(pp->mFactorCount, 0);
}

TEST_F(AnimationEvents, RealTimeTweenCountsItsPauseInRealTime) {
    // Scaled time stands still from here while real time goes on with each step. The scale is
    // shared by the whole engine, so it is set back to 1 at the end of the test.
    engine::Time::SetTimeScale(0);
    auto loop = Tween(toolkit::UITweener::Style::Loop, 1);
    loop->ignoreTimeScale = true;
    EXPECT_EQ(Factors(*loop, 15), "0.25,0.5,0.75,1,0.25,0.25,0.25,0.25,0.25,0.25,0.25,0.25,0.25,0.5,0.75");
    // A scaled one stands still, pause or not.
    auto scaled = Tween(toolkit::UITweener::Style::Loop, 1);
    EXPECT_EQ(Factors(*scaled, 3), "0,0,0");
    engine::Time::SetTimeScale(1);
}

TEST_F(AnimationEvents, CurveKeysFromTheScriptsAndTheirLogLines) {
    auto t = Tween(toolkit::UITweener::Style::Once, 0);
    lua_State* L = mgr->m_LuaState;
    // Pushed as the base type, UITweener, because the curve methods called from the script are
    // bound there.
    script::Stack<Ref<toolkit::UITweener>>::Push(L, Ref<toolkit::UITweener>(t.get()));
    lua_setglobal(L, "tw");
    // A key lists time, in-tangent, out-tangent and value, and fields left out become 0. The first
    // key therefore gets in-tangent 2 and value 0, and the text '1' is accepted as a number.
    Run("tw:SetAnimationCurve({{0.5, 2}, {'1', 0, 0, 1}})");
    ASSERT_EQ(t->animationCurve.length(), 2);
    const engine::Keyframe& k = t->animationCurve.keys()[0];
    EXPECT_EQ(k.time, 0.5f);
    EXPECT_EQ(k.inTangent, 2.0f);
    EXPECT_EQ(k.outTangent, 0.0f);
    EXPECT_EQ(k.value, 0.0f);
    EXPECT_EQ(t->animationCurve.keys()[1].value, 1.0f);
    log.Clear();
    t->ShowCurveKeyValues();
    EXPECT_TRUE(log.Contains("第0个点 time: 0.5 value:0 inTangent:2 outTangent:0"));
    EXPECT_TRUE(log.Contains("第1个点 time: 1 value:1 inTangent:0 outTangent:0"));
    // A bad element fails the call; keys added before it stay.
    EXPECT_NE(luaL_dostring(L, "tw:SetAnimationCurve({{0.25, 1}, 'x'})"), 0);
    // A failed call leaves its error message on the Lua stack; popping it keeps the stack level.
    lua_pop(L, 1);
    EXPECT_EQ(t->animationCurve.length(), 1);
    EXPECT_NE(luaL_dostring(L, "tw:SetAnimationCurve({{'zero'}})"), 0);
    lua_pop(L, 1);
    Run("tw:ClearAnimationCurveKey()");
    EXPECT_EQ(t->animationCurve.length(), 0);
}

TEST_F(AnimationEvents, SpriteAnimationFramesFromAListAndItsStopEvent) {
    auto atlasGo = engine::GameObject::Create("atlas");
    auto atlas = atlasGo->AddComponent<toolkit::UIAtlas>();
    for (const char* n : {"run_a", "run_b", "run_c", "walk_1"}) atlas->spriteList.push_back({n, 0, 0, 4, 4});
    auto sprite = widget->GetGameObject()->AddComponent<toolkit::UISprite>();
    sprite->SetAtlas(atlas);
    auto anim = widget->GetGameObject()->AddComponent<toolkit::UISpriteAnimation>();
    anim->framesPerSecond = 8;  // a frame per tick
    anim->loop = false;
    anim->eventID = "ANIM";
    anim->targetKey = "done";
    // The first piece is a prefix and the others are suffixes, kept in the order given. They are
    // not checked against the atlas, which is why run_zz becomes a frame. A prefix alone gives no
    // frames.
    anim->SetFrameList("run_,c,a,zz");
    EXPECT_EQ(anim->frames(), (std::vector<std::string>{"run_c", "run_a", "run_zz"}));
    anim->SetFrameList("run_");
    EXPECT_TRUE(anim->frames().empty());
    anim->SetFrameList("run_,c,a,b");
    // Play starts on run_c, so two ticks reach run_b, the last frame. The event comes on the third
    // tick, when the animation would move past it, and the sprite stays on run_b.
    Tick(2);
    EXPECT_EQ(sprite->spriteName(), "run_b");
    EXPECT_EQ(Events(), "");
    Tick();
    EXPECT_EQ(Events(), "ANIM|done|ui_w|ui_w");
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(sprite->spriteName(), "run_b");
    Tick(5);
    EXPECT_EQ(Events(), "");
    anim->ResetToBeginning();
    Tick(5);
    EXPECT_EQ(Events(), "ANIM|done|ui_w|ui_w");
    // A looping one never raises it.
    anim->loop = true;
    anim->ResetToBeginning();
    // Twelve ticks take the three frames round four times.
    Tick(12);
    EXPECT_EQ(Events(), "");
}

TEST_F(AnimationEvents, SpriteAnimationPicksUpAnAtlasThatArrivesLater) {
    auto sprite = widget->GetGameObject()->AddComponent<toolkit::UISprite>();
    auto anim = widget->GetGameObject()->AddComponent<toolkit::UISpriteAnimation>();
    anim->namePrefix = "fly";
    anim->framesPerSecond = 8;
    Tick(3);
    EXPECT_TRUE(anim->frames().empty());
    auto atlasGo = engine::GameObject::Create("atlas");
    auto atlas = atlasGo->AddComponent<toolkit::UIAtlas>();
    for (const char* n : {"fly2", "fly1", "other"}) atlas->spriteList.push_back({n, 0, 0, 4, 4});
    sprite->SetAtlas(atlas);
    Tick(2);
    // The frames are found by prefix once the atlas is there and are sorted by name, although the
    // atlas lists fly2 first.
    EXPECT_EQ(anim->frames(), (std::vector<std::string>{"fly1", "fly2"}));
}

}  // namespace
