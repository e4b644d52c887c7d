// Damage pacing and the floating texts, with a simulated clock: the template
// comes from a bundle through the loader, reports reach a Lua handler, and
// texts are read back from the labels.

#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/Time.h"
#include "script/Class.h"
#include "system/assets/AssetsFixture.h"
#include "system/core/scene/CCamera.h"
#include "system/effects/CBattleManager.h"
#include "system/effects/EffectComponents.h"
#include "system/lua/CLuaManager.h"
#include "system/lua/CLuaManagerServices.h"
#include "system/lua/CLuaManager_lua.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarManager.h"
#include "toolkit/ToolkitComponents.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/text/UILabel.h"

void RegisterCBattleManager(lua_State* L);
void RegisterCFollowBlood(lua_State* L);
void RegisterCFollowBlood_AddParam(lua_State* L);
void RegisterCFollowBlood_Curve(lua_State* L);
void RegisterCFollowBlood_CurveEnd(lua_State* L);
void RegisterCFollowBlood_Pause(lua_State* L);

using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using nlohmann::json;

namespace {

struct BattleLuaServices final : CLuaManagerServices {
    script::BindList GetBindList() override {
        return {{"CLuaManager", &RegisterCLuaManager},
                {"CBattleManager", &RegisterCBattleManager},
                {"CFollowBlood", &RegisterCFollowBlood},
                {"CFollowBlood.AddParam", &RegisterCFollowBlood_AddParam},
                {"CFollowBlood.Curve", &RegisterCFollowBlood_Curve},
                {"CFollowBlood.CurveEnd", &RegisterCFollowBlood_CurveEnd},
                {"CFollowBlood.Pause", &RegisterCFollowBlood_Pause}};
    }
    bool IsCanHotfix() override { return false; }
    void SetTransTxt(const std::string&) override {}
    void ShowAlertUIError(const std::string&, const std::string&) override {}
};

// Exact in binary: countdowns of 0.5 s end on a whole number of frames.
constexpr float kDt = 0.125f;

class BattleTest : public assetstest::AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        toolkit::RegisterToolkitComponents();
        RegisterEffectComponents();
        m_previous = CLuaManagerServices::Install(&luaServices);
        GlobalPath::is_lua_encry = false;
        writable.Write("lua/main.lua", R"(
            function main() end
            battle_aoi = {}
            got = {}
            function battle_aoi.Damage(p)
                got[#got + 1] = p
                if p == clearOn then CBattleManager.getInstance():ClearFollowBlood() end
            end
        )");
        // The game camera looks down +z from the origin; the UI camera is
        // orthographic, one unit per half screen height.
        camera->AddComponent<engine::Camera>();
        GameObject::Create("Head Camera")->AddComponent<engine::Camera>();
        uiRoot = GameObject::Create("UI Root");
        Ref<GameObject> ui = GameObject::Create("Camera");
        ui->GetTransform()->SetParent(uiRoot->GetTransform());
        Ref<engine::Camera> uc = ui->AddComponent<engine::Camera>();
        uc->SetOrthographic(true);
        uc->SetOrthographicSize(1);
        GameObject::Create("Container_Game")->GetTransform()->SetParent(uiRoot->GetTransform());
        camera->AddComponent<CCamera>();
        ASSERT_TRUE(CCamera::getInstance());
        PutLocal("ui_float_battle", TemplateBundleOf(json{
                                        {"name", "ui_float_battle"},
                                        {"components", {{{"type", "CFollowBlood"}}}},
                                        {"children", {{{"name", "ui_blood"}, {"components", {{{"type", "UILabel"}}}}}}},
                                    }));
        lua = CLuaManager::getInstance();
        lua->initLua("main");
        ASSERT_TRUE(StepUntil([this] { return lua->IsRunning(); }, 60));
        bm = CBattleManager::getInstance();
        ASSERT_TRUE(bm);
        ASSERT_TRUE(FramesUntil([this] { return bm->IsReadyFollowBlood(); }));
        fb = bm->followBlood.get();
        Step();  // the display's own start
    }
    void TearDown() override {
        CLuaManagerServices::Install(m_previous);
        uiRoot.reset();
        AssetsFixture::TearDown();
    }
    static std::string TemplateBundleOf(const json& doc) {
        const std::string name = doc["name"].get<std::string>();
        engine::BundleWriter w(name, engine::BundleKind::Asset);
        int id = w.AddTemplate(name, doc);
        w.SetMainAsset(id, engine::AssetKind::Template);
        std::string bytes, error;
        EXPECT_TRUE(w.WriteMemory(bytes, error)) << error;
        return bytes;
    }
    // The reports the Lua handler received, in order, as text.
    std::string Got() {
        lua_State* L = lua->m_LuaState;
        luaL_dostring(L, "local t = {} for i, v in ipairs(got) do t[i] = tostring(v) end return table.concat(t, ',')");
        std::string s = lua_tostring(L, -1);
        lua_pop(L, 1);
        return s;
    }
    void RunLua(const std::string& code) {
        ASSERT_EQ(luaL_dostring(lua->m_LuaState, code.c_str()), 0) << lua_tostring(lua->m_LuaState, -1);
    }
    Ref<CAvatar> Place(uint32_t uid, Vector3 pos) {
        Ref<GameObject> go = GameObject::Create("ava" + std::to_string(uid));
        go->GetTransform()->SetPosition(pos);
        Ref<CAvatar> a = go->AddComponent<CAvatar>();
        a->uid = uid;
        CAvatarManager::getInstance()->m_dicAvatar[uid] = a;
        return a;
    }
    // Curves and pauses for every category: offset 0..1 over 1 s, alpha 1,
    // scale 1 with a key at 1 s; pauses as given for category 1.
    void Tune(const std::string& pauseOther = "{}") {
        RunLua(R"(
            local c = {{0, 0}, {1, 1}}
            local one = {{0, 1}, {"1", "1"}}
            local s = {{0, 1}, {0.5, -2}, {1, 1}}
            CBattleManager.getInstance():initAnimationCurve(c, c, one, one, s, s, c, one, s)
            CBattleManager.getInstance():initPauseList({}, )" +
               pauseOther + R"(, {})
        )");
    }
    bool Text(uint32_t atk, uint32_t tar, int cat, const std::string& text, float delay = 0) {
        return bm->onFollowBlood(atk, tar, cat, 0, 0, 2, "font", 20, text, delay, 3, 21);
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (auto* e : fb->mUsingList) out.push_back(e->label->text());
        return out;
    }

    BattleLuaServices luaServices;
    CLuaManager* lua = nullptr;
    CBattleManager* bm = nullptr;
    CFollowBlood* fb = nullptr;
    Ref<GameObject> uiRoot;

private:
    CLuaManagerServices* m_previous = nullptr;
};

TEST_F(BattleTest, TheTemplateLandsInTheGameContainerWithItsRequestRecords) {
    EXPECT_EQ(bm->followContent->GetTransform()->GetParent()->GetGameObject()->GetName(), "Container_Game");
    ASSERT_TRUE(fb->mFollowClone);
    EXPECT_EQ(fb->mFollowClone->GetName(), "ui_blood");
    EXPECT_EQ(fb->mFollowClone->GetComponent<toolkit::UILabel>()->alpha(), 0.0f);
    EXPECT_EQ(bm->m_freeParamQueue.size(), size_t(CBattleManager::kParamRecords));
    EXPECT_EQ(fb->gameCamera.get(), CCamera::getInstance()->mainCamera.get());
}

TEST_F(BattleTest, ReportsArriveHalfASecondApartInOrderAndAnIdleQueueFiresOnTheNextTick) {
    for (int i = 1; i <= 3; ++i) bm->SetDamageList(script::Value(i), 0);
    std::vector<int> firedAt;
    size_t seen = 0;
    for (int frame = 1; frame <= 12; ++frame) {
        Step(1, kDt);
        const std::string g = Got();
        const size_t n = g.empty() ? 0 : size_t(std::count(g.begin(), g.end(), ',') + 1);
        for (; seen < n; ++seen) firedAt.push_back(frame);
    }
    EXPECT_EQ(Got(), "1,2,3");
    // Ticks 1, 5 and 9: 0, 0.5 and 1.0 s after the first.
    EXPECT_EQ(firedAt, (std::vector<int>{1, 5, 9}));
    EXPECT_EQ(bm->m_damageCount, 0);
    EXPECT_FALSE(bm->GetEnabled());  // idle: the tick switched itself off
    bm->SetDamageList(script::Value(4), 0);
    Step(1, kDt);
    EXPECT_EQ(Got(), "1,2,3,4");
}

TEST_F(BattleTest, AHandlerThatClearsEverythingEndsTheTickCleanly) {
    RunLua("clearOn = 1");
    for (int i = 1; i <= 3; ++i) bm->SetDamageList(script::Value(i), -5);  // all due at once
    Step(1, kDt);
    EXPECT_EQ(Got(), "1");
    EXPECT_EQ(bm->m_damageCount, 0);
    EXPECT_TRUE(bm->m_usingDamageList.empty());
    bm->SetDamageList(script::Value(9), 0);
    EXPECT_EQ(bm->m_usingDamageList.front()->time, 0.0f);  // the count did not go below 0
    Step(1, kDt);
    EXPECT_EQ(Got(), "1,9");
}

TEST_F(BattleTest, ABacklogBeyondItsBoundIsDeliveredAtOnceInOrder) {
    bm->m_maxPendingDamage = 4;
    for (int i = 1; i <= 10; ++i) bm->SetDamageList(script::Value(i), 0);
    Step(1, kDt);
    // The six beyond the bound at once; the rest keep their pace.
    EXPECT_EQ(Got(), "1,2,3,4,5,6");
    ASSERT_TRUE(StepUntil([this] { return bm->m_damageCount == 0; }, 40, kDt));
    EXPECT_EQ(Got(), "1,2,3,4,5,6,7,8,9,10");
}

// A due time that is not a number never counts down: it is due at once
// rather than pending for ever (which would hold back every delayed text).
TEST_F(BattleTest, AReportWhoseTimeIsNotANumberIsDeliveredOnTheNextTick) {
    RunLua("CBattleManager.getInstance():SetDamageList(5, 0/0)");
    Step(1, kDt);
    EXPECT_EQ(Got(), "5");
    EXPECT_EQ(bm->m_damageCount, 0);
}

TEST_F(BattleTest, DelayedTextsCountDownWhileReportsArePending) {
    Tune();
    Place(1, {0, 0, 10});
    for (int i = 1; i <= 3; ++i) bm->SetDamageList(script::Value(i), 0);
    ASSERT_TRUE(Text(1, 1, 0, "late", 0.3f));
    EXPECT_TRUE(fb->mUsingList.empty());
    // 0.3 s at 0.125 s a frame: out on the fourth tick, long before the last report (tick 9).
    Step(4, kDt);
    EXPECT_EQ(Shown(), std::vector<std::string>{"late"});
    EXPECT_EQ(Got(), "1");

    // After a clear, a new delayed request counts down at the normal rate.
    ASSERT_TRUE(Text(1, 1, 0, "a", 5));
    bm->ClearFollowBlood();
    EXPECT_EQ(bm->m_paramCount, 0);
    ASSERT_TRUE(Text(1, 1, 0, "b", 0.3f));
    Step(4, kDt);
    EXPECT_EQ(Shown(), std::vector<std::string>{"b"});
}

TEST_F(BattleTest, OneWaitingTextStartsPerFrameNewestFirstAndTheCapDropsTheTwentySecond) {
    Tune();
    Place(1, {0, 0, 10});
    for (const char* t : {"1", "2", "3", "4", "5"}) ASSERT_TRUE(Text(1, 1, 0, t));
    EXPECT_EQ(Shown(), std::vector<std::string>{"1"});  // straight to the shown list
    EXPECT_EQ(fb->mWaitList.size(), 4u);
    EXPECT_EQ(fb->mWaitList.back()->label->GetTransform()->GetLocalScale().x, 0.001f);
    Step(1, 0.01f);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"1", "5"}));
    Step(3, 0.01f);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"1", "5", "4", "3", "2"}));

    // Waiting list: 21 entries is the most Add lets in.
    fb->ClearList();
    ASSERT_TRUE(Text(1, 1, 0, "shown"));
    for (int i = 0; i < 21; ++i) ASSERT_TRUE(Text(1, 1, 0, "w"));
    EXPECT_EQ(fb->mWaitList.size(), 21u);
    Text(1, 1, 0, "dropped");
    EXPECT_EQ(fb->mWaitList.size(), 21u);
    // Labels are pooled per font: clearing and showing again makes no new ones.
    const size_t labels = fb->mFontContainer.at("font")->GetChildCount();
    fb->ClearList();
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Text(1, 1, 0, "again"));
    EXPECT_EQ(size_t(fb->mFontContainer.at("font")->GetChildCount()), labels);
    EXPECT_EQ(fb->mFontContainer.at("font")->GetGameObject()->GetComponent<toolkit::UIPanel>()->depth(), 21);
}

TEST_F(BattleTest, PausesHoldTheTextAndItEndsPastItsLastKey) {
    Tune("{{0, 9}, {0.2, 0.5}, {0.25, 4}}");
    Ref<CAvatar> target = Place(1, {0, 0, 10});
    ASSERT_TRUE(Text(1, 1, 1, "hit"));
    CFollowBlood::Entry* e = fb->mUsingList.at(0);
    const float dt = 0.15f;
    Step(1, dt);  // t 0.15: the pause at 0 never triggers
    EXPECT_EQ(e->waitTime, 0.0f);
    Step(1, dt);  // t 0.3: past 0.2 and 0.25; only the first pause crossed counts
    EXPECT_FLOAT_EQ(e->waitTime, 0.5f);
    EXPECT_FLOAT_EQ(e->time, 0.3f);
    const float alpha = e->label->alpha(), scale = e->transform->GetLocalScale().x;
    // While held the text follows its target and keeps its time.
    const float x0 = e->transform->GetPosition().x;
    target->GetTransform()->SetPosition({1, 0, 10});
    Step(4, dt);  // 0.5 of hold: 0.35, 0.2, 0.05, then below 0
    EXPECT_FLOAT_EQ(e->time, 0.3f);
    EXPECT_EQ(e->label->alpha(), alpha);
    EXPECT_EQ(e->transform->GetLocalScale().x, scale);
    EXPECT_GT(e->transform->GetPosition().x, x0);
    Step(1, dt);
    EXPECT_FLOAT_EQ(e->time, 0.45f);
    // The scale curve dips below 0 here: shown at the floor.
    EXPECT_EQ(e->transform->GetLocalScale().x, 0.001f);
    ASSERT_TRUE(StepUntil([&] { return fb->mUsingList.empty(); }, 20, dt));
    EXPECT_GT(e->time, 1.0f);
    EXPECT_LT(e->time, 1.0f + dt + 1e-5f);  // the first frame past the last key
    EXPECT_EQ(e->label->text(), "");
    EXPECT_EQ(e->label->alpha(), 0.0f);
}

TEST_F(BattleTest, DriftFollowsTheCategoryAndTheOnScreenDirection) {
    Tune();
    Place(1, {0, 0, 10});
    Place(2, {3, 0, 10});   // right of 1 on screen
    Place(3, {0, -3, 10});  // straight below 1
    auto drift = [&](uint32_t atk, uint32_t tar, int cat) {
        fb->ClearList();
        EXPECT_TRUE(Text(atk, tar, cat, "x"));
        return std::pair{fb->mUsingList.at(0)->offsetX, fb->mUsingList.at(0)->offsetY};
    };
    for (int i = 0; i < 10; ++i) {
        auto [x, y] = drift(1, 2, 1);
        EXPECT_GE(x, 58);
        EXPECT_LE(x, 98);
        EXPECT_GE(y, 63);
        EXPECT_LE(y, 111);
        auto [lx, ly] = drift(2, 1, 1);
        EXPECT_LE(lx, -58);
        EXPECT_GE(lx, -98);
        EXPECT_GE(ly, 63);
        auto [bx, by] = drift(1, 3, 2);  // below: left
        EXPECT_LE(bx, -58);
        (void)by;
    }
    auto [sx, sy] = drift(2, 1, 0);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 40.0f);
    auto [ax, ay] = drift(99, 1, 1);  // no attacker: its own point, the positive range
    EXPECT_GE(ax, 58);
    (void)ay;
    // The label sits where the game camera sees the target's point.
    fb->ClearList();
    ASSERT_TRUE(Text(1, 1, 0, "here"));
    const Vector3 vp = CCamera::getInstance()->mainCamera->WorldToViewportPoint({0, 2, 10});
    const Vector3 w = CCamera::getInstance()->uiCamera->ViewportToWorldPoint(vp);
    EXPECT_NEAR(fb->mUsingList.at(0)->transform->GetPosition().x, w.x, 1e-4f);
    EXPECT_NEAR(fb->mUsingList.at(0)->transform->GetPosition().y, w.y, 1e-4f);
}

TEST_F(BattleTest, BadRequestsAreRefusedWithAWarning) {
    Place(1, {0, 0, 10});
    EXPECT_FALSE(Text(1, 1, 0, "no curves yet"));
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "no curves"));
    Tune();
    for (int cat : {3, -1, 1000}) EXPECT_FALSE(Text(1, 1, cat, "bad"));
    EXPECT_EQ(log.Count(engine::LogType::Warning, "is not 0, 1 or 2"), 3);
    EXPECT_FALSE(Text(1, 42, 0, "no target"));
    EXPECT_TRUE(fb->mUsingList.empty());
    EXPECT_TRUE(fb->mWaitList.empty());
}

// The display driven from a script: curves and pauses installed, read back
// and replaced, a text added; lists a script replaces mid-flight (short
// ones, a record without its curve) refuse new texts instead of indexing
// past them, and texts already shown run on.
TEST_F(BattleTest, ScriptsInstallReadAndReplaceTheDisplaysCurvesAndPausesAndAddTexts) {
    Ref<CAvatar> target = Place(1, {0, 0, 10});
    script::Stack<Ref<CFollowBlood>>::Push(lua->m_LuaState, Ref<CFollowBlood>(fb));
    lua_setglobal(lua->m_LuaState, "fb");
    RunLua(R"(
        local function curve(...) local c = AnimationCurve() for _, k in ipairs({...}) do c:AddKey(k) end return c end
        local off = curve(Keyframe(0, 0, 0, 0), Keyframe(1, 1, 0, 0))
        local one = curve(Keyframe(0, 1), Keyframe(0.5, 1))
        local s = AnimationCurve({Keyframe(0, 1), Keyframe(2, 1)})
        fb:InitCurve(off, off, one, one, s, s, off, one, s)
        fb:InitPause({}, {Vector2(0.2, 0.5)}, {})
    )");
    ASSERT_EQ(fb->curveScaleList.size(), 3u);
    EXPECT_EQ(fb->curveScaleList[1].name, "目标");
    EXPECT_EQ(fb->curveAlphaEndList[2].end, 0.5f);
    ASSERT_EQ(fb->pauseList.size(), 3u);
    EXPECT_EQ(fb->pauseList[1].times, std::vector<engine::Vector2>{engine::Vector2(0.2f, 0.5f)});
    RunLua(R"(
        local l = fb.curveScaleList
        r = {#l, l[2].name, l[2].ac.length, l[2].ac:Evaluate(1), fb.curveScaleEndList[1]["end"],
             fb.pauseList[2].times[1].y, fb.pauseList[2].name}
    )");
    RunLua("result = table.concat(r, ',')");
    lua_getglobal(lua->m_LuaState, "result");
    EXPECT_STREQ(lua_tostring(lua->m_LuaState, -1), "3,目标,2,1,2,0.5,目标");
    lua_pop(lua->m_LuaState, 1);

    RunLua(R"(
        p = CFollowBlood.AddParam()
        p.isSelf = 1 p.text = "from lua" p.fontName = "font" p.fontSize = 20
        p.offsetXmin = 3 p.offsetXmax = 3 p.startTransform = GameObject.Find("ava1").transform
        added = fb:Add(p)
    )");
    lua_getglobal(lua->m_LuaState, "added");
    EXPECT_TRUE(lua_toboolean(lua->m_LuaState, -1));
    lua_pop(lua->m_LuaState, 1);
    ASSERT_EQ(Shown(), std::vector<std::string>{"from lua"});
    EXPECT_EQ(fb->mUsingList[0]->offsetX, 3.0f);

    // A script shortens the pause list and writes a curve record without a
    // curve: the shown text runs on to its end, new texts are refused.
    RunLua(R"(
        fb.pauseList = {}
        local l = fb.curveAlphaList
        l[2] = CFollowBlood.Curve()
        fb.curveAlphaList = l
        refused = fb:Add(p)
    )");
    lua_getglobal(lua->m_LuaState, "refused");
    EXPECT_FALSE(lua_toboolean(lua->m_LuaState, -1));
    lua_pop(lua->m_LuaState, 1);
    EXPECT_TRUE(log.Contains("no curves or pauses for category 1"));
    ASSERT_TRUE(StepUntil([this] { return fb->mUsingList.empty(); }, 40, kDt));
    EXPECT_EQ(fb->mUsingList.size() + fb->mWaitList.size(), 0u);
}

}  // namespace
