/*
 * Gives a settings test its own folder tree and log capture, so that the real settings classes can
 * run against files the test chooses. SetUp points the engine at the folders, resets the static
 * state and installs a listener that copies log messages into a list, which the Logged helpers
 * search. Shipping settings and calling GameData's Init are left to the test, in that order.
 * TearDown undoes the global parts, since the engine and the static classes outlive each fixture
 * object.
 */
#pragma once
// A fresh engine with temporary writable, read-only and resource folders, the
// shipped settings written as the resource "txt/data_game", and every static
// of the settings, paths and log classes back at its class-start value.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/WebRequest.h"
#include "support/CoreTestServices.h"
#include "system/core/log/DB.h"
#include "system/core/report/CSendPoint.h"
#include "system/core/settings/CertificateCheck.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "support/ScriptQueryDouble.h"
#include "system/core/settings/ScriptQuery.h"
#include "system/core/settings/ServerConfig.h"

namespace settingstest {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so the result does not tell a missing
// file from an empty one.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The stream does not create folders, so the parent is made first. The temporary stream closes at
// the end of the statement, which puts the text on disk before the function returns.
inline void WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

struct LogLine {
    engine::LogType type;
    std::string text;
};

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        // The process id keeps parallel test processes apart and the counter keeps the tests of
        // one process apart: the first test of process 4321 uses "settings-4321-1".
        root =
            fs::temp_directory_path() / ("settings-" + std::to_string(::getpid()) + "-" + std::to_string(++Counter()));
        // Process ids are reused, so a folder left by an earlier run could have the same name.
        fs::remove_all(root);
        writable = (root / "writable").string();
        readonly = (root / "readonly").string();
        resources = (root / "resources").string();
        fs::create_directories(writable);
        fs::create_directories(readonly);
        fs::create_directories(resources);
        engine::Application::SetPersistentDataPath(writable);
        engine::Application::SetStreamingAssetsPath(readonly);
        engine::Application::SetDataPath((root / "app" / "Data").string());
        engine::Resources::SetRoot(resources);
        GameData::ResetForTests();
        GlobalPath::ResetForTests();
        ServerConfig::ResetForTests();
        DB::ResetForTests();
        CSendPoint::m_deviceID.clear();
        // The callback captures this fixture, so the handler id is kept and TearDown must remove
        // it before the object goes away.
        listener =
            engine::Log::AddLogMessageReceived([this](const std::string& c, const std::string&, engine::LogType t) {
                logs.push_back({t, c});
            });
    }

    void TearDown() override {
        engine::Log::RemoveLogMessageReceived(listener);
        engine::WebRequest::AbortAll();
        engine::Engine::Reset();
        GameData::ResetForTests();
        GlobalPath::ResetForTests();
        DB::ResetForTests();
        // With an error code, remove_all reports a failed delete through ec and does not throw out
        // of TearDown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // The ordered JSON type keeps the keys in the order the test wrote them.
    void Ship(const nlohmann::ordered_json& settings) { Ship(settings.dump()); }
    void Ship(const std::string& text) { WriteFile(resources + "/txt/data_game.txt", text); }
    std::string LocalPath() const { return writable + "/data_game.txt"; }
    // Parsing without exceptions turns a missing or malformed file into a discarded value, which
    // the test can check.
    nlohmann::json LocalFile() const { return nlohmann::json::parse(ReadFile(LocalPath()), nullptr, false); }

    bool Logged(engine::LogType type, const std::string& part) const { return LoggedCount(type, part) > 0; }
    // An empty part is found in every text, so it counts all messages of that type.
    int LoggedCount(engine::LogType type, const std::string& part) const {
        int n = 0;
        for (const auto& l : logs)
            if (l.type == type && l.text.find(part) != std::string::npos) ++n;
        return n;
    }

    // Runs frames (simulated 1/30 s each) until done() or a real-time cap.
    bool FramesUntil(const std::function<bool()>& done, int maxMs = 10000) {
        // The condition is tested before the first frame, so one that already holds runs no frame.
        // The limit is wall-clock time, independent of the simulated time.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine::Engine::Instance().Frame(1.0f / 30);
            // The pause gives work on other threads some real time between the simulated frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().Frame(1.0f / 30);
    }

    // A static inside the function gives the whole process one counter without a separate
    // definition for this header.
    static int& Counter() {
        static int n = 0;
        return n;
    }

    support::CoreTestServices services;
    fs::path root;
    std::string writable, readonly, resources;
    std::vector<LogLine> logs;
    engine::Log::HandlerId listener = 0;
};

}  // namespace settingstest
