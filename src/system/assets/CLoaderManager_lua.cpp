/*
 * Exposes the asset loader and its cache to Lua under the names scripts use. Most entries bind the
 * C++ member directly; a lambda stands in where the script's arguments need adapting. Neither
 * function loads an asset itself.
 */
#include "script/Class.h"
#include "system/assets/CLoaderCache.h"
#include "system/assets/CLoaderManager.h"

#include <memory>
#include <optional>
#include <string>

// LoadSync is a template in C++, so its script name is bound to the untyped LoadSyncObject and
// scripts receive a plain engine object. A nil key for CleanDontDestroyObj becomes an empty
// string, while CleanQueue passes nil on as an empty optional, so there nil and "" stay distinct.
void RegisterCLoaderManager(lua_State* L) {
    using M = CLoaderManager;
    using P = std::shared_ptr<M>;
    script::Class<M>(L, "CLoaderManager")
        .Constructor<>()
        .StaticMethod("GetInstance", &M::GetInstance)
        .StaticProperty(
            "m_instance", [] { return M::m_instance; }, [](P p) { M::m_instance = std::move(p); })
        .Method("LoadAsyn", [](M& m, const std::string& name, EVENT_ELEMENT_LOAD cb, bool isClone, bool isCache,
                               script::Value param,
                               bool isShow) { m.LoadAsyn(name, std::move(cb), isClone, isCache, param, isShow); })
        .Method("LoadSync", [](M& m, const std::string& name, bool isClone, bool isCache,
                               bool isShow) { return m.LoadSyncObject(name, isClone, isCache, isShow); })
        .Method("CheckExistFile", &M::CheckExistFile)
        .Method("GetDependencyAssets", &M::GetDependencyAssets)
        .Method("LoadTxtBytes", &M::LoadTxtBytes)
        .Method("LoadByResources", &M::LoadByResources)
        .Method("LoadTextureByResources", &M::LoadTextureByResources)
        .Method("GCAll", &M::GCAll)
        .Method("CleanTempObjectPool", &M::CleanTempObjectPool)
        .Method("CleanGoPool", &M::CleanGoPool)
        .Method("CleanDontDestroyObj",
                [](M& m, std::optional<std::string> key) { m.CleanDontDestroyObj(key.value_or("")); })
        .Method("CleanQueue", [](M& m, std::optional<std::string> tags) { m.CleanQueue(tags); });
}

void RegisterCLoaderCache(lua_State* L) {
    using C = CLoaderCache;
    // The two limits are bound by address, not as copies taken at registration.
    script::Class<C>(L, "CLoaderCache")
        .Constructor<>()
        .StaticMethod("GetInstance", &C::GetInstance)
        .Method("IsCacheUITexture", &C::IsCacheUITexture)
        .Method("IsCacheAvatar", &C::IsCacheAvatar)
        .StaticField("MEMORY_LIMIT_SIZE_TEXTURE", &C::MEMORY_LIMIT_SIZE_TEXTURE)
        .StaticField("MEMORY_LIMIT_SIZE_AVATAR", &C::MEMORY_LIMIT_SIZE_AVATAR);
}
