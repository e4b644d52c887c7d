#pragma once
// Scene loading in single mode. A scene is an object document found at
// "<scenes root>/<name>.json" or registered in memory. LoadScene destroys every
// root object not marked DontDestroyOnLoad, builds the scene (every Awake
// before any Start), then delivers OnLevelWasLoaded(buildIndex) to every live
// component. Inside a frame the load happens at the end of the frame (step 9);
// outside a frame at once.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Scene.h"

namespace engine {

class SceneManager {
public:
    // Defaults to "<Resources root>/scenes".
    static void SetScenesRoot(const std::string& dir);
    static std::string GetScenesRoot();
    static void RegisterScene(const std::string& name, nlohmann::json document);
    // Build indexes in this order; scenes not listed get the next free index
    // when first registered or loaded.
    static void SetBuildScenes(const std::vector<std::string>& names);
    static int GetBuildIndex(std::string_view name);  // -1 when unknown

    // False (with an error log) for an unknown or malformed scene.
    static bool LoadScene(std::string_view name);
    static bool LoadScene(int buildIndex);
    static Scene GetActiveScene();
    static int GetLoadCount();

    static void Reset();

private:
    friend class Engine;
    static void ProcessPendingLoads();
    static void DoLoad(const std::string& name, const nlohmann::json& doc);
};

}  // namespace engine
