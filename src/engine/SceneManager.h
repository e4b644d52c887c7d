#pragma once
// Scene loading in single mode. A scene is an object document registered in
// memory, held by a loaded scene bundle, or found at "<scenes root>/<name>.json". LoadScene destroys every
// root object not marked DontDestroyOnLoad, builds the scene (every Awake
// before any Start), then delivers OnSceneLoaded(buildIndex) to every live
// component. Inside a frame the load happens at the end of the frame (step 9);
// outside a frame at once.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Scene.h"
#include "engine/Task.h"

namespace engine {

// A scene load in progress: progress 0.9 once the document is found and
// queued, 1 when the scene is built (at the end of a frame). co_await-able
// through Until.
class SceneLoadOperation : public Pending {
public:
    bool IsDone() const override { return m_done; }
    float GetProgress() const { return m_progress; }
    const std::string& GetSceneName() const { return m_name; }

private:
    friend class SceneManager;
    std::string m_name;
    float m_progress = 0;
    bool m_done = false;
};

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
    // Finds the scene now and builds it at the end of the next frame (of this
    // frame when called inside one); null (with an error log) when unknown.
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
    static Scene GetActiveScene();
    static int GetLoadCount();

    static void Reset();

private:
    friend class Engine;
    static void ProcessPendingLoads();
    static void DoLoad(const std::string& name, const nlohmann::json& doc);
};

}  // namespace engine
