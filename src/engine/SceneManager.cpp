/*
 * Finds scene documents and swaps the running scene for a new one. LoadScene and LoadSceneAsync
 * look up and check the document at once, so a bad name fails at the call; the build then goes
 * through DoLoad, either directly or from the pending queue that ProcessPendingLoads drains.
 * Registered scenes, build order, active scene and queue share one state object, which Reset
 * replaces whole.
 */
#include "engine/SceneManager.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/AssetBundle.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/JsonDocument.h"
#include "engine/Log.h"
#include "engine/ObjectDocument.h"
#include "engine/Resources.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Holds its own copy of the document, so registering the name again before the build does not
// change what is built. The op is null for a LoadScene call made inside a frame.
struct PendingLoad {
    std::string name;
    nlohmann::json doc;
    std::shared_ptr<SceneLoadOperation> op;
};

struct SceneState {
    std::string root;  // empty: under the resources root
    std::map<std::string, nlohmann::json, std::less<>> registered;
    // A scene's build index is its position in this list.
    std::vector<std::string> buildOrder;
    Scene active;
    std::vector<PendingLoad> pending;
    int loads = 0;
};

SceneState& S() {
    static SceneState s;
    return s;
}

// Unlike GetBuildIndex this adds unknown names: with the order {a, b}, asking for c appends it and
// returns 2.
int IndexFor(const std::string& name) {
    auto& order = S().buildOrder;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == name) return static_cast<int>(i);
    }
    order.push_back(name);
    return static_cast<int>(order.size() - 1);
}

// Tries registered scenes, then asset bundles, then the file under the scenes root, so a
// registered scene hides a file of the same name.
bool FindDocument(std::string_view name, nlohmann::json& doc) {
    auto& s = S();
    if (auto it = s.registered.find(name); it != s.registered.end()) {
        doc = it->second;
        return true;
    }
    if (AssetBundle::FindSceneDocument(name, doc)) return true;
    // The name becomes part of a file path from here on, whereas a registered name is matched as a
    // plain key and may hold other characters.
    if (!Resources::IsSafeRelativePath(name)) {
        Log::Error("Scene name '" + std::string(name) + "' is not a valid scene name");
        return false;
    }
    fs::path file = fs::path(SceneManager::GetScenesRoot()) / (std::string(name) + ".json");
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded: it is not registered and '" + file.string() +
                   "' does not exist");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string reason = "not a JSON object";
    doc = JsonDocument::Parse<nlohmann::json>(ss.str(), &reason);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded: '" + file.string() +
                   "' is not a JSON object document (" + reason + ")");
        return false;
    }
    return true;
}

}  // namespace

// The order matters. The old roots go first, and the active scene and load count are set before
// the objects are built, so code run during the build already sees the new scene. OnSceneLoaded
// comes last, when the new objects exist, and also reaches components that outlived the old scene.
void SceneManager::DoLoad(const std::string& name, const nlohmann::json& doc) {
    Engine& e = Engine::Instance();
    e.DestroySceneRoots();
    int index = IndexFor(name);
    S().active = Scene{name, index};
    ++S().loads;
    ObjectDocument::InstantiateAll(doc, "scene '" + name + "'");
    e.ForEachLiveComponent([index](Component& c) { c.OnSceneLoaded(index); });
}

void SceneManager::SetScenesRoot(const std::string& dir) { S().root = dir; }

std::string SceneManager::GetScenesRoot() {
    if (!S().root.empty()) return S().root;
    return (fs::path(Resources::GetRoot()) / "scenes").string();
}

void SceneManager::RegisterScene(const std::string& name, nlohmann::json document) {
    IndexFor(name);
    S().registered[name] = std::move(document);
}

// Replaces the whole list. A scene left out has no index until it is next registered or loaded.
void SceneManager::SetBuildScenes(const std::vector<std::string>& names) { S().buildOrder = names; }

int SceneManager::GetBuildIndex(std::string_view name) {
    auto& order = S().buildOrder;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == name) return static_cast<int>(i);
    }
    return -1;
}

namespace {
bool FindLoadable(std::string_view name, nlohmann::json& doc) {
    if (name.empty()) {
        Log::Error("LoadScene: empty scene name");
        return false;
    }
    if (!FindDocument(name, doc)) return false;
    // Checked before anything is queued or destroyed, so a wrong "objects" value leaves the
    // current scene in place. A document without that key passes.
    if (doc.contains("objects") && !doc["objects"].is_array()) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded: 'objects' is not an array");
        return false;
    }
    return true;
}
}  // namespace

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    nlohmann::json doc;
    if (!FindLoadable(name, doc)) return nullptr;
    auto op = std::make_shared<SceneLoadOperation>();
    op->m_name = std::string(name);
    op->m_progress = 0.9f;
    // The queue and the caller share the operation, so the load still happens when the caller
    // drops it.
    S().pending.push_back({std::string(name), std::move(doc), op});
    return op;
}

bool SceneManager::LoadScene(std::string_view name) {
    nlohmann::json doc;
    if (!FindLoadable(name, doc)) return false;
    // DoLoad destroys root objects, and the caller may be a hook running on one of them, so inside
    // a frame the load waits. True then means queued, not built.
    if (Engine::Instance().IsInFrame()) {
        S().pending.push_back({std::string(name), std::move(doc)});
    } else {
        DoLoad(std::string(name), doc);
    }
    return true;
}

bool SceneManager::LoadScene(int buildIndex) {
    auto& order = S().buildOrder;
    if (buildIndex < 0 || buildIndex >= static_cast<int>(order.size())) {
        Log::Error("LoadScene: no scene with build index " + std::to_string(buildIndex));
        return false;
    }
    // Copied, since hooks run by the load may register scenes and so reallocate the list.
    return LoadScene(std::string(order[static_cast<size_t>(buildIndex)]));
}

Scene SceneManager::GetActiveScene() { return S().active; }
int SceneManager::GetLoadCount() { return S().loads; }

void SceneManager::ProcessPendingLoads() {
    // Loads requested while loading wait for the next frame's end.
    std::vector<PendingLoad> batch;
    batch.swap(S().pending);
    // Requests are not merged: two queued loads are both built in order, the count rises by two
    // and the second scene stays active.
    for (auto& p : batch) {
        DoLoad(p.name, p.doc);
        if (p.op) {
            // Set only after DoLoad returns, so an OnSceneLoaded hook still sees the operation as
            // not done.
            p.op->m_progress = 1.0f;
            p.op->m_done = true;
        }
    }
}

void SceneManager::Reset() { S() = SceneState{}; }

}  // namespace engine
