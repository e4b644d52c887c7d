// The local player's path follower under a simulated clock of 1/32 s
// frames: report points and the reporting thresholds, reports as the player
// walks, re-routing around an occupied destination and back, holding on a
// blocked next point until it frees, a list handed back to the follower,
// and a blocked destination that does not cost a search every frame.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../ui/UIFixture.h"
#include "engine/BoxCollider.h"
#include "engine/CharacterController.h"
#include "engine/LayerNames.h"
#include "system/world/CAPathFindPath.h"
#include "system/world/CAPathGrid.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CPlayerStep.h"
#include "system/world/CSceneManager.h"

void RegisterCMoveMotion(lua_State*);

using engine::Vector3;

namespace {

constexpr float kDt = 1.0f / 32.0f;
constexpr int kWallLayer = 10;
constexpr int kMapLayer = 8;

// '#' wall, '.' open; one string per row (world X), characters along Z.
std::string MapText(const std::vector<std::string>& rows) {
    std::string text = "{\n";
    for (const std::string& r : rows) {
        text += "{";
        for (size_t i = 0; i < r.size(); ++i) text += std::string(i ? "," : "") + (r[i] == '#' ? "0" : "1");
        text += "},\n";
    }
    return text + "}\n";
}

std::vector<std::string> Open(int rows, int columns) {
    return std::vector<std::string>(static_cast<size_t>(rows), std::string(static_cast<size_t>(columns), '.'));
}

Vector3 Floor(float x, float z) { return {x, CSceneManager::getFloorY(x, z), z}; }

class PlayerStepTest : public uitest::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        services.bindList = [] {
            return script::BindList{{"CLuaManager", &RegisterCLuaManager}, {"CMoveMotion", &RegisterCMoveMotion}};
        };
        BuildWith(R"(
sends = {}
updates = 0
ava_move = {send = function(d) sends[#sends + 1] = string.format("%g,%g", d.pos.x, d.pos.z) end,
            UpdateMove = function() updates = updates + 1 end}
)");
        engine::LayerNames::SetLayerName(kWallLayer, "Wall");
        // The map's floor: the top of a slab at y 0.
        engine::LayerNames::SetLayerName(kMapLayer, "Map");
        auto ground = engine::GameObject::Create("ground");
        ground->SetLayer(kMapLayer);
        ground->GetTransform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize({400, 1, 400});
        CSceneManager::getInstance()->Init();
        grid = CAPathGrid::getInstance();
        ASSERT_TRUE(grid);
        grid->LAYER_WALL = kWallLayer;
        reg = CAvatarManager::getInstance();
        me = MakeAvatar("me", 1, 0.5f, 0.5f);
        reg->m_myselfAvatar = me;
        step = CPlayerStep::getInstance();
        ASSERT_TRUE(step);
        step->SetAvatar(me.get());
    }
    void TearDown() override {
        engine::LayerNames::Reset();
        CSceneManager::getInstance()->Init();  // the floor mask of the names as they were
        UIFixture::TearDown();
    }
    engine::Ref<CAvatar> MakeAvatar(const char* name, uint32_t uid, float x, float z) {
        auto go = engine::GameObject::Create(name);
        auto a = go->AddComponent<CAvatar>();
        a->setAvatarUid(uid);
        a->moveMotion->m_characterController = go->AddComponent<engine::CharacterController>();
        go->GetTransform()->SetPosition(Floor(x, z));
        return a;
    }
    // Another avatar that blocks the cell it stands on.
    engine::Ref<CAvatar> Blocker(uint32_t uid, float x, float z) {
        auto a = MakeAvatar("npc", uid, x, z);
        a->GetGameObject()->SetLayer(kWallLayer);
        reg->m_dicAvatar[uid] = a;
        return a;
    }
    void Load(const std::vector<std::string>& rows) { ASSERT_TRUE(grid->LoadGridText(MapText(rows), "t")); }
    // A frame, then the follower's late tick as the per-frame driver runs it.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Step(1, kDt);
            step->onUpdate();
        }
    }
    std::vector<Vector3> PathTo(Vector3 to) {
        auto p = CAPathFindPath::getInstance()->FindingPath(Pos(), to);
        return p ? *p : std::vector<Vector3>{};
    }
    void Walk(Vector3 to) {
        const std::vector<Vector3> path = PathTo(to);
        ASSERT_FALSE(path.empty());
        step->APathMove(path, 0, Pos());
    }
    Vector3 Pos() const { return me->m_transform->GetPosition(); }
    // The recorded reports ("x,z" times 100), cleared.
    std::vector<std::string> Sends() {
        lua_State* L = mgr->m_LuaState;
        std::vector<std::string> out;
        lua_getglobal(L, "sends");
        for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
            lua_rawgeti(L, -1, i);
            out.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        Run("sends = {}");
        return out;
    }
    static std::string Report(Vector3 p) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g,%g", static_cast<double>(p.x * 100), static_cast<double>(p.z * 100));
        return buf;
    }
    static bool SameCell(Vector3 a, Vector3 b) {
        return std::floor(a.x) == std::floor(b.x) && std::floor(a.z) == std::floor(b.z);
    }

    CAPathGrid* grid = nullptr;
    CAvatarManager* reg = nullptr;
    engine::Ref<CAvatar> me;
    CPlayerStep* step = nullptr;
};

TEST_F(PlayerStepTest, ReportPointsSplitLongLegsAndTheFirstIsAlwaysSent) {
    Load(Open(8, 8));
    struct Case {
        std::vector<Vector3> path;
        std::vector<Vector3> points;
    };
    const std::vector<Case> cases = {
        // Cells one unit apart: exactly the path's points.
        {{{1.5f, 0, 0.5f}, {2.5f, 0, 0.5f}, {3.5f, 0, 0.5f}}, {{1.5f, 0, 0.5f}, {2.5f, 0, 0.5f}, {3.5f, 0, 0.5f}}},
        // A 5-unit leg: at 2 and 4 along it, then its end.
        {{{0.5f, 0, 0.5f}, {5.5f, 0, 0.5f}}, {{0.5f, 0, 0.5f}, {2.5f, 0, 0.5f}, {4.5f, 0, 0.5f}, {5.5f, 0, 0.5f}}},
        // A 3-4-5 leg after a short one.
        {{{0.5f, 0, 1.5f}, {0.5f, 0, 0.5f}, {3.5f, 0, 4.5f}},
         {{0.5f, 0, 1.5f}, {0.5f, 0, 0.5f}, {1.7f, 0, 2.1f}, {2.9f, 0, 3.7f}, {3.5f, 0, 4.5f}}},
        // One point: nothing beyond the first report.
        {{{1.5f, 0, 0.5f}}, {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // Standing on the first point: the first report goes out at distance 0.
        me->m_transform->SetPosition(cases[i].path.front());
        step->sendMove(cases[i].path.front(), true);
        Sends();
        step->APathMove(cases[i].path, 0, Pos());
        EXPECT_EQ(Sends(), std::vector<std::string>{Report(cases[i].path.front())});
        ASSERT_EQ(step->sendPath.size(), cases[i].points.size());
        for (size_t k = 0; k < cases[i].points.size(); ++k) {
            EXPECT_NEAR(step->sendPath[k].x, cases[i].points[k].x, 1e-5f) << k;
            EXPECT_NEAR(step->sendPath[k].z, cases[i].points[k].z, 1e-5f) << k;
        }
        EXPECT_EQ(step->endPos, cases[i].path.back());
        EXPECT_EQ(step->targetPos, cases[i].path.front());
    }
    step->APathMove({}, 0, Pos());
    EXPECT_EQ(step->endPos, Vector3::zero());
    EXPECT_FALSE(step->isRun);
}

TEST_F(PlayerStepTest, AnUnforcedReportNeedsAMoveOfPointThreeToTwo) {
    struct Case {
        Vector3 to;
        bool sent;
    };
    const std::vector<Case> cases = {
        {{0.28125f, 0, 0}, false}, {{0.3125f, 0, 0}, true},   {{2, 0, 0}, true},
        {{2.03125f, 0, 0}, false}, {{0, 0.25f, 0.25f}, true},  // 0.354 in 3D, 0.25 on the ground
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.x + c.to.z);
        step->sendMove(Vector3::zero(), true);
        Sends();
        step->sendMove(c.to, false);
        EXPECT_EQ(Sends().size(), c.sent ? 1u : 0u);
        EXPECT_EQ(step->prePos, c.sent ? c.to : Vector3::zero());
    }
    step->sendMove({1, 2, 3}, true);
    lua_State* L = mgr->m_LuaState;
    Run("last = nil ava_move.send = function(d) last = d.pos end");
    step->sendMove({1.5f, 2, 3}, false);
    Run("lastText = string.format('%g %g %g', last.x, last.y, last.z)");
    lua_getglobal(L, "lastText");
    EXPECT_STREQ(lua_tostring(L, -1), "150 200 300");
    lua_pop(L, 1);
}

TEST_F(PlayerStepTest, EachPointIsReportedAsThePreviousIsReachedAndUpdatesRunUntilCleared) {
    Load(Open(8, 3));
    const std::vector<Vector3> path = PathTo(Floor(5.5f, 0.5f));
    ASSERT_EQ(path.size(), 5u);
    step->APathMove(path, 0, Pos());
    EXPECT_EQ(Sends(), std::vector<std::string>{Report(path[0])});
    std::vector<std::string> reports;
    std::vector<float> reportedAt;
    for (int i = 0; i < 60; ++i) {
        Tick();
        for (const std::string& s : Sends()) reports.push_back(s), reportedAt.push_back(Pos().x);
    }
    std::vector<std::string> want;
    for (size_t k = 1; k < path.size(); ++k) want.push_back(Report(path[k]));
    EXPECT_EQ(reports, want);
    // Each within half a unit of the point before it.
    for (size_t k = 0; k < reportedAt.size(); ++k) EXPECT_LT(std::fabs(reportedAt[k] - path[k].x), 0.5f) << k;
    EXPECT_NEAR(Pos().x, 5.5f, 1e-4f);
    EXPECT_TRUE(me->moveMotion->IsMoveStop());
    // The end of the path clears nothing: the scripts are told every frame.
    EXPECT_EQ(Global("updates"), 60);
    step->ClearPath();
    Tick(3);
    EXPECT_EQ(Global("updates"), 60);
    step->isCallLua = false;
    step->APathMove(PathTo(Floor(0.5f, 0.5f)), 0, Pos());
    Tick(3);
    EXPECT_EQ(Global("updates"), 60);
}

TEST_F(PlayerStepTest, AnOccupiedDestinationIsWalkedAroundAndReturnedToWhenFree) {
    Load(Open(10, 6));
    const Vector3 dest = Floor(6.5f, 2.5f);
    Walk(dest);
    auto npc = Blocker(9, 30, 30);
    Tick(4);
    npc->m_transform->SetPosition(dest);
    Tick(60);
    EXPECT_EQ(step->endPos, dest);  // still aimed at the first destination
    const Vector3 held = Pos();
    EXPECT_FALSE(SameCell(held, dest));
    EXPECT_LE(std::max(std::fabs(std::floor(held.x) - 6), std::fabs(std::floor(held.z) - 2)), 1.0f);
    EXPECT_TRUE(me->moveMotion->IsMoveStop());
    npc->m_transform->SetPosition(Floor(30, 30));
    Tick(30);
    EXPECT_TRUE(SameCell(Pos(), dest));
    EXPECT_NEAR(Pos().x, dest.x, 1e-4f);
    EXPECT_NEAR(Pos().z, dest.z, 1e-4f);
}

TEST_F(PlayerStepTest, ABlockedNextPointHoldsThePlayerUntilItFrees) {
    // A corridor along X at Z 1, walls on both sides.
    Load(std::vector<std::string>(9, "#.#"));
    const Vector3 dest = Floor(8.5f, 1.5f);
    const Vector3 blocked = Floor(4.5f, 1.5f);
    // Taken before the player comes near, or just as it heads into the cell
    // (its collider keeps the player out).
    for (bool late : {false, true}) {
        SCOPED_TRACE(late);
        me->m_transform->SetPosition(Floor(0.5f, 1.5f));
        Walk(dest);
        auto npc = Blocker(9, late ? 30.0f : blocked.x, late ? 30.0f : blocked.z);
        if (late) {
            for (int i = 0; i < 60 && !(step->targetPos == blocked && me->moveMotion->moveTarget() == blocked); ++i)
                Tick();
            ASSERT_EQ(step->targetPos, blocked);
            npc->m_transform->SetPosition(blocked);
        }
        Tick(40);
        EXPECT_TRUE(me->moveMotion->pause);
        const Vector3 held = Pos();
        EXPECT_LE(held.x, blocked.x + 1e-4f);
        Tick(10);
        EXPECT_EQ(Pos(), held);
        EXPECT_EQ(step->targetPos, blocked);
        npc->m_transform->SetPosition(Floor(30, 30));
        Tick(1);
        EXPECT_FALSE(me->moveMotion->pause);  // released in the first free frame
        Tick(60);
        EXPECT_NEAR(Pos().x, dest.x, 1e-4f);
        reg->m_dicAvatar.erase(9);
    }
}

TEST_F(PlayerStepTest, APausedPlayerReportsItsHoldPointAndNeverTheOrigin) {
    Load(Open(8, 3));
    for (bool withPoint : {true, false}) {
        SCOPED_TRACE(withPoint);
        me->m_transform->SetPosition(Floor(0.5f, 0.5f));
        Walk(Floor(5.5f, 0.5f));
        const Vector3 hold = withPoint ? Floor(1.5f, 1.5f) : Vector3::zero();
        ASSERT_EQ(hold.y, 0);
        Tick(1);
        Sends();
        // The scripts hold the player each frame.
        for (int i = 0; i < 30 && step->targetPos != hold; ++i) {
            step->WaitPath(true);
            me->moveMotion->pausePoint = hold;
            Tick();
        }
        EXPECT_EQ(step->targetPos, hold);
        const std::vector<std::string> sent = Sends();
        if (withPoint)
            EXPECT_EQ(sent, std::vector<std::string>{Report(hold)});
        else
            EXPECT_TRUE(sent.empty()) << sent.front();
    }
}

TEST_F(PlayerStepTest, TheListItAlreadyHoldsKeepsItsPoints) {
    Load(Open(8, 3));
    Walk(Floor(5.5f, 0.5f));
    const std::vector<Vector3> held = step->movePath;
    step->APathMove(step->movePath, 0, Pos());
    EXPECT_EQ(step->movePath, held);
    EXPECT_TRUE(step->isRun);
    EXPECT_EQ(step->endPos, held.back());
    Tick(60);
    EXPECT_NEAR(Pos().x, 5.5f, 1e-4f);
}

TEST_F(PlayerStepTest, AnUnreachableFreeCellNearABlockedDestinationIsNotSearchedEveryFrame) {
    // The destination far from the player (outside the obstacle window),
    // taken by an occupant, with a closed ring two cells out: every ring-1
    // cell is free but cannot be reached. The player walks on meanwhile.
    Load(Open(60, 60));
    const Vector3 dest = Floor(50.5f, 50.5f);
    Walk(dest);
    grid->changeItemWall(grid->getItem(dest), true);
    grid->changeItemUID(grid->getItem(dest), 77);
    std::vector<CAPathGrid::Node> ring;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dz = -2; dz <= 2; ++dz)
            if (std::max(std::abs(dx), std::abs(dz)) == 2) ring.push_back(grid->Cell(50 + dx, 50 + dz)->Handle());
    for (const auto& n : ring) grid->changeItemWall(n, true);
    Tick(1);
    const uint64_t first = step->searchCount;
    EXPECT_GE(first, 1u);
    Tick(20);
    EXPECT_EQ(step->searchCount, first);
    // The ring opens: the next frame searches again and finds a way in.
    grid->changeItemWall(ring.front(), false);
    Tick(1);
    EXPECT_GT(step->searchCount, first);
    const Vector3 target = me->moveMotion->endPoint();
    EXPECT_FALSE(SameCell(target, dest));
    EXPECT_LE(std::max(std::fabs(std::floor(target.x) - 50), std::fabs(std::floor(target.z) - 50)), 1.0f);
}

TEST_F(PlayerStepTest, ScriptsDriveAMovementOfTheirOwn) {
    auto go = engine::GameObject::Create("walker");
    go->GetTransform()->SetPosition(Floor(0, 0));
    Run(R"(
m = CMoveMotion()
m.avatar = GameObject.Find("walker")
m.m_callBack = function(p) done = p end
m.callBackParam = "arrived"
refused = tostring(m:setMovePath({}, 0, 0))
m:setMovePath({Vector3(1, 0, 0), Vector3(2, 0, 0)}, 0, 2)
left, last, stopped = #m.movePath, m.endPoint.x, tostring(m.IsMoveStop)
m:Charge(Vector3(0, 5, 1.5), 8, 0)
)");
    EXPECT_EQ(GlobalText("refused"), "false");
    EXPECT_EQ(Global("left"), 1);
    EXPECT_EQ(Global("last"), 2);
    EXPECT_EQ(GlobalText("stopped"), "false");
    for (int i = 0; i < 12 && GlobalText("done") == "<nil>"; ++i) {
        Step(1, kDt);
        Run("m:onUpdate()");
    }
    EXPECT_EQ(GlobalText("done"), "arrived");
    EXPECT_EQ(go->GetTransform()->GetPosition(), Floor(0, 1.5f));
    Run("m.callBackParam = 'again' m.m_callBack = function(p) done = p end m:reset() m:MoveComplete()");
    EXPECT_EQ(GlobalText("done"), "arrived");  // reset dropped the callback
}

TEST_F(PlayerStepTest, AMissingAvatarIsRefused) {
    step->SetAvatar(nullptr);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "CPlayerStep.setAvatar():Avatar is Null"));
    EXPECT_EQ(step->GetAvatar(), me.get());
}

}  // namespace
