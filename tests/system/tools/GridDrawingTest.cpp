// The grid debug drawing on small worlds with known walls and heights: the
// sampled scene grid (rays on "monsterArea", then "Map") and the walk grid's
// boxes read through the script loader from a password zip made by the zip
// command, with the window around the local player.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "engine/Application.h"
#include "engine/BoxCollider.h"
#include "engine/DebugDraw.h"
#include "engine/GameObject.h"
#include "engine/LayerNames.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"
#include "system/lua/LuaManagerFixture.h"
#include "system/tools/GizmosMap.h"
#include "system/tools/SceneGridDrawer.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarManager.h"

using engine::Color;
using engine::DebugDraw;
using engine::Vector3;

namespace {

constexpr int kMonsterArea = 10, kMap = 11;

class GridDrawing : public LuaManagerFixture {
protected:
    void SetUp() override {
        LuaManagerFixture::SetUp();
        engine::Application::SetPlatform(engine::RuntimePlatform::WindowsEditor);
        ASSERT_TRUE(engine::LayerNames::SetLayerName(kMap, "Map"));
    }
    // A box collider on a layer whose top face is at `top`.
    engine::Ref<engine::GameObject> Ground(int layer, float x0, float z0, float x1, float z1, float top) {
        auto go = engine::GameObject::Create("ground");
        go->SetLayer(layer);
        go->GetTransform()->SetPosition({(x0 + x1) / 2, top - 0.5f, (z0 + z1) / 2});
        go->AddComponent<engine::BoxCollider>()->SetSize({x1 - x0, 1, z1 - z0});
        return go;
    }
    // Shapes of the last pass by colour and kind: "green wire", "red solid".
    std::map<std::string, int> Tally() const {
        std::map<std::string, int> out;
        for (const auto& s : DebugDraw::Shapes()) {
            const std::string colour = s.color == Color::green() ? "green" : s.color == Color::red() ? "red" : "other";
            out[colour + (s.kind == DebugDraw::Kind::Cube ? " solid" : " wire")]++;
        }
        return out;
    }
};

TEST_F(GridDrawing, SceneGridSamplesWalkableBlockedAndEmptyCells) {
    ASSERT_TRUE(engine::LayerNames::SetLayerName(kMonsterArea, "monsterArea"));
    Ground(kMap, 0, 0, 10, 10, 0);                       // ground under cells 0..9
    auto area = Ground(kMonsterArea, 2, 3, 5, 6, 1.5f);  // walkable cells x 2..4, z 3..5
    auto drawer = engine::GameObject::Create("grid")->AddComponent<SceneGridDrawer>();
    drawer->radius = 12;
    Step();
    ASSERT_EQ(drawer->SampledSide(), 12);
    std::map<int, int> kinds;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            const int w = drawer->Walkable(i, j);
            ++kinds[w];
            const bool inArea = i >= 2 && i <= 4 && j >= 3 && j <= 5;
            const bool onGround = i < 10 && j < 10;
            EXPECT_EQ(w, inArea ? 1 : onGround ? 0 : -1) << i << "," << j;
            EXPECT_FLOAT_EQ(drawer->Height(i, j), inArea ? 1.5f : 0.0f) << i << "," << j;
        }
    EXPECT_EQ(kinds, (std::map<int, int>{{-1, 44}, {0, 91}, {1, 9}}));
    EXPECT_EQ(Tally(), (std::map<std::string, int>{{"green wire", 9}}));
    for (const auto& s : DebugDraw::Shapes()) {
        EXPECT_EQ(s.b, Vector3(1, 0.01f, 1));
        EXPECT_FLOAT_EQ(s.a.y, 1.5f);
    }
    // Moved ground shows only after a reset, which samples once.
    area->GetTransform()->SetPosition({7.5f, 0.5f, 7.5f});  // cells 6..8, top at 1
    Step();
    EXPECT_EQ(drawer->Walkable(3, 4), 1);
    drawer->resetNow = true;
    Step();
    EXPECT_FALSE(drawer->resetNow);
    EXPECT_EQ(drawer->Walkable(3, 4), 0);
    EXPECT_EQ(drawer->Walkable(7, 7), 1);
    EXPECT_FLOAT_EQ(drawer->Height(7, 7), 1.0f);
}

TEST_F(GridDrawing, WithoutTheWalkableLayerMapGroundIsBlockedAndNothingIsDrawn) {
    Ground(kMap, 0, 0, 4, 4, 0);
    Ground(12, 0, 0, 4, 4, 2);  // an unnamed layer is no walkable ground
    auto drawer = engine::GameObject::Create("grid")->AddComponent<SceneGridDrawer>();
    drawer->radius = 4;
    Step();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(drawer->Walkable(i, j), 0);
    EXPECT_TRUE(DebugDraw::Shapes().empty());
    // Off the editor the pass does not run at all.
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    drawer->radius = -3;
    drawer->resetNow = true;
    Step();
    EXPECT_EQ(drawer->SampledSide(), 0);
}

class GizmosMapTest : public GridDrawing {
protected:
    static constexpr const char* kPassword = "m4p#Pa55-word";
    void SetUp() override {
        GridDrawing::SetUp();
        GlobalPath::is_lua_encry = true;
        GlobalPath::set_lua_encry_key(kPassword);
        engine::SceneManager::RegisterScene("lv_test", {{"name", "lv_test"}, {"objects", nlohmann::json::array()}});
        ASSERT_TRUE(engine::SceneManager::LoadScene("lv_test"));
        Step();
    }
    // The level's grid file as the hot update stores it: a zip with the
    // traditional password, one entry of the file's own name.
    void WriteMapArchive(const std::string& level, const std::string& text) {
        support::TempDir work("mapzip");
        work.Write(level + ".lua", text);
        const std::string cmd =
            "cd '" + work.Path() + "' && zip -q -P '" + kPassword + "' archive.zip '" + level + ".lua'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        writable.Write("lua/public/map/" + level + ".lua", work.Read("archive.zip"));
    }
};

TEST_F(GizmosMapTest, CellsOfTheZippedFileNonZeroWalkableOnTheMapHeight) {
    // Row-major: rows run along x, columns along z.
    WriteMapArchive("lv_test", "return {\n{2,0,1},\n{0,0,5},\n}\n");
    engine::Resources::Register("luaScript/public/map/lv_test", "return {\n{0,0,0},\n}\n");  // not this one
    Ground(kMap, 0, 0, 2, 1, 3);  // ground at 3 under cells (0..1, 0)
    auto gizmos = engine::GameObject::Create("gizmos")->AddComponent<GizmosMap>();
    Step();
    EXPECT_EQ(gizmos->mCurrMapName, "lv_test");
    // "{2,0,1}," has four pieces: a fourth column that no value reaches.
    ASSERT_EQ(DebugDraw::Shapes().size(), 8u);
    struct Cell {
        Vector3 at;
        Color color;
    } expect[] = {{{0.5f, 3, 0.5f}, Color::green()}, {{0.5f, 3, 1.5f}, Color::red()},  // last height kept
                  {{0.5f, 0, 2.5f}, Color::green()},                                   // no ground there: 0
                  {{0.5f, 0, 3.5f}, Color::red()},   {{1.5f, 0, 0.5f}, Color::red()}, {{1.5f, 0, 1.5f}, Color::red()},
                  {{1.5f, 0, 2.5f}, Color::green()}, {{1.5f, 0, 3.5f}, Color::red()}};
    for (size_t k = 0; k < 8; ++k) {
        const auto& s = DebugDraw::Shapes()[k];
        EXPECT_EQ(s.kind, DebugDraw::Kind::Cube) << k;
        EXPECT_EQ(s.a, expect[k].at) << k;
        EXPECT_EQ(s.b, Vector3(1, 1, 1)) << k;
        EXPECT_EQ(s.color, expect[k].color) << k;
    }
}

TEST_F(GizmosMapTest, AShortFirstRowGivesAnExtraColumnThatIsNeverWalkable) {
    WriteMapArchive("lv_test", "return {\n{1,1,1},\n{1,1,1},\n}\n");
    auto gizmos = engine::GameObject::Create("gizmos")->AddComponent<GizmosMap>();
    Step();
    EXPECT_EQ(gizmos->mColumns, 4);
    EXPECT_EQ(gizmos->mRows, 2);
    EXPECT_EQ(Tally(), (std::map<std::string, int>{{"green solid", 6}, {"red solid", 2}}));
    EXPECT_TRUE(gizmos->IsWalkable(1, 2));
    EXPECT_FALSE(gizmos->IsWalkable(0, 3));
}

TEST_F(GizmosMapTest, WindowOfFortyOneCellsAroundThePlayerRedBeyondTheGrid) {
    WriteMapArchive("lv_test", "return {\n{1,0,1},\n{1,1,1},\n}\n");
    auto me = engine::GameObject::Create("me");
    me->GetTransform()->SetPosition({1.7f, 4, 0.2f});
    CAvatarManager::getInstance()->m_myselfAvatar = me->AddComponent<CAvatar>();
    engine::GameObject::Create("gizmos")->AddComponent<GizmosMap>();
    Step();
    const auto tally = Tally();
    EXPECT_EQ(tally.at("green wire"), 5);
    EXPECT_EQ(tally.at("red wire"), 41 * 41 - 5);
    // Cells -19..21 by -20..20 around cell (1, 0), flat, at the player's height.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const auto& s : DebugDraw::Shapes()) {
        if (s.kind != DebugDraw::Kind::WireCube) continue;
        EXPECT_FLOAT_EQ(s.a.y, 4.0f);
        EXPECT_EQ(s.b, Vector3(1, 0.01f, 1));
        minX = std::min(minX, s.a.x), maxX = std::max(maxX, s.a.x);
        minZ = std::min(minZ, s.a.z), maxZ = std::max(maxZ, s.a.z);
        if (s.a == Vector3(0.5f, 4, 1.5f)) {
            EXPECT_EQ(s.color, Color::red());  // the wall at (0, 1)
        }
        if (s.a == Vector3(1.5f, 4, 1.5f)) {
            EXPECT_EQ(s.color, Color::green());
        }
    }
    EXPECT_EQ(Vector3(minX, minZ, 0), Vector3(-18.5f, -19.5f, 0));
    EXPECT_EQ(Vector3(maxX, maxZ, 0), Vector3(21.5f, 20.5f, 0));
}

TEST_F(GizmosMapTest, NoFileOrABadOneDrawsNothingAndANewSceneIsReadAgain) {
    auto gizmos = engine::GameObject::Create("gizmos")->AddComponent<GizmosMap>();
    engine::GameObject::DontDestroyOnLoad(gizmos->GetGameObject());
    Step();
    EXPECT_TRUE(DebugDraw::Shapes().empty());
    EXPECT_TRUE(log.Contains("public/map/lv_test"));
    // Read once per scene: a file that appears later is not seen ...
    WriteMapArchive("lv_test", "return {\n{1,x},\n}\n");
    Step();
    EXPECT_TRUE(DebugDraw::Shapes().empty());
    // ... until the scene changes; a value that is no integer refuses the file.
    engine::SceneManager::RegisterScene("lv_two", {{"name", "lv_two"}, {"objects", nlohmann::json::array()}});
    WriteMapArchive("lv_two", "return {\n{1,x},\n}\n");
    ASSERT_TRUE(engine::SceneManager::LoadScene("lv_two"));
    Step(2);
    EXPECT_EQ(gizmos->mCurrMapName, "lv_two");
    EXPECT_TRUE(DebugDraw::Shapes().empty());
    EXPECT_TRUE(log.Contains("is not an integer"));
}

}  // namespace
