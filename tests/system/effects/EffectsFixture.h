#pragma once
// Effects on the asset fixture: templates shipped as bundles in the loader's
// folder, the effect types registered, and a simulated clock of binary
// fractions (so sums of frame times are exact).

#include <string>

#include <nlohmann/json.hpp>

#include "system/assets/AssetsFixture.h"
#include "system/effects/CEfxManager.h"
#include "system/effects/EffectComponents.h"
#include "system/effects/EffectLayers.h"
#include "system/effects/FXController.h"

namespace effectstest {

using nlohmann::json;

inline constexpr float kDt = 0.25f;

class EffectsFixture : public assetstest::AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        RegisterEffectComponents();
        EffectLayers::Ensure();
        manager = CEfxManager::getInstance();
        ASSERT_TRUE(manager);
    }
    void TearDown() override {
        manager = nullptr;
        AssetsFixture::TearDown();
    }

    // A template bundle "<name>.ab" whose root is `root` (its name is set).
    void Ship(const std::string& name, json root) {
        root["name"] = name;
        engine::BundleWriter w(name, engine::BundleKind::Asset);
        const int id = w.AddTemplate(name, root);
        w.SetMainAsset(id, engine::AssetKind::Template);
        std::string bytes, error;
        ASSERT_TRUE(w.WriteMemory(bytes, error)) << error;
        PutLocal(name, bytes);
    }
    // A plain effect: controller data with these fields.
    void ShipEffect(const std::string& name, json data, json children = json::array()) {
        Ship(name, {{"components", {{{"type", "FXControllerData"}, {"fields", data}}}}, {"children", children}});
    }

    FXController* Get(const std::string& name, bool force = false) { return manager->getEffect(name, nullptr, force); }

    CEfxManager* manager = nullptr;
};

}  // namespace effectstest
