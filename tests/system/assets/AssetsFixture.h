#pragma once
// A fresh engine with a main camera object, fresh pools, catalogue, loader
// facade and download queue, the shipped settings written as a resource, and
// small bundles made with the engine's own writer.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/BundleArchive.h"
#include "engine/DeviceFacts.h"
#include "engine/GameObject.h"
#include "engine/WebRequest.h"
#include "support/CoreTestServices.h"
#include "support/SystemState.h"
#include "system/assets/CAssetLoaderManager.h"
#include "system/assets/CDefaultAssetManager.h"
#include "system/assets/CDependenceManager.h"
#include "system/assets/CLoader/CLoadBlur.h"
#include "system/assets/CLoader/CLoaderManager.h"
#include "system/assets/CLoader/CLoaderPath.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/assets/CLoader/DependencyTable.h"
#include "system/assets/CLoader/FilePresence.h"
#include "system/assets/CLoaderCache.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/log/DB.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"

namespace assetstest {

using nlohmann::json;

class AssetsFixture : public support::SystemHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        log.SetQuiet(true);
        engine::Application::SetDataPath(readonly.Path() + "/app/Data");
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        camera = engine::GameObject::Create("Main Camera");
        Settings({});
    }
    void TearDown() override {
        engine::WebRequest::AbortAll();
        camera.reset();
        EngineHarness::TearDown();
    }

    // Shipped settings (package type 4: an Android release build).
    void Settings(json extra) {
        json s = {{"packgeType", 4},           {"platformMacro", 13},          {"bigVersion", 1},
                  {"bundleVersionCode", "1"},  {"server_host", "127.0.0.1:1"}, {"content_host", "127.0.0.1:1"},
                  {"test_host", "127.0.0.1:1"}};
        for (auto& [k, v] : extra.items()) s[k] = v;
        resources.Write("txt/data_game.json", s.dump());
        std::filesystem::remove(writable.File("data_game.txt"));  // the local copy would win
        GameData::ResetForTests();
        GlobalPath::ResetForTests();
        GameData::getInstance()->Init();
    }

    // Frames (1/30 s each) until done() or a real-time cap: bundle reads
    // and requests finish on other threads.
    template <typename Pred>
    bool FramesUntil(Pred done, int maxMs = 10000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // A bundle whose main asset is a template of that name.
    static std::string TemplateBundle(const std::string& name) {
        engine::BundleWriter w(name, engine::BundleKind::Asset);
        int id = w.AddTemplate(name, json{{"name", name}});
        w.SetMainAsset(id, engine::AssetKind::Template);
        std::string bytes, error;
        EXPECT_TRUE(w.WriteMemory(bytes, error)) << error;
        return bytes;
    }
    static std::string TextBundle(const std::string& name, const std::string& text) {
        engine::BundleWriter w(name, engine::BundleKind::Asset);
        int id = w.AddBytesAsset(engine::AssetKind::Text, name, text, ".txt");
        w.SetMainAsset(id, engine::AssetKind::Text);
        std::string bytes, error;
        EXPECT_TRUE(w.WriteMemory(bytes, error)) << error;
        return bytes;
    }
    // Writes "<name>.ab" into the loader's local folder.
    std::string PutLocal(const std::string& name, const std::string& bytes) {
        return WriteAt(CLoader::CLoaderPath::GetABPathPersis() + name + ".ab", bytes);
    }
    static std::string WriteAt(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }

    engine::Ref<engine::GameObject> camera;
    support::CoreTestServices services;
};

}  // namespace assetstest
