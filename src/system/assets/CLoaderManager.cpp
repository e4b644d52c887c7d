/*
 * Fronts the bundle loader component for the rest of the client, adding substitutes for failed
 * loads and downloads for missing files. An asynchronous request goes from Load, through a
 * download batch if needed, to StartLoad and the loader, and comes back through Complete, which
 * either answers the caller or sends a substitute name round once more. Synchronous loads try the
 * substitute directly and never download. The loader lives on the main camera's object, so each
 * operation fetches it through Loader and copes with getting none.
 */
#include "system/assets/CLoaderManager.h"

#include <filesystem>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "system/assets/CAssetLoaderManager.h"
#include "system/assets/CDefaultAssetManager.h"
#include "system/assets/CLoader/AssetName.h"
#include "system/assets/CLoader/CLoadBlur.h"
#include "system/assets/CLoader/CLoaderPath.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/assets/CLoader/DependencyTable.h"
#include "system/assets/CLoader/FilePresence.h"
#include "system/core/scene/CCamera.h"
#include "system/core/settings/GlobalPath.h"

namespace fs = std::filesystem;
using engine::Ref;
using engine::RuntimePlatform;

std::shared_ptr<CLoaderManager> CLoaderManager::m_instance;

namespace {

bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// Asked per load and per dependency: answered from the folders' kept
// listing of presence, not a file-status call each time.
bool FileExists(const std::string& path) { return CLoader::FilePresence::Exists(path); }

// The prefix alone decides, case-sensitively: "sce_a" is a scene, "ui_a" and "tu_a" go to the UI
// queue, and "efx_a" falls through to Com.
CLoader::LoadType TypeOf(const std::string& name) {
    if (StartsWith(name, "sce")) return CLoader::LoadType::Sce;
    if (StartsWith(name, "ui") || StartsWith(name, "tu")) return CLoader::LoadType::UI;
    return CLoader::LoadType::Com;
}

bool IsPhone() {
    const RuntimePlatform p = engine::Application::GetPlatform();
    return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}

}  // namespace

std::shared_ptr<CLoaderManager> CLoaderManager::GetInstance() {
    if (!m_instance) {
        m_instance = std::make_shared<CLoaderManager>();
        // This may attach nothing when there is no main camera yet; the result is ignored because
        // later operations call Loader again.
        m_instance->Loader();
        CLoader::CPoolManager::GetInstance();
    }
    return m_instance;
}

// Reuses the attached component while it still has a game object; otherwise adds a new one to the
// current main camera. The result can be null, so callers must check it.
CLoader::CLoaderManager* CLoaderManager::Loader() {
    if (m_loader && m_loader->GetGameObject()) return m_loader.get();
    engine::GameObject* host = CCamera::GetMainCameraObject();
    if (!host) return nullptr;
    m_loader = host->AddComponent<CLoader::CLoaderManager>();
    if (m_loader) {
        const RuntimePlatform p = engine::Application::GetPlatform();
        m_loader->isDebugMode =
            p == RuntimePlatform::WindowsEditor || p == RuntimePlatform::WindowsPlayer || GlobalPath::external_test();
    }
    return m_loader.get();
}

// ---- asynchronous loads ----

void CLoaderManager::LoadAsyn(const std::string& assetName, EVENT_ELEMENT_LOAD eCall, bool isClone, bool isCache,
                              script::Value param, bool isShow) {
    // The request is shared because it outlives this call: the download and loader callbacks hold
    // it until Complete has answered.
    auto request = std::make_shared<Request>();
    request->eCall = std::move(eCall);
    request->isClone = isClone;
    request->isCache = isCache;
    request->isShow = isShow;
    request->param = std::move(param);
    Load(assetName, std::move(request));
}

void CLoaderManager::Load(const std::string& assetName, std::shared_ptr<Request> request) {
    if (!CLoader::AssetName::Check(assetName, "LoadAsyn")) {
        // A refused name also goes through Complete, so it gets a substitute like a failed load
        // and the caller still receives an answer.
        Complete(assetName, nullptr, request);
        return;
    }
    // On phones the load starts without looking for the file, so the download path below is taken
    // only on other platforms.
    if (IsPhone() || CheckExistFile(assetName)) {
        StartLoad(assetName, request);
        return;
    }
    CAssetLoaderManager* downloads = CAssetLoaderManager::getInstance();
    // With no download manager the load is started anyway, so that its failure reaches Complete
    // and the caller is answered.
    if (!downloads) {
        StartLoad(assetName, request);
        return;
    }
    // The callbacks hold the facade weakly: a batch that ends after the facade is gone does
    // nothing and does not keep it alive. The pointer comes from m_instance, so this path relies
    // on the object GetInstance made.
    std::weak_ptr<CLoaderManager> self = m_instance;
    auto go = [self, assetName, request] {
        if (auto facade = self.lock()) facade->StartLoad(assetName, request);
    };
    // The batch always ends with fnAllComplete, failures or not: the load
    // runs once then and fails or succeeds normally.
    EVENT_ELEMENT_ASSETS_ERROR onError = [](int32_t code) {
        engine::Log::Info("DownloadAssets Error:" + std::to_string(code));
    };
    downloads->DownloadAssets(GetDependencyAssets(assetName), nullptr, onError, EVENT_VOID(go), nullptr, false);
}

void CLoaderManager::StartLoad(const std::string& assetName, const std::shared_ptr<Request>& request) {
    CLoader::CLoaderManager* loader = Loader();
    if (!loader) {
        engine::Log::Error("LoadAsyn(): no main camera for the loader, " + assetName + " not loaded");
        Complete(assetName, nullptr, request);
        return;
    }
    std::weak_ptr<CLoaderManager> self = m_instance;
    // The value the loader passes back is ignored, because Complete hands the caller the param
    // kept in the request.
    EVENT_ELEMENT_LOAD done = [self, request](const std::string& name, Ref<engine::Object> obj, const script::Value&) {
        if (auto facade = self.lock()) facade->Complete(name, std::move(obj), request);
    };
    loader->ABLoadAsyn(assetName, done, TypeOf(assetName), request->isClone, request->isCache, request->param);
}

// An unchanged name means the first catalogue lookup had no replacement, so the element lookup is
// tried next. Callers treat an empty result as having no default.
std::string CLoaderManager::Substitute(const std::string& assetName) const {
    auto catalogue = CDefaultAssetManager::getInstance();
    std::string sub = catalogue->ReplaceToDefault(assetName);
    if (sub == assetName) sub = catalogue->ReplaceToDefaultElement(assetName);
    return sub;
}

// Ends each asynchronous request. The first failure turns into a second attempt under the
// substitute name; a failure of that attempt reaches the caller as a null object. The name passed
// to the callback is the one last tried, so after a substitution it is not the name first asked
// for.
void CLoaderManager::Complete(const std::string& assetName, Ref<engine::Object> obj,
                              const std::shared_ptr<Request>& request) {
    if (!obj) {
        if (!request->isRetry) {
            // The flag is set on a copy, leaving the original request, which callbacks may still
            // share, as it was. It also bounds the recursion: a request marked as a retry never
            // produces another.
            auto retry = std::make_shared<Request>(*request);
            retry->isRetry = true;
            const std::string sub = Substitute(assetName);
            // No default set for this kind: a load of the empty name could
            // only fail (with a refusal line of its own).
            if (sub.empty()) {
                Complete(sub, nullptr, retry);
                return;
            }
            Load(sub, std::move(retry));
            return;
        }
        if (request->eCall) request->eCall(assetName, nullptr, request->param);
        return;
    }
    // Visibility is set before the callback runs, so the caller can still override it there.
    // Results that are no game objects skip this.
    if (auto go = obj.As<engine::GameObject>()) go->SetActive(request->isShow);
    if (request->eCall) request->eCall(assetName, obj, request->param);
}

// ---- synchronous loads ----

Ref<engine::Object> CLoaderManager::LoadSyncObject(const std::string& assetName, bool isClone, bool isCache,
                                                   bool isShow) {
    CLoader::CLoaderManager* loader = Loader();
    if (!loader) return nullptr;
    if (Ref<engine::Object> obj = loader->LoadSyncObject(assetName, isClone, isCache)) {
        if (auto go = obj.As<engine::GameObject>()) go->SetActive(isShow);
        return obj;
    }
    // Reached only when the first load gave nothing. The substitute is loaded directly and not
    // through this method, so there is no second substitution.
    const std::string sub = Substitute(assetName);
    if (sub.empty()) return nullptr;
    return loader->LoadSyncObject(sub, isClone, isCache);
}

// ---- files ----

// The folders a presence check looks in, formed once for a run of checks.
struct CLoaderManager::BundleFolders {
    std::string persis, streaming;
    bool shipped = false;
    std::string key;   // the disguise key, iOS only
    std::string path;  // scratch, so checks reuse one buffer
};

CLoaderManager::BundleFolders CLoaderManager::Folders() const {
    BundleFolders f;
    f.persis = CLoader::CLoaderPath::GetABPathPersis();
    f.shipped = CLoader::CLoaderPath::HasShippedFolder();
    if (f.shipped) f.streaming = CLoader::CLoaderPath::GetABPathStreaming(false);
    const CLoader::CLoaderManager* loader = m_loader.get();
    // The key stays empty off iOS and while no loader is attached; ExistsIn then looks for the
    // plain name in the shipped folder.
    if (CLoader::CLoaderPath::IsIOS() && loader) f.key = loader->cryptoKeyIOS;
    f.path.reserve(f.persis.size() + f.streaming.size() + 64);
    return f;
}

// Looks in the persistent folder first, always under the plain name, then in the shipped folder,
// where the name is disguised if there is a key. A name that fails the safety check counts as
// absent, before it becomes part of a path. The scratch path in f is overwritten by each call.
bool CLoaderManager::ExistsIn(BundleFolders& f, std::string_view assetName) {
    if (!CLoader::AssetName::IsSafe(assetName)) return false;
    const std::string& ext = CLoader::CLoaderPath::EXTENSION_ASSET;
    f.path.assign(f.persis).append(assetName).append(ext);
    if (FileExists(f.path)) return true;
    if (!f.shipped) return false;
    f.path.assign(f.streaming);
    if (f.key.empty())
        f.path.append(assetName);
    else
        f.path.append(CLoader::CLoadBlur::EnblurFileNameCached(std::string(assetName), f.key));
    f.path.append(ext);
    return FileExists(f.path);
}

bool CLoaderManager::CheckExistFile(const std::string& assetName) const {
    BundleFolders f = Folders();
    return ExistsIn(f, assetName);
}

std::string CLoaderManager::DependencyTablePath() {
    const std::string fetched = CAssetLoaderManager::SavedPath(CLoader::DependencyTable::kFileName, false);
    // A fetched table wins over the shipped one. The shipped path is returned unchecked; FromFile
    // gives none if nothing is there.
    if (FileExists(fetched)) return fetched;
    return GlobalPath::PATH_STREAMINGASSETS() + "/" + CLoader::DependencyTable::kFileName;
}

// Lists what a download batch has to fetch. Names other than effects and scenes, and those without
// a usable table entry, give just the asset itself, without checking whether it is present. With
// an entry, only absent bundles are listed, so the result can be empty.
std::vector<std::string> CLoaderManager::GetDependencyAssets(const std::string& assetName) const {
    if (!StartsWith(assetName, "efx") && !StartsWith(assetName, "sce")) return {assetName};
    std::shared_ptr<const CLoader::DependencyTable::Map> table =
        CLoader::DependencyTable::FromFile(DependencyTablePath());
    if (!table) return {assetName};
    auto it = table->find(assetName + CLoader::CLoaderPath::EXTENSION_ASSET);
    if (it == table->end()) return {assetName};
    if (!it->second.isList) {
        engine::Log::Error("Dependencies for " + assetName + " are not a list.");
        return {assetName};
    }
    std::vector<std::string> out;
    out.reserve(it->second.deps.size() + 1);
    BundleFolders folders = Folders();
    auto add = [&](std::string_view name) {
        const std::string& ext = CLoader::CLoaderPath::EXTENSION_ASSET;
        // Table entries may carry the extension, but ExistsIn appends it itself, so it is taken
        // off first; otherwise it would be doubled and the bundle would look absent.
        if (name.size() >= ext.size() && name.substr(name.size() - ext.size()) == ext) name.remove_suffix(ext.size());
        if (!ExistsIn(folders, name)) out.emplace_back(name);
    };
    for (const std::string& dep : it->second.deps) add(dep);
    // The asset goes last, after the bundles it depends on.
    add(assetName);
    return out;
}

std::optional<std::string> CLoaderManager::LoadTxtBytes(const std::string& fn, const std::string& extension) const {
    const std::string file = fn + extension;
    // Only an absolute path is read as given: a relative one would depend on
    // the process's working folder.
    if (fs::path(file).is_absolute()) {
        if (auto bytes = CLoader::CLoaderManager::IOLoad(file)) return bytes;
    } else if (file.find("..") == std::string::npos) {
        if (auto bytes = CLoader::CLoaderManager::IOLoad(GlobalPath::PATH_LUA() + file)) return bytes;
    }
    // The last resort uses fn without the extension, unlike the file reads above.
    if (Ref<engine::TextAsset> t = engine::Resources::LoadTextAsset("luaScript/" + fn)) return t->GetBytes();
    engine::Log::Error("LoadTxtBytes(); File at path : " + file + "is can not be load");
    return std::nullopt;
}

Ref<engine::GameObject> CLoaderManager::LoadByResources(const std::string& pathName) {
    CLoader::CLoaderManager* loader = Loader();
    return loader ? loader->ResourcesLoadGameObject(pathName) : nullptr;
}

Ref<engine::Texture2D> CLoaderManager::LoadTextureByResources(const std::string& pathName) {
    CLoader::CLoaderManager* loader = Loader();
    return loader ? loader->ResourcesLoadTexture(pathName) : nullptr;
}

// ---- cleaning ----

void CLoaderManager::GCAll() {
    // Loader may attach a new component just for this call; with no main camera the call does
    // nothing.
    if (CLoader::CLoaderManager* loader = Loader()) loader->GCAll();
}
void CLoaderManager::CleanTempObjectPool() { CLoader::CPoolManager::GetInstance()->CleanTempObjectPool(); }
void CLoaderManager::CleanGoPool() { CLoader::CPoolManager::GetInstance()->CleanGameObjectPool(); }
void CLoaderManager::CleanDontDestroyObj(const std::string& key) {
    CLoader::CPoolManager::GetInstance()->CleanDontDestroyObj(key);
}

void CLoaderManager::CleanQueue(const std::optional<std::string>& ignoreTags) {
    std::vector<std::string> prefixes;
    if (ignoreTags && !ignoreTags->empty()) {
        size_t start = 0;
        // Running one step past the end closes the last piece: for "ui|tu", i = 2 stores "ui" and
        // sets start to 3, then i = 5 stores "tu". A missing or empty text leaves the list empty.
        for (size_t i = 0; i <= ignoreTags->size(); ++i) {
            if (i == ignoreTags->size() || (*ignoreTags)[i] == '|') {
                prefixes.push_back(ignoreTags->substr(start, i - start));
                start = i + 1;
            }
        }
    }
    if (CLoader::CLoaderManager* loader = Loader()) loader->CleanLoaderList(prefixes);
}
