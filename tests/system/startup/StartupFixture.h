#pragma once
// The real start-up on the demo's first scene with every subsystem: a fresh
// engine, settings and log per test, the demo's scenes, a shipped main
// script and an SDK configuration line.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/WebRequest.h"
#include "support/SystemState.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"
#include "system/core/log/DB.h"
#include "system/core/report/CSendPoint.h"
#include "system/core/scene/CCamera.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/settings/ServerConfig.h"
#include "system/launcher/LauncherViews.h"
#include "system/launcher/hotfix/CHotfixManagerNew.h"
#include "system/launcher/screens/CLoadSlider.h"
#include "system/launcher/unpack/CCopyStreamingToLocal.h"
#include "system/lua/CLuaManager.h"
#include "system/net/CNetMonitor.h"
#include "host/RecordingNativeBridge.h"
#include "system/platform/NotificationManager.h"
#include "system/platform/SDKInfo.h"
#include "system/platform/SDKInterface.h"
#include "system/platform/WindowsRatio.h"
#include "system/platform/SDKPlatform.h"
#include "system/platform/ZebSDKCallback.h"
#include "system/platform/ZebSDKInterface.h"
#include "system/startup/CMainwork.h"
#include "system/startup/CUpdatework.h"
#include "system/startup/SystemServices.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CPlayerStep.h"

namespace startuptest {

namespace fs = std::filesystem;
using json = nlohmann::json;

inline const char* kMainScript = R"(
function main() DB.Log("[test] main") end
function HandleEvent(id, arg) DB.Log("[test] event " .. tostring(id)) end
sdk_callback = { OnBackPressed = function() DB.Log("[test] back pressed") end }
)";

class StartupFixture : public support::SystemHarness {
protected:
    void SetUp() override {
        support::EngineHarness::SetUp();
        log.SetQuiet(true);
        InstallSystemServices();
        engine::SceneManager::SetScenesRoot(std::string(GAME_SOURCE_DIR) + "/demo/scenes");
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        resources.Write("luaScript/main.lua", kMainScript);
        readonly.Write("txt/sdkConfig.txt", "false quila chan 77\n");
    }
    void TearDown() override {
        engine::WebRequest::DropAll();
        peer.reset();
        if (CNetMonitor::g_instance) CNetMonitor::g_instance->Release();
        support::EngineHarness::TearDown();
    }

    void Ship(json settings) {
        if (!settings.contains("test_host")) settings["test_host"] = "127.0.0.1:1";
        settings["server_host"] = "127.0.0.1:1";
        settings["content_host"] = "127.0.0.1:1";
        settings["debug_log_local"] = true;
        if (!settings.contains("bundleVersionCode")) settings["bundleVersionCode"] = "1";
        if (!settings.contains("bigVersion")) settings["bigVersion"] = 1;
        resources.Write("txt/data_game.json", settings.dump());
    }
    // The content-server peer as update and content server of an
    // external-test build, answering with one mini version (5) whose lua
    // list names the given files; returns the settings to ship.
    json HotfixPeer(const std::string& version, const std::string& luaList,
                    const std::vector<std::pair<std::string, std::string>>& files) {
        peer = std::make_unique<support::PeerProcess>("content_server_peer.py",
                                                      std::vector<std::string>{"--root", content.Path()});
        peer->Call({{"op", "permission"}, {"res", 0}});
        peer->Call({{"op", "version"}, {"line", version}});
        for (const auto& [name, bytes] : files) content.Write("data/ztvernew/a/5/lua/" + name, bytes);
        content.Write("data/ztvernew/a/5/lua/_FileList.txt", luaList);
        content.Write("data/ztvernew/a/5/assets/_FileList.txt", "");
        return {{"packgeType", 4},
                {"external_test", "1"},
                {"hotfix_flag", true},
                {"test_host", "127.0.0.1:" + std::to_string(peer->Port("http"))}};
    }
    // Frames until pred or a real-time cap (the hot update waits for the peer).
    bool RunReal(const std::function<bool()>& pred, int maxMs = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        while (!pred() && std::chrono::steady_clock::now() < end) {
            Step(1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return pred();
    }
    int Mains() const { return log.Count("[test] main"); }
    bool RunUntilMain(int n = 1) {
        // Real time as well as frames: the first-run unpacking works on a thread.
        return StepUntilReal([&] { return Mains() >= n; });
    }
    support::TempDir content{"gametest-content"};
    std::unique_ptr<support::PeerProcess> peer;

    // The statistics points in the order their marks were saved.
    std::vector<int> Points() const {
        std::vector<int> out;
        for (auto& [key, value] : GameData::m_gameData->items())
            if (key.find("_step_") != std::string::npos) out.push_back(value.get<int>());
        return out;
    }
};

}  // namespace startuptest
