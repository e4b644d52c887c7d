/*
 * Makes the download manager available to Lua: scripts obtain the shared instance, through the
 * getter or the property, then queue batches on it and pause or resume them.
 */
#include "script/Class.h"
#include "system/assets/CAssetLoaderManager.h"

void RegisterCAssetLoaderManager(lua_State* L) {
    using A = CAssetLoaderManager;
    script::Class<A>(L, "CAssetLoaderManager")
        .StaticMethod("getInstance", [] { return engine::Ref<A>(A::getInstance()); })
        .StaticProperty(
            "m_instance", [] { return A::m_instance; }, [](engine::Ref<A> a) { A::m_instance = std::move(a); })
        .Method("DownloadAssetsByLua", &A::DownloadAssetsByLua)
        .Method("DownloadAssets", &A::DownloadAssets)
        .Method("Pause", &A::Pause);
}
