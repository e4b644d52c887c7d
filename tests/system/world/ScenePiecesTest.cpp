// The scene manager's bundle loads, preloads and floor rays against real
// colliders, and the scene components beside it (light maps, skybox, movie).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/AssetBundle.h"
#include "engine/BundleArchive.h"
#include "engine/HeightFieldCollider.h"
#include "engine/LayerNames.h"
#include "engine/LightmapSettings.h"
#include "engine/MeshCollider.h"
#include "engine/MoviePlayer.h"
#include "engine/RenderSettings.h"
#include "engine/SceneManager.h"
#include "system/assets/AssetsFixture.h"
#include "system/world/CMovieManager.h"
#include "system/world/CSceneManager.h"
#include "system/world/CamCtrl.h"
#include "system/world/SceneLightMapSetting.h"
#include "system/world/SkyboxPlayer.h"
#include "toolkit/ToolkitComponents.h"
#include "toolkit/render/UIAtlas.h"

using engine::Vector3;
using nlohmann::json;

namespace {

// Runs the scene manager and the components beside it against bundles, colliders and files that
// the tests build themselves. Bundle bytes are written in memory and stored under a local name, a
// manager call starts the load, and frames are stepped until its result shows up. A scene load has
// two stages: the level becomes active, then onSceInitialized reports it ready, and the load stays
// open until that report. The manager singletons are dropped around the tests, because pools aside
// they hold the state that one test could pass on to the next.
class ScenePiecesTest : public assetstest::AssetsFixture {
protected:
    // The camera is marked to survive level changes, since the bundle test loads a new scene
    // during its run. Dropping both instances makes the next getInstance build a fresh manager.
    void SetUp() override {
        AssetsFixture::SetUp();
        engine::GameObject::DontDestroyOnLoad(camera);
        CSceneManager::g_instance.reset();
        CMovieManager::g_instance.reset();
    }
    // CamCtrl is reset here as well because the load test switches it off and on. The singletons
    // go before the base fixture takes down what they were built on.
    void TearDown() override {
        CSceneManager::g_instance.reset();
        CMovieManager::g_instance.reset();
        CamCtrl::g_instance.reset();
        AssetsFixture::TearDown();
    }
    // Bundle and scene share one name, which lets a test request the bundle and then wait for an
    // active scene of that name. A write failure is recorded with EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    static std::string SceneBundle(const std::string& name, const std::string& objectName) {
        engine::BundleWriter w(name, engine::BundleKind::Scene);
        w.AddScene(name, json{{"objects", json::array({json{{"name", objectName}}})}});
        std::string bytes, error;
        EXPECT_TRUE(w.WriteMemory(bytes, error)) << error;
        return bytes;
    }
};

TEST_F(ScenePiecesTest, BundleSceneLoadReportsProgressAndUnloadsTheBundleKeepingItsObjects) {
    PutLocal("lv_town", SceneBundle("lv_town", "town_square"));
    CSceneManager* mgr = CSceneManager::getInstance();
    ASSERT_TRUE(mgr);
    // Switched on first, so the check after loadSceneAsync proves that the load itself turned it
    // off.
    CamCtrl::getInstance()->SetEnabled(true);
    std::vector<float> progress;
    mgr->loadSceneAsync("lv_town", [&](float p, const std::string&) { progress.push_back(p); });
    EXPECT_FALSE(CamCtrl::getInstance()->IsEnabled());  // the follow camera waits for the scene
    ASSERT_TRUE(FramesUntil([&] { return engine::SceneManager::GetActiveScene().name == "lv_town"; }));
    Step(2);
    EXPECT_TRUE(mgr->IsLoading());  // until the level-loaded report
    for (float p : progress) EXPECT_TRUE(p >= 0 && p <= 1) << p;
    // The count is taken before the report so that onSceInitialized can be shown to add exactly
    // one callback, the final 1.0.
    const size_t reported = progress.size();
    mgr->onSceInitialized();
    EXPECT_FALSE(mgr->IsLoading());
    ASSERT_EQ(progress.size(), reported + 1);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_TRUE(CamCtrl::getInstance()->IsEnabled());
    // The bundle is gone once the load ends, yet town_square is still in the scene: unloading must
    // not take the created objects with it.
    EXPECT_FALSE(engine::AssetBundle::FindLoaded("lv_town"));
    EXPECT_TRUE(engine::GameObject::Find("town_square"));

    // A bundle that is not there ends the load with an error, input given back.
    std::vector<float> failed;
    mgr->loadSceneAsync("lv_nowhere", [&](float p, const std::string&) { failed.push_back(p); });
    ASSERT_TRUE(FramesUntil([&] { return !mgr->IsLoading(); }));
    ASSERT_FALSE(failed.empty());
    // -1 lies outside the 0 to 1 progress range, so a callback can tell failure from progress. The
    // last entry is checked because progress may have been reported before the failure.
    EXPECT_FLOAT_EQ(failed.back(), -1.0f);
    EXPECT_TRUE(CamCtrl::getInstance()->IsEnabled());
}

TEST_F(ScenePiecesTest, PreloadsPoolCopiesCacheUiPiecesAndSkipWhatFailed) {
    // The ui_bag template names its component by the type string "UIAtlas", which has to be
    // registered before the template is loaded.
    toolkit::RegisterToolkitComponents();
    PutLocal("npc_1", TemplateBundle("npc_1"));
    PutLocal("ava_p_body", TemplateBundle("ava_p_body"));
    {
        engine::BundleWriter w("ui_bag", engine::BundleKind::Asset);
        int id =
            w.AddTemplate("ui_bag", json{{"name", "ui_bag"}, {"components", json::array({{{"type", "UIAtlas"}}})}});
        w.SetMainAsset(id, engine::AssetKind::Template);
        std::string bytes, error;
        ASSERT_TRUE(w.WriteMemory(bytes, error)) << error;
        PutLocal("ui_bag", bytes);
    }
    CSceneManager* mgr = CSceneManager::getInstance();
    std::vector<std::string> heard;
    auto cb = [&](const script::Value& n) { heard.push_back(n.AsString()); };
    // Counts may arrive as text or as numbers, and the callback is handed the count of the entry
    // that finished. The text "3" asks for three copies, while "x" is no count and gives no
    // callback.
    mgr->preLoadRes({{"npc_1", script::Value("3")},
                     {"ava_p_body", script::Value(2)},
                     {"npc_gone", script::Value(1)},
                     {"npc_bad", script::Value("x")}},
                    cb, false);
    ASSERT_TRUE(FramesUntil([&] { return heard.size() >= 2; }));
    // Two callbacks end the wait; the extra frames give a wrong third one time to arrive. The list
    // is then sorted because loads may finish in either order.
    Step(5);
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"2", "3"}));  // neither the missing nor the bad one
    auto* pool = CLoader::CPoolManager::GetInstance();
    const auto& idle = pool->GetGameObjectPool();
    ASSERT_TRUE(idle.count("npc_1"));
    EXPECT_EQ(idle.at("npc_1").size(), 3u);
    for (const auto& go : idle.at("npc_1")) {
        EXPECT_EQ(go->GetName(), "npc_1");
        EXPECT_FALSE(go->GetActiveSelf());
    }
    // ava_p_body did report its count of 2, so it was loaded, but it leaves no idle copies in the
    // pool.
    EXPECT_FALSE(idle.count("ava_p_body"));
    EXPECT_FALSE(idle.count("npc_gone"));

    std::vector<std::string> ui;
    mgr->PreLoadUIRes({{"ui_bag", script::Value(1)}}, [&](const script::Value& n) { ui.push_back(n.AsString()); });
    ASSERT_TRUE(FramesUntil([&] { return !ui.empty(); }));
    EXPECT_EQ(ui, std::vector<std::string>{"1"});
    // UI pieces are looked up by name among the kept objects, and the entry is the UIAtlas
    // component rather than a pooled copy.
    EXPECT_TRUE(pool->GetDontDestroyObj("ui_bag").As<toolkit::UIAtlas>());
}

TEST_F(ScenePiecesTest, FloorHeightComesFromAMapColliderBelowAndIgnoresOtherLayers) {
    // The layer must have its name before the manager is built, because the layer is looked up
    // during Init.
    ASSERT_TRUE(engine::LayerNames::SetLayerName(9, "Map"));
    CSceneManager::g_instance.reset();
    ASSERT_TRUE(CSceneManager::getInstance());  // Init picks up the "Map" layer
    auto terrain = engine::GameObject::Create("terrain");
    terrain->SetLayer(9);
    terrain->GetTransform()->SetPosition({0, 2, 0});
    auto field = terrain->AddComponent<engine::HeightFieldCollider>();
    field->SetResolution(2, 2);
    field->SetSize({100, 1, 100});
    // The first two heights lie at z 0 and the last two at z 100, on a base of y 2. At z 50 the
    // floor is 2 + 4 * 0.5 = 4, and at z 25 it is 2 + 4 * 0.25 = 3.
    field->SetHeights({0, 0, 4, 4});  // rising from y 2 at z 0 to y 6 at z 100
    // A roof on another layer is not the floor.
    auto roof = engine::GameObject::Create("roof");
    // The roof spans -10 to 110 in x and z at height 50, so it hangs over both queries on the
    // field. A ray that did not filter by layer could return 50 there.
    roof->GetTransform()->SetPosition({50, 50, 50});
    auto mesh = roof->AddComponent<engine::MeshCollider>();
    auto quad = engine::MakeRef<engine::Mesh>("quad");
    quad->vertices = {{-60, 0, -60}, {60, 0, -60}, {60, 0, 60}, {-60, 0, 60}};
    quad->triangles = {0, 1, 2, 0, 2, 3};
    mesh->SetSharedMesh(quad);

    EXPECT_NEAR(CSceneManager::getFloorY(10, 50), 4.0f, 1e-4f);
    EXPECT_NEAR(CSceneManager::getFloorY(90, 25), 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(CSceneManager::getFloorY(150, 50), CSceneManager::kDefaultFloorY);  // off the field
}

TEST_F(ScenePiecesTest, LightMapsSkyboxAndMovie) {
    auto tex = [](const char* n) { return engine::MakeRef<engine::Texture2D>(n, 4, 4); };
    auto go = engine::GameObject::Create("lights");
    // Adding a component to an active object wakes it at once, before its fields are set. Keeping
    // the object inactive delays the wake until the maps and mode are in place.
    go->SetActive(false);
    auto setting = go->AddComponent<SceneLightMapSetting>();
    setting->lightmapFar = {tex("far0"), tex("far1")};
    setting->lightmapNear = {tex("near0")};
    setting->mode = engine::LightmapsMode::CombinedDirectional;
    go->SetActive(true);  // wakes
    const auto& maps = engine::LightmapSettings::GetLightmaps();
    // The far list sets the number of entries. With two far maps and one near map, the second
    // entry has a colour map and no direction map.
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0].lightmapColor->GetName(), "far0");
    EXPECT_EQ(maps[0].lightmapDir->GetName(), "near0");
    EXPECT_EQ(maps[1].lightmapColor->GetName(), "far1");
    EXPECT_FALSE(maps[1].lightmapDir);
    EXPECT_EQ(engine::LightmapSettings::GetLightmapsMode(), engine::LightmapsMode::CombinedDirectional);
    // No maps at all: the mode changes, the installed maps stay.
    auto bare = engine::GameObject::Create("bare");
    bare->SetActive(false);
    bare->AddComponent<SceneLightMapSetting>();
    bare->SetActive(true);
    EXPECT_EQ(engine::LightmapSettings::GetLightmapsMode(), engine::LightmapsMode::NonDirectional);
    EXPECT_EQ(engine::LightmapSettings::GetLightmaps().size(), 2u);

    auto skyGo = engine::GameObject::Create("sky");
    skyGo->SetActive(false);
    auto sky = skyGo->AddComponent<SkyboxPlayer>();
    sky->matSkyBox = engine::MakeRef<engine::Material>("night");
    skyGo->SetActive(true);
    ASSERT_TRUE(engine::RenderSettings::GetSkybox());
    EXPECT_EQ(engine::RenderSettings::GetSkybox()->GetName(), "night");
    sky->SetEnabled(false);
    EXPECT_FALSE(engine::RenderSettings::GetSkybox());

    // One byte is enough, since PlayMovie is expected to find the file and pass on its path, not
    // to read the film. "credits" has no file and returns false.
    std::ofstream(std::filesystem::path(readonly.Path()) / "opening.mp4") << "x";
    CMovieManager* movies = CMovieManager::getInstance();
    ASSERT_TRUE(movies);
    EXPECT_TRUE(movies->PlayMovie("opening"));
    EXPECT_EQ(engine::MoviePlayer::GetLastRequest().path, "opening.mp4");
    EXPECT_EQ(engine::MoviePlayer::GetLastRequest().controls, engine::FullScreenMovieControlMode::Hidden);
    EXPECT_FALSE(movies->PlayMovie("credits"));
}

}  // namespace
