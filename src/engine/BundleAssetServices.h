#pragma once
// Assets of other bundles, for documents built outside a bundle (scenes,
// views): a reference field may name {"bundle": "<bundle name>"} for the
// bundle's main asset, or {"bundle": ..., "asset": "<object name>"} for an
// object of it. The engine only reads documents; the game's loader knows
// where bundles are, so it answers here.

#include <string>

#include "engine/Object.h"
#include "engine/Service.h"

namespace engine {

class BundleAssetServices : public Service<BundleAssetServices> {
public:
    static constexpr const char* kServiceName = "Bundle asset services";
    // The object, or none (the implementation logs why).
    virtual Ref<Object> FindBundleAsset(const std::string& bundle, const std::string& asset) = 0;
};

}  // namespace engine
