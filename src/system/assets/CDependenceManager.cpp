/*
 * Fills a table that maps a bundle file to the bundles it needs, then answers lookups from it.
 * Init ends in OnComplete or OnError, and both end in Finish, which runs the caller's callback.
 * Lookups made before that callback see an empty or older table.
 */
#include "system/assets/CDependenceManager.h"

#include <filesystem>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "system/assets/CAssetLoaderManager.h"
#include "system/core/scene/ManagerHost.h"
#include "system/core/settings/GlobalPath.h"

using engine::RuntimePlatform;

engine::Ref<CDependenceManager> CDependenceManager::g_instance;

CDependenceManager* CDependenceManager::getInstance() { return ManagerOnMainCamera(g_instance); }

void CDependenceManager::Init(EVENT_VOID fnFinish) {
    onFinish = std::move(fnFinish);
    const RuntimePlatform p = engine::Application::GetPlatform();
    // Elsewhere, the editor included, no download is tried: OnError loads the shipped table and
    // the callback runs before Init returns.
    const bool fetches =
        !engine::Application::IsEditor() &&
        (p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer || p == RuntimePlatform::WindowsPlayer);
    CAssetLoaderManager* downloads = fetches ? CAssetLoaderManager::getInstance() : nullptr;
    if (!downloads) {
        OnError(0);
        return;
    }
    // The handlers hold a Ref and test it before each call, since the download can answer after
    // Init has returned.
    engine::Ref<CDependenceManager> self(this);
    downloads->DownloadAssets(
        {jsonName},
        [self](float a, float b, int64_t c, int64_t d) {
            if (self) self->OnProgress(a, b, c, d);
        },
        [self](int32_t code) {
            if (self) self->OnError(code);
        },
        [self] {
            if (self) self->OnComplete();
        },
        nullptr, false);
}

void CDependenceManager::OnComplete() {
    // Read from where the queue stored it.
    const std::string path = CAssetLoaderManager::SavedPath(jsonName, false);
    std::error_code ec;
    std::shared_ptr<const CLoader::DependencyTable::Map> table;
    if (std::filesystem::is_regular_file(path, ec)) table = CLoader::DependencyTable::FromFile(path);
    // A missing or unreadable download takes the same fallback as a failed one.
    if (!table) {
        OnError(0);
        return;
    }
    engine::Log::Info("下载资源依賴表成功");
    dependency = *table;
    Finish();
}

void CDependenceManager::OnError(int32_t errorCode) {
    engine::Log::Info("下载资源依賴表失败：" + std::to_string(errorCode));
    // Cleared first, so if the shipped text is missing or does not parse, the table is empty
    // rather than stale. Finish still runs.
    dependency.clear();
    // Resources are named without extension: "x.json" is looked up as "txt/x".
    const std::string resource = "txt/" + jsonName.substr(0, jsonName.rfind('.'));
    if (engine::Ref<engine::TextAsset> text = engine::Resources::LoadTextAsset(resource)) {
        if (auto table = CLoader::DependencyTable::Parse(text->GetBytes())) dependency = std::move(*table);
    }
    Finish();
}

void CDependenceManager::Finish() {
    // The callback is moved out before it runs, so it runs once and may call Init again without
    // its new callback being cleared.
    EVENT_VOID fn = std::move(onFinish);
    onFinish.Clear();
    if (fn) fn();
}

std::optional<std::vector<std::string>> CDependenceManager::GetDependencies(const std::string& assetName) const {
    std::string file = assetName;
    // Any extension counts: "hero" gets the bundle extension, but "hero.v2" is looked up as it
    // stands.
    if (!std::filesystem::path(file).has_extension()) file += GlobalPath::Extension_Asset;
    auto it = dependency.find(file);
    if (it == dependency.end()) return std::nullopt;
    std::vector<std::string> out = it->second.deps;
    out.push_back(file);
    return out;
}

std::vector<std::string> CDependenceManager::GetDependenciesByLua(const std::string& assetName) const {
    // A known name yields at least its own file, so an empty list means unknown.
    return GetDependencies(assetName).value_or(std::vector<std::string>{});
}
