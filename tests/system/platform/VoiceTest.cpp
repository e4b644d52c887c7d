// The switched-off voice facade (one log line per call, nothing kept) and the
// voice widgets: the press-to-talk button's states driven by injected
// presses, touches and a simulated clock, and the level indicator's bars.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "system/lua/LuaManagerFixture.h"
#include "system/platform/CPressRecVoice.h"
#include "system/platform/CVoiceManager.h"
#include "system/platform/CVoiceSignAnim.h"
#include "system/platform/Voice_lua.h"
#include "system/ui/CMonUIManager.h"
#include "toolkit/input/UIMessage.h"

// Holds a press-to-talk button through simulated frames and compares the events that reach a Lua
// handler with the expected sequence, then watches the level indicator's bars and the voice
// facade's log lines. Presses are sent as messages and touches are injected as input; the
// component acts on them as frames pass, and the Lua manager's update hands the raised events to
// the script. Run stamps these events with a clock of its own, so order and distance in time can
// both be checked. Keys also collects what a press or release raised between two frames.
void RegisterCMonUIManager_TEventData(lua_State*);

using engine::Ref;
using engine::Touch;
using engine::TouchPhase;

namespace {

// A power of two is exact in binary, so the clock adds up without rounding. A hold passes 0.1 s on
// the fourth frame: three make 0.09375 s and four make 0.125 s.
constexpr float kDt = 1.0f / 32;

class VoiceTest : public LuaManagerFixture {
protected:
    void SetUp() override {
        LuaManagerFixture::SetUp();
        DB::IsActive = true;
        services.bindList = [] {
            return script::BindList{{"CLuaManager", &RegisterCLuaManager},
                                    {"CMonUIManager.TEventData", &RegisterCMonUIManager_TEventData},
                                    {"CVoiceManager", &RegisterCVoiceManager}};
        };
        // The handler flattens each event to "id|key|view", which lets whole sequences be compared
        // as plain strings.
        WriteScript("main", R"(
events = {}
function HandleEvent(id, d) events[#events + 1] = id .. "|" .. d.m_strTargetKey .. "|" .. d.m_strViewName end
function main() end
)");
        ASSERT_TRUE(Build());
        Ref<engine::GameObject> go = engine::GameObject::Create("btn_voice");
        voice = go->AddComponent<CPressRecVoice>();
        voice->pressEventID = "voice_press";
        voice->clickEventID = "voice_click";
        voice->gestureEventID = "voice_gesture";
        Frame();
    }
    void Press(bool down) { voice->GetGameObject()->SendMessage(toolkit::UIMessage::Press, down); }
    // Frames of 1/32 s for `seconds`, the events of each kept with its time.
    void Run(float seconds) {
        // The number of frames is rounded to the nearest: 0.05 s is 1.6 frames and becomes 2, or
        // 0.0625 s, which is still short enough for a tap.
        for (int n = static_cast<int>(seconds / kDt + 0.5f); n > 0; --n) {
            Step(1, kDt);
            mgr->onUpdate();
            // The clock moves before the events are collected, so each event carries the time at
            // the end of its frame.
            clock += kDt;
            for (const std::string& e : Drain()) timed.push_back({clock, e});
        }
    }
    std::vector<std::string> Drain() { return TakeStrings("events"); }
    // Every event so far, keys only ("voice_press|START").
    std::vector<std::string> Keys() {
        mgr->onUpdate();  // what a press between frames raised
        for (const std::string& e : Drain()) timed.push_back({clock, e});
        std::vector<std::string> out;
        // Cuts at the last '|', which removes the view name and keeps the event id and key.
        for (const auto& t : timed) out.push_back(t.second.substr(0, t.second.rfind('|')));
        return out;
    }
    void Finger(TouchPhase phase, float x, float y) {
        Touch t;
        t.phase = phase;
        t.position = {x, y};
        engine::Input::InjectTouch(t);
    }
    Ref<CPressRecVoice> voice;
    float clock = 0;
    std::vector<std::pair<float, std::string>> timed;
};

using Seq = std::vector<std::string>;

TEST_F(VoiceTest, ATapClicksAHoldRecordsAndTheLimitSends) {
    struct Case {
        float hold;
        Seq keys;
    } cases[] = {{0.05f, {"voice_click|CLICK"}},
                 {1.0f, {"voice_press|START", "voice_press|END"}},
                 {16.0f, {"voice_press|START", "voice_press|SEND", "voice_press|END"}}};
    for (const Case& c : cases) {
        // The clock runs on between the cases, so only the events are dropped; later checks use
        // differences in time.
        timed.clear();
        Press(true);
        Run(c.hold);
        Press(false);
        EXPECT_EQ(Keys(), c.keys) << c.hold;
        EXPECT_FALSE(voice->m_bPress);
    }
    // The last case: START after 0.1 s of holding, SEND 15 s later.
    ASSERT_EQ(timed.size(), 3u);
    // Both events are noticed only at the end of a frame, hence the allowance of two frames.
    EXPECT_NEAR(timed[1].first - timed[0].first, 15.0f, 2 * kDt);
    EXPECT_EQ(timed[0].second, "voice_press|START|btn_voice");  // the object's name as the view
}

TEST_F(VoiceTest, SlidingUpDuringRecordingRaisesOneAndBackZero) {
    Finger(TouchPhase::Began, 100, 100);
    Step(1, kDt);
    Press(true);
    // Before recording a slide raises nothing.
    Finger(TouchPhase::Moved, 100, 250);
    Run(kDt);
    EXPECT_EQ(Keys(), Seq{});
    Run(0.2f);
    EXPECT_EQ(Keys(), Seq{"voice_press|START"});
    EXPECT_EQ(voice->curGestureType, 0);
    // A new touch start sets the point from which the slide is measured, so the 150 moved before
    // recording no longer count.
    Finger(TouchPhase::Began, 100, 100);
    Run(kDt);
    Finger(TouchPhase::Moved, 100, 180);  // 80: not more than 80
    Run(kDt);
    EXPECT_EQ(Keys(), Seq{"voice_press|START"});
    // Now 100 above the start, over the limit of 80, which raises 1; going back to 120 leaves 20
    // and raises 0. The event comes with the change of state and isn't repeated for each movement.
    Finger(TouchPhase::Moved, 100, 200);
    Run(kDt);
    Finger(TouchPhase::Moved, 100, 120);
    Run(kDt);
    EXPECT_EQ(Keys(), (Seq{"voice_press|START", "voice_gesture|1", "voice_gesture|0"}));
    // The finger lifting ends the recording; the release still ends it.
    Finger(TouchPhase::Ended, 100, 120);
    Run(kDt);
    EXPECT_FALSE(voice->isSend);
    // Longer than the 15 s limit, so a timer still running would show up as a SEND.
    Run(20);  // no limit runs without a recording
    Press(false);
    EXPECT_EQ(Keys(), (Seq{"voice_press|START", "voice_gesture|1", "voice_gesture|0", "voice_press|END"}));
}

TEST_F(VoiceTest, WithoutAPressEventNothingIsRaisedAndRecordingNeverStarts) {
    // The click event is still set, but a hold of one second isn't a tap, so the release stays
    // silent too. The second part makes a true tap with both ids empty.
    voice->pressEventID.clear();
    Press(true);
    Run(1);
    EXPECT_FALSE(voice->isSend);
    Press(false);
    EXPECT_EQ(Keys(), Seq{});
    voice->clickEventID.clear();
    Press(true);
    Run(kDt);
    Press(false);
    EXPECT_EQ(Keys(), Seq{});
}

TEST_F(VoiceTest, TheIndicatorLightsOneToFiveOfSixBars) {
    Ref<engine::GameObject> go = engine::GameObject::Create("sign");
    // The bars must be there before the component is added, since it takes its level from the
    // number of children.
    for (int i = 0; i < 6; ++i) engine::GameObject::Create("bar")->GetTransform()->SetParent(go->GetTransform());
    auto sign = go->AddComponent<CVoiceSignAnim>();
    EXPECT_EQ(sign->mLevel, 6);
    std::set<int> levels;
    // At 0.05 s a step this is 100 simulated seconds, enough changes for all five levels to turn
    // up.
    for (int frame = 0; frame < 2000; ++frame) {
        Step(1, 0.05f);
        int lit = 0;
        for (int i = 0; i < 6; ++i) {
            const bool on = go->GetTransform()->GetChild(i)->GetGameObject()->GetActiveSelf();
            lit += on;
            // Bars light from the first: a lit bar follows only lit bars.
            if (on) {
                EXPECT_EQ(lit, i + 1);
            }
        }
        // The starting level of 6 is gone after the first step: from then on at least one bar is
        // lit and at least one is dark.
        EXPECT_EQ(lit, sign->mLevel);
        EXPECT_GE(lit, 1);
        EXPECT_LE(lit, 5);
        EXPECT_LE(sign->mInterval, CVoiceSignAnim::INTERVAL_MAX);
        levels.insert(lit);
    }
    EXPECT_EQ(levels, (std::set<int>{1, 2, 3, 4, 5}));
}

TEST_F(VoiceTest, TheFacadeAnswersEveryCallWithALogLineAndKeepsNoToken) {
    log.Clear();
    lua_State* L = mgr->m_LuaState;
    // The calls come from Lua, so the binding is tested along with the facade, both on the shared
    // instance and on an object made by the script.
    ASSERT_EQ(luaL_dostring(L, R"(
local v = CVoiceManager.getInstance()
v:Init()
v:Login("nick", "7", "secret-token-123")
v:Logout()
v:RecordStart()
v:RecordStop(true)
v:RecordStartPlay("/tmp/a.amr")
v:RecordStopPlay()
v:SpeechSet()
v:SpeechStart("id1", "/tmp/b.amr")
CVoiceManager():Init()
)"),
              0)
        << lua_tostring(L, -1);
    for (const char* op : {"init", "Login", "RecordStart", "RecordStop", "RecordStartPlay", "RecordStopPlay",
                           "SpeechSet", "SpeechStart"})
        EXPECT_TRUE(log.Contains(std::string("CVoiceManager ") + op + " return directly as not support")) << op;
    EXPECT_EQ(log.Count("CVoiceManager init return directly as not support"), 2);
    // Eight operations write one line each and the second Init adds the ninth.
    EXPECT_EQ(log.Count("CVoiceManager"), 9);  // Logout says nothing
    EXPECT_FALSE(log.Contains("secret-token-123"));
    EXPECT_EQ(CVoiceManager::getInstance(), CVoiceManager::getInstance());
}

}  // namespace
