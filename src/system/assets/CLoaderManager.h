#pragma once
// The one entry point through which the client and the scripts load assets
// by name: picks the load type from the name, shows or hides a loaded scene
// object, retries a failed load once with the name's default substitute and,
// on platforms other than Android and iOS, first downloads a missing bundle
// and its dependencies. Also the text and resource readers and the cleaning
// operations of the pools and the loader queue.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "script/Value.h"
#include "system/assets/CLoader/CLoaderManager.h"
#include "system/core/callbacks/CallbackTypes.h"

class CLoaderManager {
public:
    static std::shared_ptr<CLoaderManager> GetInstance();
    static std::shared_ptr<CLoaderManager> m_instance;

    void LoadAsyn(const std::string& assetName, EVENT_ELEMENT_LOAD eCall, bool isClone, bool isCache,
                  script::Value param, bool isShow);
    template <typename T = engine::Object>
    engine::Ref<T> LoadSync(const std::string& assetName, bool isClone, bool isCache, bool isShow) {
        return LoadSyncObject(assetName, isClone, isCache, isShow).template As<T>();
    }
    engine::Ref<engine::Object> LoadSyncObject(const std::string& assetName, bool isClone, bool isCache, bool isShow);

    bool CheckExistFile(const std::string& assetName) const;
    std::vector<std::string> GetDependencyAssets(const std::string& assetName) const;
    std::optional<std::string> LoadTxtBytes(const std::string& fn, const std::string& extension) const;
    engine::Ref<engine::GameObject> LoadByResources(const std::string& pathName);
    engine::Ref<engine::Texture2D> LoadTextureByResources(const std::string& pathName);

    void GCAll();
    void CleanTempObjectPool();
    void CleanGoPool();
    void CleanDontDestroyObj(const std::string& key);
    void CleanQueue(const std::optional<std::string>& ignoreTags);

    // The loader component, added again to the main camera's object when it
    // went with it; null without a main camera.
    CLoader::CLoaderManager* Loader();

    // The dependency table in use: the copy the download queue stored, else
    // the shipped one.
    static std::string DependencyTablePath();

private:
    struct BundleFolders;
    BundleFolders Folders() const;
    static bool ExistsIn(BundleFolders& folders, std::string_view assetName);

    struct Request {
        EVENT_ELEMENT_LOAD eCall;
        bool isClone = false, isCache = false, isShow = false, isRetry = false;
        script::Value param;
    };
    void Load(const std::string& assetName, std::shared_ptr<Request> request);
    void StartLoad(const std::string& assetName, const std::shared_ptr<Request>& request);
    void Complete(const std::string& assetName, engine::Ref<engine::Object> obj,
                  const std::shared_ptr<Request>& request);
    std::string Substitute(const std::string& assetName) const;

    engine::Ref<CLoader::CLoaderManager> m_loader;
};
