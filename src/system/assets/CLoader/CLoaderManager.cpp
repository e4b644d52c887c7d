/*
 * Loads asset bundles by name and hands out their main assets through the object pool. ABLoadAsyn
 * queues a LoaderInfo; Update starts queued entries within the m_maxLoading limit, and LoadTask
 * awaits the file, answers the callback and ends in FinishLoad. LoadSyncObject and LoadBundleAsset
 * open the bundle at once through OpenSync. Both routes try the pool first, then let CheckAsset
 * download a bundle that is missing, and take the path from BundlePath. The queue, the names in
 * flight and the running count must change together, or loads stall.
 */
#include "system/assets/CLoader/CLoaderManager.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/BundleArchive.h"
#include "engine/BundleRequest.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/WebRequest.h"
#include "system/assets/CLoader/AssetName.h"
#include "system/assets/CLoader/AssetSettings.h"
#include "system/assets/CLoader/CLoadBlur.h"
#include "system/assets/CLoader/CLoaderPath.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/assets/CLoader/FilePresence.h"
#include "system/core/util/Util.h"

namespace fs = std::filesystem;

namespace CLoader {

using engine::Application;
using engine::Log;
using engine::LogType;
using engine::Ref;
using engine::RuntimePlatform;

Ref<CLoaderManager> CLoaderManager::m_instance;

namespace {

bool FileExists(const std::string& path) {
    // The error_code overload reports a failed lookup as false instead of throwing. A folder is
    // not a file here either.
    std::error_code ec;
    return fs::is_regular_file(Application::ResolvePackagePath(path), ec);
}

// A text shorter than the prefix does not match; an empty prefix matches everything.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Writes beside the target, then renames, so a failure or a kill leaves no
// partial file under the final name.
bool WriteAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    if (!engine::AtomicFile::Write(path, bytes, &error, /*makeFolders*/ true)) return false;
    // Reported only after the write succeeded, so FilePresence is not told of a file that was
    // never stored.
    FilePresence::Changed(path);
    return true;
}

}  // namespace

void CLoaderManager::Awake() {
    if (m_instance && m_instance.get() != this && m_instance->GetGameObject()) {
        // The newer copy still takes over below; the error only reports it.
        Log::Error("CLoaderManager is exist, But you still want to add a copy");
    }
    m_instance = this;
    engine::BundleAssetServices::Install(&m_assetLookup);
    // Nothing is queued yet, so Update need not run. ABLoadAsyn switches the component on again
    // through CheckEnable.
    SetEnabled(false);
    cryptoKeyIOS = AssetSettings::Get(AssetSettings::key_crypto_key_ios);
}

void CLoaderManager::OnDestroy() {
    // Queued and running loads are abandoned with their host.
    m_listBusyLoaderInfo.clear();
    // An older copy that is destroyed late must not clear the instance, or the lookup, of the one
    // that replaced it.
    if (m_instance.raw() == this) m_instance.reset();
    if (!m_instance) engine::BundleAssetServices::Install(nullptr);
}

Ref<engine::Object> CLoaderManager::GetObject(const Ref<engine::Object>& obj, bool isClone) {
    // Without isClone the caller shares the pooled object, so a change it makes is seen by every
    // other holder.
    if (!isClone || !obj) return obj;
    Ref<engine::Object> copy = engine::CopyAsset(obj.get());
    if (copy) copy->SetName(obj->GetName());
    return copy;
}

// A file address holds the folder escaped (FormatPrefix), a plain path as it is.
bool CLoaderManager::IsDisguised(const std::string& path) const {
    // Only files of the shipped iOS folder are enciphered. A bundle downloaded into the local
    // folder is read as it is, even when a key is set.
    if (!CLoaderPath::IsIOS() || cryptoKeyIOS.empty()) return false;
    const std::string folder = CLoaderPath::PATH_ASSETBUNDLE_STREAMINGASSETS_IOS();
    return path.find(folder) != std::string::npos || path.find(Util::EscapeCharacter(folder)) != std::string::npos;
}

// The stored copy wins over the shipped one, which is how a downloaded bundle replaces a missing
// or damaged shipped file. The result is not promised to exist: the shipped path is returned
// untested, and without a shipped folder the stored path is returned even when nothing is there.
std::string CLoaderManager::BundlePath(const std::string& assetName, bool isSync) const {
    const std::string fileName = assetName + CLoaderPath::EXTENSION_ASSET;
    std::string path = CLoaderPath::GetABPathPersis() + fileName;
    if (!FileExists(path) && CLoaderPath::HasShippedFolder()) {
        std::string shipped = fileName;
        if (CLoaderPath::IsIOS() && !cryptoKeyIOS.empty()) {
            // The bare asset name is enciphered and the extension is added afterwards in plain
            // text. CheckAsset builds the same name and has to stay in step with this.
            shipped = CLoadBlur::EnblurFileNameCached(assetName, cryptoKeyIOS) + CLoaderPath::EXTENSION_ASSET;
        }
        path = CLoaderPath::GetABPathStreaming(isSync) + shipped;
    }
    return path;
}

// ---- asynchronous loads ----

void CLoaderManager::ABLoadAsyn(const std::string& assetName, EVENT_ELEMENT_LOAD eCall, LoadType loadType, bool isClone,
                                bool isCache, script::Value param) {
    CPoolManager* pool = CPoolManager::GetInstance();
    // An idle instance is handed over as it is, whatever isClone says. As with the other early
    // answers here, the callback runs before ABLoadAsyn returns, so callers cannot count on a
    // later frame.
    if (Ref<engine::GameObject> idle = pool->GetGameObject(assetName)) {
        if (eCall) eCall(assetName, idle, param);
        return;
    }
    if (Ref<engine::Object> found = pool->FindObject(assetName)) {
        if (eCall) eCall(assetName, GetObject(found, isClone), param);
        return;
    }
    // Checked before the name becomes part of any path. A refused name still gets its callback,
    // with null.
    if (!AssetName::Check(assetName, "ABLoadAsyn")) {
        if (eCall) eCall(assetName, nullptr, param);
        return;
    }
    // May block on a download. It has to come before BundlePath below, so that a file it has just
    // stored is the one chosen.
    CheckAsset(assetName, false);
    std::shared_ptr<LoaderInfo> info = GetFreeLoaderInfo();
    info->eCall = std::move(eCall);
    info->isClone = isClone;
    info->name = assetName;
    info->loadType = loadType;
    info->param = std::move(param);
    info->isDontDestroy = isCache;
    info->path = CLoaderPath::FormatPrefix(BundlePath(assetName, false));
    AddLoaderToBusy(std::move(info), -1);
    // Without permission the load stays queued until PermitLoad(true) lets Update run.
    if (m_isPermit) CheckEnable(true);
}

std::shared_ptr<LoaderInfo> CLoaderManager::GetFreeLoaderInfo() {
    if (m_listFreeLoaderInfo.empty()) return std::make_shared<LoaderInfo>();
    // Recycled entries are reused from the oldest on; ABLoadAsyn sets every load setting anew
    // before queuing one.
    std::shared_ptr<LoaderInfo> info = std::move(m_listFreeLoaderInfo.front());
    m_listFreeLoaderInfo.erase(m_listFreeLoaderInfo.begin());
    return info;
}

void CLoaderManager::RecycleLoaderInfo(const std::shared_ptr<LoaderInfo>& info) {
    for (const std::string& n : m_loadingAssets) {
        if (n == info->name) return;  // another load of that name is in flight: dropped
    }
    // Release comes after the callback has run, because the callback and its parameter live in
    // this entry.
    info->Release();
    m_listFreeLoaderInfo.push_back(info);
}

void CLoaderManager::AddLoaderToBusy(std::shared_ptr<LoaderInfo> info, int index) {
    // A usable index places the entry exactly; -1 or an index past the end falls back to the type
    // rule, UI loads in front and others at the back. With two entries queued, index 3 is past the
    // end.
    if (index >= 0 && static_cast<size_t>(index) <= m_listBusyLoaderInfo.size()) {
        m_listBusyLoaderInfo.insert(m_listBusyLoaderInfo.begin() + index, std::move(info));
    } else if (info->loadType == LoadType::UI) {
        m_listBusyLoaderInfo.push_front(std::move(info));
    } else {
        m_listBusyLoaderInfo.push_back(std::move(info));
    }
}

// Makes up to m_maxLoading passes per frame, each taking the front entry and either answering it
// from the pool, starting it or putting it back. An empty queue switches the component off, which
// saves idle frames.
void CLoaderManager::Update() {
    if (m_listBusyLoaderInfo.empty()) {
        SetEnabled(false);
        return;
    }
    // A limit below one pauses loading: the queue is kept and the component stays enabled.
    if (m_maxLoading < 1) return;
    CPoolManager* pool = CPoolManager::GetInstance();
    for (int i = 1; i <= m_maxLoading; ++i) {
        if (m_listBusyLoaderInfo.empty()) continue;
        std::shared_ptr<LoaderInfo> r = std::move(m_listBusyLoaderInfo.front());
        m_listBusyLoaderInfo.pop_front();
        Ref<engine::Object> found;
        // Scene loads skip the pool because their callers need the bundle itself, which
        // TakeMainAsset does not put there.
        if (r->loadType != LoadType::Sce) found = pool->FindObject(r->name);
        if (found) {
            if (r->eCall) {
                r->eCall(r->name, GetObject(found, r->isClone), r->param);
            } else {
                DebugLog("LoaderInfo Error : " + r->name + " LoaderInfo.eCall is null", LogType::Error);
            }
            RecycleLoaderInfo(r);
        } else if (m_curLoading == m_maxLoading) {
            AddLoaderToBusy(std::move(r), -1);
        } else if (std::find(m_loadingAssets.begin(), m_loadingAssets.end(), r->name) != m_loadingAssets.end()) {
            // The same name is already loading, so this entry waits for the pooled result.
            // loadingNum counts such waits for all names together and restarts when a load starts:
            // 100 waits are put back, and the 101st starts a second load of the name, so a stuck
            // load cannot hold the queue for ever.
            if (++loadingNum >= 101) {
                loadingNum = 0;
                m_curLoading += 1;
                m_loadingAssets.push_back(r->name);
                StartLoad(std::move(r));
            } else {
                // Puts the entry behind those the remaining passes can reach. With m_maxLoading 5
                // and i = 1 the index is 4, so passes 2 to 5 take the four entries ahead of it
                // instead of meeting this one again.
                AddLoaderToBusy(std::move(r), i + m_maxLoading - 2);
            }
        } else {
            loadingNum = 0;
            // Count and name are entered before the start, because FinishLoad takes one of each
            // back out when the task ends.
            m_curLoading += 1;
            m_loadingAssets.push_back(r->name);
            StartLoad(std::move(r));
        }
    }
}

void CLoaderManager::StartLoad(std::shared_ptr<LoaderInfo> info) { StartTask(LoadTask(std::move(info))); }

Ref<engine::Object> CLoaderManager::TakeMainAsset(const Ref<engine::AssetBundle>& bundle, const std::string& name,
                                                  bool isCache, bool isClone) {
    // A scene bundle has no main asset: its caller gets the bundle itself,
    // still loaded, to build the scene from and unload afterwards.
    if (bundle->IsSceneBundle()) return Ref<engine::Object>(bundle.get());
    CPoolManager* pool = CPoolManager::GetInstance();
    Ref<engine::Object> main = bundle->GetMainAsset();
    // A load of the same name that finished first keeps its asset: the
    // caller that holds it must not see it destroyed by this one.
    if (Ref<engine::Object> earlier = pool->FindObject(name)) {
        // This bundle goes together with what was loaded from it; the caller gets the pooled asset
        // instead, so all loads of one name share the same source.
        bundle->Unload(true);
        return GetObject(earlier, isClone);
    }
    // A bundle without a main asset puts nothing in the pool and the caller gets null. isCache
    // chooses the lasting pool over the temporary one.
    if (main) {
        if (isCache)
            pool->CacheDontDestroyObj(name, main.get());
        else
            pool->CacheTempObj(name, main.get());
    }
    Ref<engine::Object> result = GetObject(main, isClone);
    // Unloaded only after the asset is pooled and copied; false leaves the loaded objects alive
    // for the pool and the caller.
    bundle->Unload(false);
    return result;
}

// The entry is taken by value because the coroutine outlives the call that started it; a reference
// would dangle after the first co_await.
engine::Task CLoaderManager::LoadTask(std::shared_ptr<LoaderInfo> r) {
    const bool disguised = IsDisguised(r->path);
    Ref<engine::BundleRequest> bundleRequest;
    Ref<engine::WebRequest> webRequest;
    // Enciphered files are fetched as raw bytes, since they must be deciphered before a bundle can
    // be built from them. Plain ones go to the bundle request directly.
    if (disguised) {
        webRequest = engine::WebRequest::Get(r->path);
        webRequest->Send();
        co_await webRequest;
    } else {
        bundleRequest = engine::BundleRequest::Get(r->path);
        bundleRequest->Send();
        co_await bundleRequest;
    }
    bool called = false;
    auto answer = [&](Ref<engine::Object> obj) {
        if (called || !r->eCall) return;
        // Marked before the call, so a callback that throws is not called a second time by the
        // failure handling below.
        called = true;
        r->eCall(r->name, std::move(obj), r->param);
    };
    std::string failure;
    try {
        const std::string error =
            disguised ? (webRequest->IsSuccess() ? std::string() : webRequest->GetError()) : bundleRequest->GetError();
        Ref<engine::AssetBundle> bundle;
        if (!disguised) bundle = bundleRequest->GetAssetBundle();
        // For a disguised file bundle is still null here, so its error alone decides. A plain
        // request that reports an error yet yields a bundle goes on as a success.
        if (!error.empty() && !bundle) {
            DropDamagedLocal(r->name);
            if (!ReportedMissing(r->name, BundlePath(r->name, false)))
                DebugLog("LoaderInfo Error : " + r->name + " request failed: " + error, LogType::Error);
            // A load of the same name may have stored it meanwhile (its bundle
            // was loaded when this one was built).
            Ref<engine::Object> found;
            if (r->loadType != LoadType::Sce) found = CPoolManager::GetInstance()->FindObject(r->name);
            answer(found ? GetObject(found, r->isClone) : nullptr);
        } else {
            if (disguised) {
                const std::vector<uint8_t>& raw = webRequest->GetData();
                std::optional<std::string> plain = CLoadBlur::DeblurFile(
                    std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()), cryptoKeyIOS);
                // If deciphering fails the bundle stays null, and the checks below handle it like
                // a file that could not be opened.
                if (plain) bundle = engine::AssetBundle::LoadFromMemory(*plain);
            }
            if (r->loadType == LoadType::Sce) {
                // A scene caller gets the bundle itself, or null when none could be built, and has
                // to test for that.
                answer(bundle);
            } else if (!bundle) {
                DropDamagedLocal(r->name);
                if (!ReportedMissing(r->name, BundlePath(r->name, false)))
                    DebugLog("LoaderInfo Error : bundle is null for path " + r->path, LogType::Error);
                answer(nullptr);
            } else {
                answer(TakeMainAsset(bundle, r->name, r->isDontDestroy, r->isClone));
            }
        }
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown exception";
    }
    if (!failure.empty()) {
        DebugLog("LoaderInfo Error : " + r->path + " exception : " + failure, LogType::Error);
        // Failed before calling back: the caller still gets its one answer.
        if (!called) {
            try {
                answer(nullptr);
            } catch (const std::exception& e) {
                DebugLog("LoaderInfo Error : " + r->path + " exception : " + e.what(), LogType::Error);
            } catch (...) {}
        }
    }
    // Reached on success and failure alike, since exceptions are caught above. If it were skipped,
    // the slot would stay taken and later loads of the name would wait behind it.
    FinishLoad(r);
}

bool CLoaderManager::ReportedMissing(const std::string& assetName, const std::string& path) const {
    // CheckAsset has already logged this name, so callers can keep quiet about it. Once the file
    // exists the answer is false again and new failures are reported.
    return m_reportedMissing.count(assetName) && !FileExists(path);
}

// Removes a stored bundle whose head cannot be parsed. Only the local folder is touched, so the
// shipped copy stays available to BundlePath.
bool CLoaderManager::DropDamagedLocal(const std::string& assetName) {
    const std::string local = CLoaderPath::GetABPathPersis() + assetName + CLoaderPath::EXTENSION_ASSET;
    if (!FileExists(local)) return false;
    std::string why;
    // Refused for another reason (a bundle of that name is loaded): the file is sound.
    if (engine::BundleReader::ParseHeadFile(local, why)) return false;
    std::error_code ec;
    fs::remove(local, ec);
    FilePresence::Changed(local);
    // CheckAsset tries a name once while it is in this set; taking it out allows another download
    // at the next load.
    m_listDownload.erase(assetName);
    Log::Error("CLoaderManager: removed the stored bundle " + local + " (" + why + "); it is fetched again");
    return true;
}

void CLoaderManager::FinishLoad(const std::shared_ptr<LoaderInfo>& info) {
    m_curLoading -= 1;
    auto it = std::find(m_loadingAssets.begin(), m_loadingAssets.end(), info->name);
    // The name must leave the list before RecycleLoaderInfo runs, or the entry would see itself as
    // in flight and not be reused. One occurrence is erased, because a second load of the same
    // name may still be running.
    if (it != m_loadingAssets.end()) m_loadingAssets.erase(it);
    RecycleLoaderInfo(info);
}

// Drops queued loads except those whose name starts with one of the prefixes: "ui_" keeps
// "ui_main" and drops "hero". Dropped loads get no callback. Running loads are not in this queue,
// so m_curLoading stays as it is.
void CLoaderManager::CleanLoaderList(const std::vector<std::string>& ignorePrefix) {
    std::deque<std::shared_ptr<LoaderInfo>> keep;
    for (auto& r : m_listBusyLoaderInfo) {
        bool kept = false;
        for (const std::string& p : ignorePrefix) {
            if (StartsWith(r->name, p)) {
                kept = true;
                break;
            }
        }
        if (kept)
            keep.push_back(std::move(r));
        else
            RecycleLoaderInfo(r);
    }
    m_listBusyLoaderInfo.swap(keep);
}

// ---- synchronous loads ----

Ref<engine::Object> CLoaderManager::LoadSyncObject(const std::string& assetName, bool isClone, bool isCache) {
    // Follows the same order as ABLoadAsyn: idle instance, pooled object, name check, then the
    // file. A scene bundle comes back as the bundle itself, and the caller must unload it.
    CPoolManager* pool = CPoolManager::GetInstance();
    if (Ref<engine::GameObject> idle = pool->GetGameObject(assetName)) return idle;
    if (Ref<engine::Object> found = pool->FindObject(assetName)) return GetObject(found, isClone);
    if (!AssetName::Check(assetName, "LoadSync")) return nullptr;
    Ref<engine::AssetBundle> bundle = OpenSync(assetName);
    if (!bundle) return nullptr;
    return TakeMainAsset(bundle, assetName, isCache, isClone);
}

// Returns a bundle that is still loaded, or null after any failure, exceptions derived from
// std::exception included. The caller must unload it; LoadSyncObject leaves that to TakeMainAsset.
Ref<engine::AssetBundle> CLoaderManager::OpenSync(const std::string& assetName) {
    CheckAsset(assetName, true);
    const std::string path = BundlePath(assetName, true);
    // CheckAsset has just looked for the file and logged its absence, so this ends without a
    // second message.
    if (ReportedMissing(assetName, path)) return nullptr;
    try {
        Ref<engine::AssetBundle> bundle;
        if (!FileExists(path)) {
            // Nothing to open: the engine's refusal would only repeat this line.
        } else if (IsDisguised(path)) {
            if (std::optional<std::string> bytes = IOLoad(path)) {
                if (std::optional<std::string> plain = CLoadBlur::DeblurFile(*bytes, cryptoKeyIOS)) {
                    bundle = engine::AssetBundle::LoadFromMemory(*plain);
                }
            }
        } else {
            bundle = engine::AssetBundle::LoadFromFile(path);
        }
        if (!bundle) {
            // A damaged stored file is removed now, so that the next load can fetch it again; this
            // one still fails.
            DropDamagedLocal(assetName);
            DebugLog("LoadSync() assetName=" + assetName + " AssetBundle at path: " + path + " is null",
                     LogType::Error);
            return nullptr;
        }
        return bundle;
    } catch (const std::exception&) {
        DebugLog("LoadSync() assetName=" + assetName + " AssetBundle at path: " + path + " is can not be load",
                 LogType::Error);
        return nullptr;
    }
}

Ref<engine::Object> CLoaderManager::LoadBundleAsset(const std::string& bundleName, const std::string& asset) {
    // Without an asset name the reference means the main asset, shared rather than cloned.
    if (asset.empty()) return LoadSyncObject(bundleName, false, false);
    auto named = [&](const Ref<engine::AssetBundle>& b) { return b ? b->LoadAsset(asset) : nullptr; };
    // A scene bundle stays loaded; so may one a script holds.
    if (Ref<engine::Object> found = named(engine::AssetBundle::FindLoaded(bundleName))) return found;
    CPoolManager* pool = CPoolManager::GetInstance();
    // The pool holds only the main asset of a bundle, so its name has to match; for any other
    // asset the bundle is opened again.
    if (Ref<engine::Object> main = pool->FindObject(bundleName); main && main->GetName() == asset) return main;
    if (!AssetName::Check(bundleName, "LoadSync")) return nullptr;
    Ref<engine::AssetBundle> bundle = OpenSync(bundleName);
    if (!bundle) return nullptr;  // reported as for any load
    Ref<engine::Object> found = named(bundle);
    // Pools the main asset so a later load of this bundle need not open it again. An asset already
    // pooled is left in place, since others may hold it.
    if (!pool->FindObject(bundleName)) {
        if (Ref<engine::Object> main = bundle->GetMainAsset()) pool->CacheTempObj(bundleName, main.get());
    }
    // Its objects stay with whoever holds them (the document's component).
    bundle->Unload(false);
    if (!found) Log::Error("The bundle '" + bundleName + "' holds no asset '" + asset + "'");
    return found;
}

// ---- the fallback download ----

std::string CLoaderManager::FallbackAddress(const std::string& fileName) {
    std::string scheme = "http", letter;
    // Each player platform has its own scheme and folder letter. Other platforms, and an unset
    // host, give an empty address, which CheckAsset takes as no download.
    switch (Application::GetPlatform()) {
        case RuntimePlatform::WindowsPlayer:
            letter = "w";
            break;
        case RuntimePlatform::Android:
            letter = "a";
            break;
        case RuntimePlatform::IPhonePlayer:
            scheme = "https";
            letter = "y";
            break;
        default:
            return {};
    }
    const std::string host = AssetSettings::Get(AssetSettings::key_fallback_cdn_host);
    if (host.empty()) return {};
    // Only the file name is escaped, so "a b.ab" ends the address as "a%20b.ab". The host goes in
    // as configured, with its port if it has one.
    return scheme + "://" + host + "/data/assets/" + letter + "/" + AssetName::EscapeSegment(fileName);
}

// Makes sure a bundle can be read before a load, and downloads it when neither the local nor the
// shipped folder has a usable one. It returns nothing: the load finds out by looking for the file.
// Each name gets one attempt until DropDamagedLocal clears it.
void CLoaderManager::CheckAsset(const std::string& assetName, bool isSync) {
    if (m_listDownload.count(assetName)) return;
    if (!AssetName::IsSafe(assetName)) return;
    const std::string fileName = assetName + CLoaderPath::EXTENSION_ASSET;
    const std::string localPath = CLoaderPath::GetABPathPersis() + fileName;
    if (FileExists(localPath) || !CLoaderPath::HasShippedFolder()) return;
    const RuntimePlatform platform = Application::GetPlatform();
    if (platform == RuntimePlatform::WindowsPlayer) {
        // On Windows the presence of the shipped file is enough; its content is not looked at.
        if (FileExists(CLoaderPath::GetABPathStreaming(isSync) + fileName)) return;
    } else {
        // A bundle that is already loaded was readable, so its file needs no further look.
        if (engine::AssetBundle::FindLoaded(assetName)) return;
        // Look at the shipped file the load will read (disguised on iOS with a
        // key), and only as far as needed: building the whole bundle here
        // would cost a second build on the main thread for every load.
        const bool disguised = CLoaderPath::IsIOS() && !cryptoKeyIOS.empty();
        const std::string shipped =
            CLoaderPath::GetABPathStreaming(isSync) +
            (disguised ? CLoadBlur::EnblurFileNameCached(assetName, cryptoKeyIOS) + CLoaderPath::EXTENSION_ASSET
                       : fileName);
        if (FileExists(shipped)) {
            if (disguised) {
                std::error_code ec;
                const uintmax_t size = fs::file_size(Application::ResolvePackagePath(shipped), ec);
                // Enciphered content cannot be parsed as a bundle head, so a size above zero is
                // all that is asked of it.
                if (!ec && size > 0) return;
            } else {
                std::string why;
                if (engine::BundleReader::ParseHeadFile(Application::ResolvePackagePath(shipped), why)) return;
            }
        }
    }
    if (FileExists(localPath)) return;
    // Entered before the download, so a failed attempt is not repeated, with its blocking wait, at
    // every load of the name.
    m_listDownload.insert(assetName);
    std::error_code ec;
    fs::create_directories(CLoaderPath::GetABPathPersis(), ec);
    const std::string address = FallbackAddress(fileName);
    // Entered even when a download follows. If that succeeds the file exists, and ReportedMissing
    // answers false.
    m_reportedMissing.insert(assetName);
    if (address.empty()) {
        Log::Error("CheckAsset() File at path : " + fileName + " is missing and no fallback host is set");
        return;
    }
    Log::Error("CheckAsset() File at path : " + fileName + " url:" + address);
    DownloadAsset(address, localPath);
}

void CLoaderManager::DownloadAsset(const std::string& url, const std::string& localPath) {
    const std::string notDone = "@@@@@loader_mgr =============== AsyncDownloadCoroutine is not done ";
    try {
        Ref<engine::WebRequest> request = engine::WebRequest::Get(url);
        // The setting is in seconds and the request wants milliseconds: the default 10 becomes
        // 10000. SendBlocking below holds up the calling thread for the duration.
        request->SetTimeoutMs(AssetSettings::GetInt(AssetSettings::key_fallback_timeout, 10) * 1000);
        request->SendBlocking();
        if (!request->IsDone()) {
            Log::Error(notDone + url);
            return;
        }
        const std::vector<uint8_t>& body = request->GetData();
        const int64_t declared = request->GetContentLength();
        // A server may redirect to an error page that itself succeeds, so the final address is
        // examined too. A body shorter than declared is incomplete, such as 900 bytes of 1000; a
        // negative length means none is known and is not compared.
        const bool failed = !request->IsSuccess() || request->GetFinalUrl().find("404.html") != std::string::npos ||
                            body.empty() || (declared >= 0 && static_cast<int64_t>(body.size()) < declared);
        if (failed) {
            Log::Error(notDone + localPath);
            return;
        }
        // A captive portal answers 200 with a page of its own: what is not a
        // bundle container is not stored, or it would count as present.
        std::string why;
        if (!engine::BundleReader::ParseHeadMemory(body.data(), body.size(), why)) {
            Log::Error(notDone + localPath + " : the answer is not a bundle (" + why + ")");
            return;
        }
        Log::Error("@@@@@loader_mgr =============== AsyncDownloadCoroutine success " + url);
        // A file that appeared during the download is kept.
        if (FileExists(localPath)) return;
        std::string error;
        // Thrown only to reach the catch below, which logs it with the address; it does not leave
        // this method.
        if (!WriteAtomically(localPath, body, error)) throw std::runtime_error(error);
    } catch (const std::exception& e) {
        Log::Error(std::string("@@@@@loader_mgr =============== AsyncDownloadCoroutine exception : ") + e.what() +
                   "\n" + url);
    }
}

// ---- resources and files ----

Ref<engine::Object> CLoaderManager::ResourcesLoad(const std::string& path) {
    Ref<engine::Object> obj;
    // A ".json" resource is tried as an object template first, then as text. Whatever is still not
    // found is tried as an image.
    if (!engine::Resources::Resolve(path).empty()) {
        std::string resolved = engine::Resources::Resolve(path);
        if (resolved.size() > 5 && resolved.compare(resolved.size() - 5, 5, ".json") == 0)
            obj = engine::Resources::LoadTemplate(path);
        if (!obj) obj = engine::Resources::LoadTextAsset(path);
    }
    if (!obj) obj = ResourcesLoadTexture(path);
    if (!obj) DebugLog("ResourcesLoad(); Asset at path: " + path + " is null", LogType::Error);
    return obj;
}

Ref<engine::Texture2D> CLoaderManager::ResourcesLoadTexture(const std::string& path) {
    if (!engine::Resources::IsSafeRelativePath(path)) return nullptr;
    for (const char* ext : {".png", ".jpg", ".jpeg"}) {
        const std::string file = engine::Resources::GetRoot() + "/" + path + ext;
        if (!FileExists(file)) continue;
        // The first extension that exists decides: if that image does not decode, the result is
        // null and the others are not tried.
        return IOLoadTexture2D(file, 2, 2);
    }
    return nullptr;
}

Ref<engine::TextAsset> CLoaderManager::ResourcesLoadText(const std::string& path) {
    return engine::Resources::LoadTextAsset(path);
}

Ref<engine::GameObject> CLoaderManager::ResourcesLoadGameObject(const std::string& path) {
    Ref<engine::GameObject> tmpl = engine::Resources::LoadTemplate(path);
    if (!tmpl) return nullptr;
    // Callers get a fresh instance, not the template itself.
    return engine::GameObject::Instantiate(tmpl);
}

Ref<engine::Font> CLoaderManager::ResourcesLoadFont(const std::string& path) {
    if (!engine::Resources::IsSafeRelativePath(path)) return nullptr;
    for (const char* ext : {".ttf", ".otf", ".ttc"}) {
        const std::string file = engine::Resources::GetRoot() + "/" + path + ext;
        std::optional<std::string> bytes = IOLoad(file);
        // Unlike the texture search, a file that holds no font data is passed over and the next
        // extension is tried.
        if (bytes && engine::Font::IsFontData(*bytes)) {
            return engine::MakeRef<engine::Font>(fs::path(path).filename().string(), std::move(*bytes));
        }
    }
    return nullptr;
}

std::optional<std::string> CLoaderManager::IOLoad(const std::string& path) {
    if (!FileExists(path)) return std::nullopt;
    std::ifstream in(Application::ResolvePackagePath(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    // An empty file gives an empty string, while a missing or unreadable one gives no value, so
    // callers can tell them apart.
    ss << in.rdbuf();
    return ss.str();
}

std::optional<std::string> CLoaderManager::IOLoadText(const std::string& path, const std::string& encoding) {
    std::string e;
    for (char c : encoding) e += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The bytes are not converted, so only encodings that already are UTF-8, ASCII included, are
    // accepted. Case does not matter; any other name gives no value.
    if (e != "utf-8" && e != "utf8" && e != "ascii" && e != "us-ascii") return std::nullopt;
    std::optional<std::string> bytes = IOLoad(path);
    // Drops the UTF-8 byte order mark so parsers do not see it as content. Text shorter than three
    // bytes simply does not match.
    if (bytes && bytes->compare(0, 3, "\xEF\xBB\xBF") == 0) bytes->erase(0, 3);
    return bytes;
}

Ref<engine::Texture2D> CLoaderManager::IOLoadTexture2D(const std::string& path, int width, int height) {
    std::optional<std::string> bytes = IOLoad(path);
    if (!bytes || bytes->empty()) return nullptr;
    // A width or height below 1 is raised to 1 before the texture is made.
    auto tex =
        engine::MakeRef<engine::Texture2D>(fs::path(path).stem().string(), std::max(width, 1), std::max(height, 1));
    if (!tex->LoadImage(*bytes)) return nullptr;
    return tex;
}

// ---- switches, logging and cleaning ----

void CLoaderManager::DebugLog(const std::string& message, LogType type) const {
    // Without debug mode even errors sent through here are silent; messages that must always
    // appear call Log directly.
    if (!isDebugMode) return;
    switch (type) {
        case LogType::Error:
            Log::Error(message);
            break;
        case LogType::Warning:
            Log::Warning(message);
            break;
        case LogType::Log:
            Log::Info(message);
            break;
        default:
            break;
    }
}

void CLoaderManager::CheckEnable(bool isEnable) {
    // Permission outranks the request: while it is withheld, no call here can switch Update on.
    if (!m_isPermit) {
        SetEnabled(false);
        return;
    }
    SetEnabled(isEnable);
}

void CLoaderManager::PermitLoad(bool isEnable) {
    // Set before CheckEnable, which reads it. Withdrawing permission keeps queued loads for later.
    m_isPermit = isEnable;
    CheckEnable(isEnable);
}

void CLoaderManager::WriteFile(const std::string& assetName) {
    // Each name is written once in this manager's life. The file is appended to, so names from
    // earlier runs remain and can appear again.
    if (std::find(writefiles.begin(), writefiles.end(), assetName) != writefiles.end()) return;
    writefiles.push_back(assetName);
    std::ofstream out(CLoaderPath::PATH_DATA() + "/use_ab.txt", std::ios::app);
    out << assetName << "\n";
}

void CLoaderManager::CleanGameObjectPool() { CPoolManager::GetInstance()->CleanGameObjectPool(); }
void CLoaderManager::CleanTempObjectPool() { CPoolManager::GetInstance()->CleanTempObjectPool(); }

void CLoaderManager::GCAll() {
    // No managed heap and no bundle download cache of our own: what is left
    // is releasing what unloaded bundles left behind and nothing holds.
    engine::AssetBundle::UnloadUnusedAssets();
}

}  // namespace CLoader
