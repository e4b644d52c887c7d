#pragma once
// The scene manager: loads scenes for the scripts (progress to a script
// callback, ready once both the engine's level-loaded report and the load
// operation are done), answers the floor height at any X and Z (the level's
// height grid, else a downward ray on the "Map" layer), builds way points
// along a path, and runs the periodic full collection from its late tick.
// Enabled only while a scene load is in progress.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/SceneManager.h"
#include "engine/SwitchableComponent.h"
#include "engine/Vector3.h"
#include "system/core/callbacks/CallbackTypes.h"
#include "system/world/HeightGrid.h"

class CSceneManager : public engine::SwitchableComponent {
public:
    // The load callback: progress 0..1 and an empty text, or -1 and what failed.
    using LoadCallback = Callback<float, const std::string&>;
    // A path finder: the points from the first step to the end, or none.
    using PathFinder = std::function<std::optional<std::vector<engine::Vector3>>(engine::Vector3, engine::Vector3)>;

    static engine::Ref<CSceneManager> g_instance;
    // Added to the main camera's object when missing (runs Init).
    static CSceneManager* getInstance();

    // Frames between two full collections.
    static int32_t gcInterval;
    // The largest row or column count a height file may declare.
    static int maxGridSide;
    // The floor height where neither the grid nor the ray gives one.
    static constexpr float kDefaultFloorY = 30.0f;
    // What getNavWays searches with; unset: the walk grid's A* (CAPathFindPath).
    static PathFinder pathFinder;

    void Awake() override;
    void Init();
    void Update() override;

    // --- height grid and floor height ---
    // Reads the height grid of the loaded level; false (one error line, no
    // grid) when the name is unsafe or the file is missing or malformed.
    bool InitGrid();
    static float getFloorY(float x, float z);
    const std::optional<HeightGrid>& Grid() const { return m_grid; }
    const std::string& GridLevel() const { return sceName; }

    // --- scene loading ---
    void loadSceneAsync(const std::string& assetName, LoadCallback luaFun);
    void LoadCreateRoleSce(const std::string& sceName, LoadCallback luaFun);
    // The engine reported a level loaded.
    void onSceInitialized();
    bool IsLoading() const { return m_isLoading; }

    // --- preloading ---
    // Each table maps an asset name to a count (a decimal integer or its
    // text); the callback hears the count once per asset loaded.
    using PreloadTable = std::map<std::string, script::Value>;
    // Names starting "ava_p_" are cached as loaded; others load as copies
    // that go to the idle-object pool, count of them.
    void preLoadRes(const PreloadTable& tbl, EVENT_ELEMENT luacb, bool isCache);
    void preLoadEfxRes(const PreloadTable& tbl, bool isCache);
    // A loaded view's atlas and font stay in the keep-alive pool under its name.
    void PreLoadUIRes(const PreloadTable& tbl, EVENT_ELEMENT luacb);
    // The most copies one preload entry makes.
    static int32_t maxPreloadCopies;

    // --- way points ---
    // From the local player to tarPos: the path's points with extra points
    // every elemLen along each leg, ending at the path's last point. None
    // (nothing listed) without a path or for an elemLen that is not a
    // positive number.
    static std::optional<std::vector<engine::Vector3>> getNavWays(engine::Vector3 tarPos, float elemLen);
    // The way points of a path (first step to end) every elemLen along each leg.
    static std::optional<std::vector<engine::Vector3>> SplitWays(const std::vector<engine::Vector3>& path,
                                                                 float elemLen);

    void SetGCInterval(int32_t interval) {
        if (interval > 0) gcInterval = interval;
    }
    // Late-frame tick (called by the per-frame driver): on every frame whose
    // number is a multiple of gcInterval the loader's and Lua's full collection.
    void onUpdate();
    // Empty operations kept for their callers.
    void SkipICloud() {}
    void SetWinResolution(int32_t width, int32_t height, bool fullscreen) {
        (void)width;
        (void)height;
        (void)fullscreen;
    }

    int sceneInitializedCount = 0;
    int updateCount = 0;
    int gcCount = 0;

private:
    static float getFloorYByRay(float x, float z, float miss);
    void onSceReady();
    // Back to idle after a load ends either way; hands back the callback to tell.
    LoadCallback EndLoad();
    void onSceFailed(const std::string& why);
    void SetWorldInput(bool on);
    void onResLoaded(const std::string& name, engine::Ref<engine::Object> obj, const script::Value& count);
    void onUIResLoaded(const std::string& name, engine::Ref<engine::Object> obj, const script::Value& count);

    EVENT_ELEMENT m_resLoadLuaCb;
    EVENT_ELEMENT m_resUILoadLuaCb;
    LoadCallback m_loadFinishFunc;
    std::shared_ptr<engine::SceneLoadOperation> m_asyncOper;
    bool m_flagLvLoaded = false;
    bool m_isLoading = false;
    engine::Ref<engine::AssetBundle> m_sceneBundle;
    // Bumped by every load, so a bundle arriving for a replaced load is ignored.
    uint64_t m_loadSerial = 0;
    std::optional<HeightGrid> m_grid;
    std::string sceName;

    static int32_t m_tmpMapMask;
    static float m_tmpY;
};
