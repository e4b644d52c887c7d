#pragma once
// Loaded bundles. Opening a bundle (from a file, from memory, or through a
// BundleRequest) builds every object it holds at once; a bundle whose name
// is already loaded is refused, as is anything the reader refuses, with one
// error line and none as the result. A scene bundle holds scene documents
// that SceneManager finds by name while the bundle is loaded.
//
// Unload(false) forgets the bundle and leaves the objects taken from it to
// whoever holds them; Unload(true) destroys them too (their handles read as
// none). Objects left behind by Unload(false) are released by
// UnloadUnusedAssets once nothing else holds them.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Assets.h"
#include "engine/BundleArchive.h"
#include "engine/GameObject.h"

namespace engine {

class AssetBundle : public Object {
public:
    static Ref<AssetBundle> LoadFromFile(const std::string& path);
    static Ref<AssetBundle> LoadFromMemory(const void* data, size_t size);
    static Ref<AssetBundle> LoadFromMemory(std::string_view bytes) {
        return LoadFromMemory(bytes.data(), bytes.size());
    }
    // Builds the objects of parsed data (main thread); `source` names the
    // bundle in logs.
    static Ref<AssetBundle> FromData(std::unique_ptr<BundleData> data, const std::string& source);

    bool IsSceneBundle() const { return m_kind == BundleKind::Scene; }
    // The main asset (a template, texture, ...), or none.
    Ref<Object> GetMainAsset() const { return m_main; }
    bool Contains(std::string_view name) const { return static_cast<bool>(LoadAsset(name)); }
    // The first object of that name (none when unloaded).
    Ref<Object> LoadAsset(std::string_view name) const;
    template <typename T>
    Ref<T> LoadAsset(std::string_view name) const {
        for (const auto& o : m_objects) {
            if (o && o->GetName() == name) {
                if (T* t = dynamic_cast<T*>(o.get())) return Ref<T>(t);
            }
        }
        return nullptr;
    }
    std::vector<Ref<Object>> LoadAllAssets() const;
    std::vector<std::string> GetAllAssetNames() const;
    const std::vector<std::string>& GetAllScenePaths() const { return m_sceneNames; }
    // The file or address it was opened from ("memory" for bytes).
    const std::string& GetSource() const { return m_source; }

    // Ends the bundle (its handles read as none); with unloadAllLoadedObjects
    // the objects taken from it are destroyed as well.
    void Unload(bool unloadAllLoadedObjects);

    static std::vector<Ref<AssetBundle>> GetAllLoadedAssetBundles();
    static Ref<AssetBundle> FindLoaded(std::string_view name);
    static void UnloadAllAssetBundles(bool unloadAllObjects);
    // Scene documents of loaded scene bundles (SceneManager asks here).
    static bool FindSceneDocument(std::string_view sceneName, nlohmann::json& out);
    // Destroys the objects of unloaded bundles that nothing else holds;
    // returns how many went.
    static size_t UnloadUnusedAssets();
    // Removes the download cache of bundle requests (BundleCache); true when
    // there was one and it went.
    static bool ClearDownloadCache();
    // How many bundles were built from parsed data since start (loads that
    // got as far as building objects, refused ones too).
    static uint64_t BuildCount();

private:
    explicit AssetBundle(std::string name) : Object(std::move(name)) {}
    bool Build(BundleData& data, std::string& error);
    Ref<Object> BuildObject(BundleObjectData& o, const BundleData& data, std::string& error);
    bool MapTemplate(const nlohmann::json& node, GameObject* go, int depth, const std::string& templ,
                     std::string& error);
    bool ApplyRefFields(const BundleData& data, std::string& error);

    // While building: the reference fields of templates, and each template's
    // objects by their ids.
    struct RefField {
        Ref<Component> comp;
        std::string field;
        const nlohmann::json* value;
        std::string where;
        size_t templ;
    };
    std::vector<RefField> m_refFields;
    std::vector<std::unordered_map<int, Object*>> m_localObjects;

    BundleKind m_kind = BundleKind::Asset;
    std::string m_source;  // the file or address it was opened from
    std::vector<Ref<Object>> m_objects;
    Ref<Object> m_main;
    std::vector<std::string> m_sceneNames;
    std::shared_ptr<const std::map<std::string, nlohmann::json, std::less<>>> m_scenes;
};

}  // namespace engine
