// The scene manager: the height file (good, CRLF, broken, short and long
// rows, untrusted sizes and names, retry after a failure), the floor height
// from the grid, the ray and the fallback, scene loads that succeed, fail and
// are asked for twice, and the way points along a path.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "script/LuaServer.h"
#include "support/EngineHarness.h"
#include "support/LuaFixture.h"
#include "system/core/log/DB.h"
#include "system/core/settings/GlobalPath.h"
#include "system/world/CSceneManager.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CMovieManager.h"
#include "system/world/CamCtrl.h"

void RegisterCSceneManager(lua_State* L);
void RegisterCMovieManager(lua_State* L);

using engine::Vector3;

namespace {

class SceneManagerTest : public support::EngineHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        log.SetQuiet(true);
        GlobalPath::ResetForTests();
        DB::ResetForTests();
        GlobalPath::is_lua_encry = false;
        CSceneManager::g_instance.reset();
        CSceneManager::maxGridSide = HeightGrid::kDefaultMaxSide;
        // Kept across the level changes the tests make.
        engine::GameObject::DontDestroyOnLoad(engine::GameObject::Create("Main Camera"));
        mgr = CSceneManager::getInstance();
        ASSERT_TRUE(mgr);
    }
    void TearDown() override {
        CSceneManager::g_instance.reset();
        CSceneManager::pathFinder = nullptr;
        CamCtrl::g_instance.reset();
        GlobalPath::ResetForTests();
        DB::ResetForTests();
        EngineHarness::TearDown();
    }
    // Makes `name` the loaded level (an empty scene).
    void EnterLevel(const std::string& name) {
        engine::SceneManager::RegisterScene(name, nlohmann::json::object({{"objects", nlohmann::json::array()}}));
        ASSERT_TRUE(engine::SceneManager::LoadScene(name));
        ASSERT_EQ(engine::SceneManager::GetActiveScene().name, name);
    }
    static void ShipHeights(const std::string& level, const std::string& text) {
        engine::Resources::Register("luaScript/public/map/" + level + "_height", text);
    }
    CSceneManager* mgr = nullptr;
};

// Rows X 0..2, columns Z 0..2; written as the tools write it.
const char* kCanonical = "h\n[5.5,2,-3],\n[1,0,7.25],\n[4,4,4],\nend\n";

TEST(HeightGridParse, CanonicalAndCrlfReadTheSame) {
    std::string err;
    auto lf = HeightGrid::Parse(kCanonical, "f", 4096, &err);
    ASSERT_TRUE(lf) << err;
    std::string crlf;
    for (const char* p = kCanonical; *p; ++p) {
        if (*p == '\n') crlf += '\r';
        crlf += *p;
    }
    auto cr = HeightGrid::Parse(crlf, "f", 4096, &err);
    ASSERT_TRUE(cr) << err;
    // The first row's split counts the trailing comma: four columns, the last absent.
    EXPECT_EQ(lf->Rows(), 3);
    EXPECT_EQ(lf->Columns(), 4);
    for (const auto* g : {&*lf, &*cr}) {
        EXPECT_EQ(g->Rows(), 3);
        EXPECT_EQ(g->Columns(), 4);
        EXPECT_FLOAT_EQ(g->At(0, 0), 5.5f);
        EXPECT_FLOAT_EQ(g->At(0, 2), -3.0f);
        EXPECT_FLOAT_EQ(g->At(1, 2), 7.25f);
        EXPECT_FLOAT_EQ(g->At(2, 1), 4.0f);
        EXPECT_EQ(g->At(0, 3), 0.0f);  // absent
        EXPECT_EQ(g->At(3, 0), 0.0f);  // outside
    }
}

TEST(HeightGridParse, BrokenFilesGiveNoGridAndNameTheRow) {
    struct Case {
        const char* text;
        const char* why;  // expected inside the error line
    };
    const Case cases[] = {
        {"h\n[1,2,3],\n[1,2],\n[1,2,3],\nend\n", "row 2 has 2 cells"},  // short row
        {"h\n[1,2,3],\n[1,2,3,4,5],\nend\n", "row 2 has 5 cells"},      // long row
        {"h\n[1,2,3],\n[1,x,3],\nend\n", "row 2, cell 2: 'x'"},         // not a number
        {"h\n[1,2,3],\n[1,2.5e,3],\nend\n", "row 2, cell 2"},           // trailing junk
        {"h\n[1,2,3],\n[1,nan,3],\nend\n", "row 2, cell 2"},            // not finite
        {"h\n[1,,3],\nend\n", "row 1, cell 2"},                         // empty inside
        {"h\nend\n", "no rows"},                                        // fewer than three pieces
        {"", "no rows"},
        {"h\n[1,2,3],\n[\nend\n", "row 2 is too short"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(HeightGrid::Parse(c.text, "public/map/lv_height", 4096, &err)) << c.text;
        EXPECT_NE(err.find("public/map/lv_height"), std::string::npos) << err;
        EXPECT_NE(err.find(c.why), std::string::npos) << c.text << " -> " << err;
    }
}

TEST(HeightGridParse, DimensionsAboveTheCapAreRefused) {
    std::string err;
    EXPECT_FALSE(HeightGrid::Parse("h\n[1,2,3,4],\n[1,2,3,4],\nend\n", "f", 3, &err));
    EXPECT_NE(err.find("columns, more than the cap of 3"), std::string::npos) << err;
    EXPECT_FALSE(HeightGrid::Parse("h\n[1],\n[1],\n[1],\n[1],\nend\n", "f", 3, &err));
    EXPECT_NE(err.find("4 rows, more than the cap of 3"), std::string::npos) << err;
    EXPECT_TRUE(HeightGrid::Parse("h\n[1,2],\n[1,2],\nend\n", "f", 3, &err)) << err;
}

TEST_F(SceneManagerTest, InitGridReadsTheLevelsFileAndAFailureNeverKeepsTheOldGrid) {
    EnterLevel("lv1");
    ShipHeights("lv1", kCanonical);
    ASSERT_TRUE(mgr->InitGrid());
    EXPECT_EQ(mgr->GridLevel(), "lv1");
    EXPECT_FLOAT_EQ(CSceneManager::getFloorY(0.2f, 0.9f), 5.5f);
    EXPECT_TRUE(log.Contains("InitHeightGrid Succ")) << log.Dump();

    // The next level's file is broken: no grid, one error naming file and row.
    EnterLevel("lv2");
    ShipHeights("lv2", "h\n[1,2,3],\n[1,2],\nend\n");
    EXPECT_FALSE(mgr->InitGrid());
    EXPECT_FALSE(mgr->Grid());
    EXPECT_EQ(mgr->GridLevel(), "");
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "public/map/lv2_height: row 2")) << log.Dump();
    EXPECT_FLOAT_EQ(CSceneManager::getFloorY(0.2f, 0.9f), CSceneManager::kDefaultFloorY);

    // Mended on the server: a retry on the same level reads it.
    ShipHeights("lv2", "h\n[9,9,9],\nend\n");
    ASSERT_TRUE(mgr->InitGrid());
    EXPECT_FLOAT_EQ(CSceneManager::getFloorY(0.5f, 2.5f), 9.0f);

    // A missing file clears the grid too, and a later file is still read.
    EnterLevel("lv3");
    EXPECT_FALSE(mgr->InitGrid());
    EXPECT_FALSE(mgr->Grid());
    ShipHeights("lv3", kCanonical);
    EXPECT_TRUE(mgr->InitGrid());
}

TEST_F(SceneManagerTest, LevelNamesThatWouldLeaveTheMapFolderAreRefused) {
    for (const char* name : {"../secret", "a/b", "a\\b", ".."}) {
        EnterLevel(name);
        ShipHeights(name, kCanonical);
        EXPECT_FALSE(mgr->InitGrid()) << name;
        EXPECT_FALSE(mgr->Grid()) << name;
        EXPECT_TRUE(log.Contains(engine::LogType::Error, "refused level name")) << log.Dump();
    }
}

TEST_F(SceneManagerTest, TheCapIsASetting) {
    EnterLevel("big");
    ShipHeights("big", "h\n[1,2,3],\n[1,2,3],\nend\n");
    CSceneManager::maxGridSide = 2;
    EXPECT_FALSE(mgr->InitGrid());
    CSceneManager::maxGridSide = 4;
    EXPECT_TRUE(mgr->InitGrid());
}

TEST_F(SceneManagerTest, FloorHeightOutsideTheGridDoesNotDependOnEarlierQueries) {
    EnterLevel("lv1");
    ShipHeights("lv1", kCanonical);
    ASSERT_TRUE(mgr->InitGrid());
    // No map layer here, so every ray misses.
    const float before = CSceneManager::getFloorY(-0.5f, 1.0f);    // row -1: outside
    EXPECT_FLOAT_EQ(CSceneManager::getFloorY(1.5f, 2.5f), 7.25f);  // another avatar's query
    EXPECT_FLOAT_EQ(CSceneManager::getFloorY(-0.5f, 1.0f), before);
    EXPECT_FLOAT_EQ(before, CSceneManager::kDefaultFloorY);
    EXPECT_FLOAT_EQ(CSceneManager::getFloorY(100.0f, 1.0f), CSceneManager::kDefaultFloorY);
    EXPECT_FLOAT_EQ(CSceneManager::getFloorY(std::numeric_limits<float>::quiet_NaN(), 1.0f),
                    CSceneManager::kDefaultFloorY);
    // A cell holding 0 or 1 has no height: the ray decides, and its miss keeps the cell's value.
    EXPECT_FLOAT_EQ(CSceneManager::getFloorY(1.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(CSceneManager::getFloorY(1.0f, 1.0f), 0.0f);
}

TEST_F(SceneManagerTest, BuiltInLoadsSucceedFailAndAreAskedForTwice) {
    engine::SceneManager::RegisterScene("role", nlohmann::json::object({{"objects", nlohmann::json::array()}}));
    std::vector<float> first, second;
    std::vector<std::string> errors;
    mgr->LoadCreateRoleSce("role", [&](float p, const std::string& e) { first.push_back(p), errors.push_back(e); });
    // Asked for again before it is done: the second callback replaces the first.
    mgr->LoadCreateRoleSce("role", [&](float p, const std::string& e) { second.push_back(p), errors.push_back(e); });
    EXPECT_TRUE(mgr->IsLoading());
    ASSERT_TRUE(StepUntil([&] { return engine::SceneManager::GetActiveScene().name == "role"; }, 10));
    EXPECT_TRUE(mgr->IsLoading());  // the level-loaded report has not come yet
    mgr->onSceInitialized();
    EXPECT_FALSE(mgr->IsLoading());
    EXPECT_TRUE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_FLOAT_EQ(second.back(), 1.0f);
    EXPECT_FALSE(mgr->GetEnabled());

    // An unknown scene ends the load at once with an error, input given back.
    CamCtrl::getInstance()->SetEnabled(false);
    std::vector<float> failed;
    std::string why;
    mgr->LoadCreateRoleSce("nowhere", [&](float p, const std::string& e) { failed.push_back(p), why = e; });
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_FLOAT_EQ(failed[0], -1.0f);
    EXPECT_NE(why.find("nowhere"), std::string::npos) << why;
    EXPECT_FALSE(mgr->IsLoading());
    EXPECT_TRUE(CamCtrl::getInstance()->IsEnabled());
}

TEST_F(SceneManagerTest, ScriptsSeeWayPointTablesTheLoadStateAndTheMovie) {
    support::LuaFixture lua;
    for (const auto& entry : script::LuaServer::EngineBindList()) entry.fn(lua.L());
    RegisterCSceneManager(lua.L());
    RegisterCMovieManager(lua.L());
    auto go = engine::GameObject::Create("me");
    auto me = go->AddComponent<CAvatar>();
    me->m_transform = engine::Ref<engine::Transform>(go->GetTransform());
    CAvatarManager::getInstance()->m_myselfAvatar = me;
    const int32_t interval = CSceneManager::gcInterval;
    CSceneManager::pathFinder = [](Vector3, Vector3 e) {
        return std::optional<std::vector<Vector3>>({{0, 0, 0}, {e.x, 0, e.z}});
    };
    EXPECT_EQ(lua.Run(R"(
        local t = CSceneManager.getNavWays(Vector3(5, 0, 0), 2)
        assert(t.ret == true, "ret")
        assert(#t == 4, "count " .. #t)
        assert(t[2].x == 2 and t[3].x == 4 and t[4].x == 5, "points")
        local none = CSceneManager.getNavWays(Vector3(5, 0, 0), 0)
        assert(next(none) == nil, "a zero length gives an empty table")
        local m = CSceneManager.getInstance()
        assert(m == CSceneManager.g_instance and m.IsLoading == false)
        m:SetGCInterval(-5)
        assert(type(CSceneManager.getFloorY(1, 1)) == "number")
        assert(CMovieManager.getInstance():PlayMovie("absent") == false)
    )"),
              "");
    EXPECT_EQ(CSceneManager::gcInterval, interval);
    CAvatarManager::g_instance.reset();
}

TEST(SceneManagerWays, WayPointsEndAtTheTargetAndRefuseBadLengths) {
    const std::vector<Vector3> legOf5{{0, 0, 0}, {5, 0, 0}};
    auto ways = CSceneManager::SplitWays(legOf5, 2);
    ASSERT_TRUE(ways);
    ASSERT_EQ(ways->size(), 4u);
    EXPECT_EQ((*ways)[1], Vector3(2, 0, 0));
    EXPECT_EQ((*ways)[2], Vector3(4, 0, 0));
    EXPECT_EQ((*ways)[3], Vector3(5, 0, 0));
    // An exact multiple lists the end once.
    ways = CSceneManager::SplitWays({{0, 0, 0}, {4, 0, 0}}, 2);
    ASSERT_TRUE(ways);
    EXPECT_EQ(ways->size(), 3u);
    EXPECT_EQ(ways->back(), Vector3(4, 0, 0));
    // A single point (the target one cell away) is listed.
    ways = CSceneManager::SplitWays({{1.5f, 0, 0.5f}}, 2);
    ASSERT_TRUE(ways);
    ASSERT_EQ(ways->size(), 1u);
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_FALSE(CSceneManager::SplitWays(legOf5, bad)) << bad;
    EXPECT_FALSE(CSceneManager::getNavWays({3, 0, 3}, 0.0f));
}

}  // namespace
