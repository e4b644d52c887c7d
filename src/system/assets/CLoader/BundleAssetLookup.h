#pragma once
// Answers the references that scene and view documents make to assets of
// bundles ({"bundle": ..., "asset": ...}) through the loader: the loader
// installs it while it exists.

#include "engine/BundleAssetServices.h"

namespace CLoader {

class BundleAssetLookup final : public engine::BundleAssetServices {
public:
    engine::Ref<engine::Object> FindBundleAsset(const std::string& bundle, const std::string& asset) override;
};

}  // namespace CLoader
