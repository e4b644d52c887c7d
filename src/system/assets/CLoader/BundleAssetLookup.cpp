/*
 * Passes a document's bundle reference on to the running loader, which loads synchronously;
 * without a loader it logs an error and answers null.
 */
#include "system/assets/CLoader/BundleAssetLookup.h"

#include "engine/Log.h"
#include "system/assets/CLoader/CLoaderManager.h"

namespace CLoader {

engine::Ref<engine::Object> BundleAssetLookup::FindBundleAsset(const std::string& bundle, const std::string& asset) {
    CLoaderManager* loader = CLoaderManager::GetInstance();
    if (!loader) {
        engine::Log::Error("A document refers to the bundle '" + bundle + "', but no loader runs");
        return nullptr;
    }
    return loader->LoadBundleAsset(bundle, asset);
}

}  // namespace CLoader
