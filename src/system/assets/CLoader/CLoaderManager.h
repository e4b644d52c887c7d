#pragma once
// The bundle loader: loads "<name>.ab" and hands its main asset to a
// callback. Asynchronous loads are queued: at most m_maxLoading (3) bundle
// reads in flight, at most m_maxLoading queue records examined per frame, UI
// loads at the front. Both forms answer from the pools first, store each
// loaded main asset in a pool and unload the bundle right away (scene
// bundles stay loaded and are the result). A bundle found in neither folder
// is fetched once from the fallback CDN, blocking, before the load.
// A component on the main camera's object, added by the loader facade.

#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/SwitchableComponent.h"
#include "engine/Task.h"
#include "system/assets/CLoader/BundleAssetLookup.h"
#include "system/assets/CLoader/LoaderInfo.h"

namespace CLoader {

class CLoaderManager : public engine::SwitchableComponent {
public:
    static CLoaderManager* GetInstance() { return m_instance.get(); }
    static engine::Ref<CLoaderManager> m_instance;

    void ABLoadAsyn(const std::string& assetName, EVENT_ELEMENT_LOAD eCall, LoadType loadType, bool isClone,
                    bool isCache, script::Value param);
    // Result of the requested type, else none.
    template <typename T = engine::Object>
    engine::Ref<T> ABLoadSync(const std::string& assetName, bool isClone, bool isCache) {
        return LoadSyncObject(assetName, isClone, isCache).template As<T>();
    }
    engine::Ref<engine::Object> LoadSyncObject(const std::string& assetName, bool isClone, bool isCache);
    // An object of a bundle, for a document's reference: the bundle's main
    // asset when `asset` is empty (as LoadSync, pooled), else the object of
    // that name, from the loaded bundle or from the bundle opened for it
    // (its main asset is pooled as by LoadSync). None, logged, when absent.
    engine::Ref<engine::Object> LoadBundleAsset(const std::string& bundleName, const std::string& asset);

    // The fallback download of a bundle missing from both folders.
    void CheckAsset(const std::string& assetName, bool isSync);
    void CleanLoaderList(const std::vector<std::string>& ignorePrefix);
    void CleanGameObjectPool();
    void CleanTempObjectPool();
    void GCAll();

    engine::Ref<engine::Object> ResourcesLoad(const std::string& path);
    engine::Ref<engine::Texture2D> ResourcesLoadTexture(const std::string& path);
    engine::Ref<engine::TextAsset> ResourcesLoadText(const std::string& path);
    engine::Ref<engine::GameObject> ResourcesLoadGameObject(const std::string& path);
    engine::Ref<engine::Font> ResourcesLoadFont(const std::string& path);
    static std::optional<std::string> IOLoad(const std::string& path);
    static std::optional<std::string> IOLoadText(const std::string& path, const std::string& encoding);
    static engine::Ref<engine::Texture2D> IOLoadTexture2D(const std::string& path, int width, int height);

    void DebugLog(const std::string& message, engine::LogType type) const;
    void CheckEnable(bool isEnable);
    void PermitLoad(bool isEnable);
    void WriteFile(const std::string& assetName);

    // A copy (same name as the object) with isClone, else the object itself.
    static engine::Ref<engine::Object> GetObject(const engine::Ref<engine::Object>& obj, bool isClone);

    // The file path of a bundle as the loaders look for it: the local file
    // when it exists, else on platforms with a shipped folder the shipped one
    // (its disguised name on iOS with a key).
    std::string BundlePath(const std::string& assetName, bool isSync) const;
    // The fallback download's address (escaped).
    static std::string FallbackAddress(const std::string& fileName);

    // --- state (read by tests and the facade) ---
    std::vector<std::shared_ptr<LoaderInfo>> m_listFreeLoaderInfo;
    std::deque<std::shared_ptr<LoaderInfo>> m_listBusyLoaderInfo;
    std::unordered_set<std::string> m_listDownload;
    // Names CheckAsset reported missing from both folders (one line each).
    std::unordered_set<std::string> m_reportedMissing;
    bool m_isPermit = true;
    int m_curLoading = 0;
    int m_maxLoading = 3;
    std::vector<std::string> m_loadingAssets;
    bool isDebugMode = true;
    int loadingNum = 0;
    std::vector<std::string> writefiles;
    std::string cryptoKeyIOS;

    void Awake() override;

private:
    void Update() override;
    void OnDestroy() override;

    std::shared_ptr<LoaderInfo> GetFreeLoaderInfo();
    void RecycleLoaderInfo(const std::shared_ptr<LoaderInfo>& info);
    void AddLoaderToBusy(std::shared_ptr<LoaderInfo> info, int index);
    void StartLoad(std::shared_ptr<LoaderInfo> info);
    engine::Task LoadTask(std::shared_ptr<LoaderInfo> info);
    void FinishLoad(const std::shared_ptr<LoaderInfo>& info);
    bool IsDisguised(const std::string& path) const;
    void DownloadAsset(const std::string& url, const std::string& localPath);
    // A stored copy that is not a bundle container is deleted (one error
    // line) and unmarked, so the next request fetches it again.
    bool DropDamagedLocal(const std::string& assetName);
    // True when CheckAsset has already reported this name as missing and the
    // file is still absent: the load's own failure line would repeat it.
    bool ReportedMissing(const std::string& assetName, const std::string& path) const;
    // The bundle file of a synchronous load opened (none, logged in debug
    // mode, when it is absent or refused).
    engine::Ref<engine::AssetBundle> OpenSync(const std::string& assetName);

    BundleAssetLookup m_assetLookup;
    // The asset taken from a loaded bundle: pooled (unless the pool already
    // holds a live one of that name, which wins) and handed out by isClone.
    engine::Ref<engine::Object> TakeMainAsset(const engine::Ref<engine::AssetBundle>& bundle, const std::string& name,
                                              bool isCache, bool isClone);
};

}  // namespace CLoader
