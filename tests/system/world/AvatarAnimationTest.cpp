// Animation by clip name and the clip play state: look-up by full name and
// by tag (with clips that share a tag), direct start versus cross-fade,
// completion scaled by the rate, pause, and clip events that reach the
// scripts once per play with their parameters.

#include <gtest/gtest.h>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "script/Class.h"
#include "system/lua/LuaManagerFixture.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarManager.h"

// Drives avatar animation from C++ and from Lua: a test gives an animator its clips, gets the
// avatar's CAnimationMotion, and plays clips by name. Playing passes the clip's rate and start
// mode to the animator, whose call log can be read back, while each UnitAnimation keeps its own
// play time, finishes, and triggers clip events. Events end up in the Lua function HandleEvent,
// and completion calls the callback with the avatar's uid. Frames of 1/8 s are used for timing
// because that value is exact in binary, so frame counts do not drift.
void RegisterCClipEvent(lua_State* L);
void RegisterCAvatar(lua_State* L);
void RegisterCAnimationMotion(lua_State* L);
void RegisterUnitAnimation(lua_State* L);

namespace {

using engine::Ref;

class AvatarAnimationTest : public LuaManagerFixture {
protected:
    void SetUp() override {
        LuaManagerFixture::SetUp();
        // The bind list and the main script are both in place before Build runs at the end of
        // SetUp, so the Lua state knows the exported classes and HandleEvent when a test begins.
        services.bindList = [] {
            return script::BindList{{"CLuaManager", &RegisterCLuaManager},
                                    {"CClipEvent", &RegisterCClipEvent},
                                    {"CAvatar", &RegisterCAvatar},
                                    {"CAnimationMotion", &RegisterCAnimationMotion},
                                    {"UnitAnimation", &RegisterUnitAnimation}};
        };
        // HandleEvent appends one "id:uid:params" entry per event to the global list got, with
        // "nil" standing for an event that carries no ParamSe.
        WriteScript("main", R"(
            function main() end
            got = {}
            function HandleEvent(id, arg)
                local params = arg.ParamSe and table.concat(arg.ParamSe, "|") or "nil"
                got[#got + 1] = id .. ":" .. arg.uid .. ":" .. params
            end
        )");
        ASSERT_TRUE(Build());
    }
    // An avatar whose animator's controller holds the clips, in this order.
    Ref<CAvatar> MakeAvatar(std::initializer_list<std::pair<const char*, float>> clips, uint32_t uid = 7) {
        Ref<engine::GameObject> go = engine::GameObject::Create("ava");
        // This member follows the latest avatar made, so a test that makes several reads the
        // animator of the last one.
        animator = go->AddComponent<engine::Animator>();
        std::vector<Ref<engine::AnimationClip>> list;
        for (const auto& [name, length] : clips) {
            list.push_back(engine::MakeRef<engine::AnimationClip>(name));
            list.back()->length = length;
        }
        animator->SetAnimationClips(list);
        // The clips are set on the animator before CAvatar is added, as the tests use
        // animationMotion straight away, with no frame in between.
        Ref<CAvatar> a = go->AddComponent<CAvatar>();
        a->setAvatarUid(uid);
        return a;
    }
    std::string Got() {
        lua_State* L = mgr->m_LuaState;
        luaL_dostring(L, "return table.concat(got, ',')");
        // The text is copied before the pop, since Lua guarantees the pointer only while the
        // string is on the stack.
        std::string s = lua_tostring(L, -1);
        lua_pop(L, 1);
        return s;
    }
    Ref<engine::Animator> animator;
};

TEST_F(AvatarAnimationTest, ClipsPlayByFullNameOrTagAndSharedTagsKeepEveryClipPlayable) {
    Ref<CAvatar> a = MakeAvatar({{"skill_attack", 1}, {"run", 1}, {"attack_1", 1}, {"skill_1", 1}, {"walk_3", 1}});
    CAnimationMotion& m = *a->animationMotion;
    ASSERT_EQ(m.lstAniamtionCount(), 5);
    // The tag is the part after the underscore; a name without one loses its first letter, which
    // is why "un" finds the clip run below.
    EXPECT_EQ(CAnimationMotion::TagOf("idle"), "dle");
    EXPECT_EQ(CAnimationMotion::TagOf("_hit"), "hit");
    EXPECT_EQ(CAnimationMotion::TagOf("attack_02"), "02");

    // Both attack_1 and skill_1 have the tag 1, and the one listed first answers to it. The other
    // can still be played by its full name.
    const struct {
        const char* asked;
        const char* plays;
    } cases[] = {{"attack", "skill_attack"}, {"un", "run"},        {"1", "attack_1"},
                 {"skill_1", "skill_1"},     {"walk_3", "walk_3"}, {"3", "walk_3"}};
    for (const auto& c : cases) {
        m.play(c.asked);
        ASSERT_TRUE(m.CurrentAnimation()) << c.asked;
        EXPECT_EQ(m.CurrentAnimation()->m_strNames, c.plays) << c.asked;
        EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(c.plays)) << c.asked;
    }
    EXPECT_EQ(log.Count(engine::LogType::Warning, "share the tag 1"), 1);
    // The total count is also 1, so no second clash is reported for these five clips.
    EXPECT_EQ(log.Count(engine::LogType::Warning, "share the tag"), 1);

    // An unknown name leaves the clip and its pending callback as they were.
    int called = 0;
    m.play("run", [&](const script::Value&) { ++called; });
    m.play("fly", [&](const script::Value&) { called += 100; });
    EXPECT_EQ(m.CurrentAnimation()->m_strNames, "run");
    EXPECT_EQ(m.getAnimation("fly"), nullptr);
    EXPECT_EQ(m.getAnimation("attack")->m_strNames, "skill_attack");
}

TEST_F(AvatarAnimationTest, CrossFadeOrDirectStartAsTheClipSays) {
    Ref<CAvatar> a = MakeAvatar({{"run", 1}, {"idle", 2}});
    CAnimationMotion& m = *a->animationMotion;
    auto run = m.getAnimation("run");
    auto idle = m.getAnimation("idle");
    run->m_rate = 1.5f;
    animator->ClearCallLog();
    m.play("run");
    // The rate goes to the animator as its speed before the clip starts. A direct start is a Play
    // call; a fade, below, adds an Update 0 ahead of CrossFade and passes m_FadeFactor as its
    // length.
    EXPECT_EQ(animator->GetCallLog(), (std::vector<std::string>{"Speed 1.5", "Play run -1 -inf"}));

    run->setCrossMode("CROSSFABE");
    run->m_FadeFactor = 0.25f;
    EXPECT_EQ(run->getCrossMode(), "CROSSFABE");
    animator->ClearCallLog();
    m.play("run");
    EXPECT_EQ(animator->GetCallLog(), (std::vector<std::string>{"Speed 1.5", "Update 0", "CrossFade run 0.25 0 -inf"}));

    // "idle" starts directly until a mode is written, then always fades.
    animator->ClearCallLog();
    m.play("idle");
    EXPECT_EQ(animator->GetCallLog().back(), "Play idle -1 -inf");
    // Writing even this text turns isCrossMode on, so the next play fades. The 0.1 is the factor
    // of a clip whose m_FadeFactor was not written.
    idle->setCrossMode("DIRECT");
    EXPECT_TRUE(idle->isCrossMode);
    animator->ClearCallLog();
    m.play("idle");
    EXPECT_EQ(animator->GetCallLog().back(), "CrossFade idle 0.1 0 -inf");
}

TEST_F(AvatarAnimationTest, CompletionIsScaledByTheRateAndCalledOnceWithTheUid) {
    // A 1 s clip at 1/8 s frames: complete after length / rate of play, then
    // the callback on the next frame.
    const struct {
        // Length over rate gives 16, 8 and 4 frames of 1/8 s; the callback arrives two frames
        // later in each case, at 18, 10 and 6.
        float rate;
        int framesToCallback;
    } cases[] = {{0.5f, 18}, {1.0f, 10}, {2.0f, 6}};
    for (const auto& c : cases) {
        Ref<CAvatar> a = MakeAvatar({{"attack_1", 1}}, 31);
        CAnimationMotion& m = *a->animationMotion;
        m.getAnimation("attack_1")->m_rate = c.rate;
        std::vector<int64_t> uids;
        int frame = 0, calledAt = 0;
        m.play("attack_1", [&](const script::Value& v) {
            uids.push_back(v.AsInteger());
            calledAt = frame;
        });
        EXPECT_FLOAT_EQ(animator->GetSpeed(), c.rate);
        // The loop counts in the outer variable that the callback captured, so calledAt records
        // the frame of the call. Running on to frame 30 would let a repeated call show up as a
        // second uid.
        for (frame = 1; frame <= 30; ++frame) Step(1, 0.125f);
        EXPECT_EQ(calledAt, c.framesToCallback) << c.rate;
        EXPECT_EQ(uids, (std::vector<int64_t>{31})) << c.rate;
        EXPECT_TRUE(m.CurrentAnimation()->IsOver());
        // Removed at once so that this avatar is gone before the next case steps its own.
        engine::GameObject::DestroyImmediate(a->GetGameObject());
    }
}

TEST_F(AvatarAnimationTest, PauseFreezesTimeAsSpeedZeroAndLoopingClipsNeverComplete) {
    Ref<CAvatar> a = MakeAvatar({{"attack_1", 1}, {"stand_2", 0.5f}});
    CAnimationMotion& m = *a->animationMotion;
    m.continueAnimation();  // without a pause: nothing
    EXPECT_FALSE(m.m_bIsPause);
    m.getAnimation("attack_1")->m_rate = 2;
    m.play("attack_1");
    Step(2, 0.125f);
    m.pauseAnimation();
    EXPECT_FLOAT_EQ(animator->GetSpeed(), 0);
    const float t = m.CurrentAnimation()->m_fTimePlay;
    Step(5, 0.125f);
    EXPECT_FLOAT_EQ(m.CurrentAnimation()->m_fTimePlay, t);
    m.continueAnimation();
    // Continuing brings back the clip's rate of 2, not a speed of 1.
    EXPECT_FLOAT_EQ(animator->GetSpeed(), 2);
    // At rate 2 the clip needs four frames of play. Two ran before the pause, so six more leave
    // room for the end to be noticed.
    Step(6, 0.125f);
    EXPECT_TRUE(m.CurrentAnimation()->IsOver());
    m.pauseAnimation();  // over: nothing
    EXPECT_FALSE(m.m_bIsPause);

    bool called = false;
    m.getAnimation("stand_2")->wrapMode = UnitAnimation::kWrapLoop;
    m.play("stand_2", [&](const script::Value&) { called = true; });
    // 40 frames last five seconds, ten times the length of this clip, and neither the callback nor
    // IsOver may react.
    Step(40, 0.125f);
    EXPECT_FALSE(called);
    EXPECT_FALSE(m.CurrentAnimation()->IsOver());
    EXPECT_EQ(m.getClip("stand_2")->wrapMode, UnitAnimation::kWrapLoop);
}

TEST_F(AvatarAnimationTest, ClipEventsReachTheScriptsOncePerPlayWithTheirParameters) {
    Ref<CAvatar> a = MakeAvatar({{"attack_1", 1}}, 42);
    CAnimationMotion& m = *a->animationMotion;
    auto clip = m.getAnimation("attack_1");
    // The parameter text is split at semicolons and empty pieces are dropped, so "a;;b;" arrives
    // as a and b.
    clip->addClipEvent("hit", "EVT_HIT", 0.25f, "a;;b;");
    clip->addClipEvent("start", "EVT_START", -1, "");
    clip->addClipEvent("late", "EVT_LATE", 5, "x");  // past the end: never
    m.play("attack_1");
    // The script side is updated after every frame, so got is complete when it is read. One frame
    // reaches 0.125 s: the event at -1 has fired, while the one at 0.25 has not.
    Step(1, 0.125f);
    mgr->onUpdate();
    EXPECT_EQ(Got(), "EVT_START:42:nil");
    // Twelve frames run past the end of the one-second clip, so a second hit or the late event
    // would appear in the list.
    for (int i = 0; i < 12; ++i) {
        Step(1, 0.125f);
        mgr->onUpdate();
    }
    EXPECT_EQ(Got(), "EVT_START:42:nil,EVT_HIT:42:a|b");
    // A new play re-arms them.
    m.play("attack_1");
    // Four frames, half a second, cover both triggers again. The list got is not cleared, so the
    // expected text holds the entries of both plays.
    for (int i = 0; i < 4; ++i) {
        Step(1, 0.125f);
        mgr->onUpdate();
    }
    EXPECT_EQ(Got(), "EVT_START:42:nil,EVT_HIT:42:a|b,EVT_START:42:nil,EVT_HIT:42:a|b");
}

TEST_F(AvatarAnimationTest, ScriptsTuneAndPlayClipsThroughTheExports) {
    Ref<CAvatar> a = MakeAvatar({{"skill_attack", 1}, {"idle", 1}}, 12);
    lua_State* L = mgr->m_LuaState;
    script::Stack<Ref<CAvatar>>::Push(L, a);
    lua_setglobal(L, "ava");
    // "attack" reaches skill_attack by its tag, as in C++. The script sets the rate and the mode
    // before it plays, and the callback leaves the uid in a global for the checks below.
    ASSERT_EQ(luaL_dostring(L, R"(
        local m = ava.animationMotion
        local clip = m:getAnimation("attack")
        clip.m_rate = 2
        clip.CrossMode = "CROSSFABE"
        clip:addClipEvent("hit", "EVT_LUA", 0, nil)
        clip:addClipEvent("hit2", "EVT_LUA2", 0, "p1;p2")
        m:play("attack", function(uid) doneUid = uid end)
        playing = m.CurrentAnimation.name .. "/" .. m.lstAniamtionCount .. "/" .. tostring(clip.isCrossMode)
    )"),
              0)
        << lua_tostring(L, -1);
    EXPECT_EQ(GlobalText("playing"), "skill_attack/2/true");
    EXPECT_EQ(animator->GetCallLog().back(), "CrossFade skill_attack 0.1 0 -inf");
    // At rate 2 the callback is due on the sixth frame, so eight are enough.
    for (int i = 0; i < 8; ++i) {
        Step(1, 0.125f);
        mgr->onUpdate();
    }
    EXPECT_EQ(Global("doneUid"), 12);
    EXPECT_EQ(Got(), "EVT_LUA:12:nil,EVT_LUA2:12:p1|p2");
}

TEST_F(AvatarAnimationTest, PassesLoopsAndEventLists) {
    UnitAnimation u("attack_1", 1, 5);
    // Same id and parameters replace; without parameters each call appends.
    u.addClipEvent("a", "E", 0.1f, "p;q");
    u.addClipEvent("b", "E", 0.2f, "p;q");
    u.addClipEvent("c", "F", 0.1f, "");
    u.addClipEvent("c", "F", 0.1f, "");
    // "b" took the place of "a" because the id E and the parameters matched, and the two "c"
    // entries were both kept. Removing by name then takes out both of them at once.
    ASSERT_EQ(u.m_lstClipEvent.size(), 3u);
    EXPECT_EQ(u.m_lstClipEvent[0]->m_strName, "b");
    EXPECT_FLOAT_EQ(u.getClipEvent("b")->m_fRateTrigger, 0.2f);
    u.removeClipEvent("c");
    EXPECT_EQ(u.m_lstClipEvent.size(), 1u);
    EXPECT_EQ(u.getClipEvent("c"), nullptr);

    // Three passes, then over; the event fires in the first pass only.
    u.loopTime = 3;
    u.reset();
    u.setLoopTime();
    int passes = 0, fired = 0;
    Step(1, 0.125f);  // the frame time every update below reads
    for (int frame = 0; frame < 200 && !u.IsOver(); ++frame) {
        const float before = u.m_fTimePlay;
        const bool wasTriggered = u.m_lstClipEvent[0]->m_bIsTriggered;
        u.update();
        // A pass is counted when the play time falls back to 0 from a positive value, so the last
        // pass has to rewind as well to make three. The limit of 200 frames only keeps the loop
        // finite.
        if (u.m_fTimePlay == 0 && before > 0) ++passes;
        if (!wasTriggered && u.m_lstClipEvent[0]->m_bIsTriggered) ++fired;
    }
    EXPECT_TRUE(u.IsOver());
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(fired, 1);
    EXPECT_FLOAT_EQ(u.m_loopTime, 3);

    // Looping by wrap mode: never over, the event re-armed every pass.
    u.loopTime = 0;
    u.wrapMode = UnitAnimation::kWrapLoop;
    u.reset();
    fired = 0;
    for (int frame = 0; frame < 50; ++frame) {
        const bool wasTriggered = u.m_lstClipEvent[0]->m_bIsTriggered;
        u.update();
        if (!wasTriggered && u.m_lstClipEvent[0]->m_bIsTriggered) ++fired;
    }
    EXPECT_FALSE(u.IsOver());
    // Restarts fall on frames 9, 18, 27, 36 and 45, which closes five passes. The last five frames
    // reach 0.625 s of the sixth, past the trigger at 0.2, hence the extra one.
    EXPECT_EQ(fired, 50 / 9 + 1);  // a pass is 8 frames of play and one of restart
}

}  // namespace
