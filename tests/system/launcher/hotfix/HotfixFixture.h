/*
 * Runs the launcher's hot update inside a test and records each callback it makes. SetUp starts
 * the peer on the content folder and builds the shipped settings around its port. A test then lays
 * out files with Put and Folders, shapes the answers with Version, Permission and Fault, and
 * writes Settings before Begin starts the manager. RunUntil steps the engine while the callbacks
 * fill reports, which Ended and ExpectOneEnd read. What goes through Call needs the peer, which
 * SetUpWithoutPeer leaves null.
 */
#pragma once
// The hot update against tests/peers/content_server_peer.py: fresh settings
// and folders per test, the peer as update and content server (the test host
// of a non-release build), recorded reports and a few helpers to lay out
// content the way the server's addresses do.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/WebRequest.h"
#include "support/CoreTestServices.h"
#include "support/SystemState.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"
#include "system/core/log/DB.h"
#include "system/core/report/CSendPoint.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/launcher/LauncherViews.h"
#include "system/launcher/hotfix/CHotfixManagerNew.h"
#include "system/launcher/hotfix/HotfixServices.h"
#include "system/launcher/screens/CLoginManager.h"

namespace hotfixtest {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Installs itself on construction and puts the previous services back on destruction, so nested
// instances must end in reverse order. OpenURL only records the address, so a test can check it
// without anything being opened.
class TestHotfixServices final : public HotfixServices {
public:
    TestHotfixServices() : m_before(HotfixServices::Install(this)) {}
    ~TestHotfixServices() override { HotfixServices::Install(m_before); }
    int32_t GetChannelNumber() override { return channel; }
    std::string GetNetworkType() override { return network; }
    void OpenURL(const std::string& address) override { opened.push_back(address); }

    int32_t channel = 1;
    std::string network = "4G";
    std::vector<std::string> opened;

private:
    HotfixServices* m_before;
};

// One callback of the manager. An error report leaves the numbers at 0, and code means something
// only when error is true. Begin fills progress reports by position, so the order of the first
// five fields matters.
struct Report {
    bool error = false;
    float progress = 0, speed = 0;
    int64_t has = 0, total = 0;
    HotfixError code = HotfixError::ApplyError;
};

// Returns an empty string when the command cannot start or the file cannot be read. The path
// stands between single quotes in a shell command, so it must not contain one.
inline std::string Md5Of(const std::string& path) {
    // md5sum, not our own hashing, tells what a file holds.
    const std::string cmd = "md5sum '" + path + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    char buf[64] = {};
    // The hash is the first 32 characters of the output; the file name after it is not needed.
    const size_t n = fread(buf, 1, 32, p);
    pclose(p);
    return std::string(buf, n);
}

class HotfixFixture : public support::SystemHarness {
protected:
    void SetUp() override {
        SetUpWithoutPeer();
        peer = std::make_unique<support::PeerProcess>("content_server_peer.py",
                                                      std::vector<std::string>{"--root", content.Path()});
        // The port comes from the running peer, so the host and the settings that carry it can
        // only be built after it.
        host = "127.0.0.1:" + std::to_string(peer->Port("http"));
        // Only test_host names the peer. The other two hosts point elsewhere, so a request sent to
        // them would not show up among the peer's requests.
        shipped = {{"packgeType", 4},
                   {"external_test", "1"},
                   {"test_host", host},
                   {"server_host", "127.0.0.1:1"},
                   {"content_host", "127.0.0.1:1"},
                   {"bigVersion", 1},
                   {"miniVersion", 0},
                   {"hotfixVersion", 0},
                   {"debug_log_local", true},
                   {"lua_encry_key", "kq3&95!81b6073*W2&^47"}};
    }
    // The engine, the launcher's views and the log, for a process that runs
    // against a peer another one started.
    void SetUpWithoutPeer() {
        support::EngineHarness::SetUp();
        log.SetQuiet(true);
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        ui = launchertest::MakeLauncherUI(camera);
        DB::IsActive = true;
    }
    void TearDown() override {
        // Requests are dropped while the peer still exists, so none is left waiting on a stopped
        // process. Without a peer the reset does nothing.
        engine::WebRequest::DropAll();
        peer.reset();
        support::EngineHarness::TearDown();
    }

    // Settings: the shipped ones with these changes, as the local copy.
    void Settings(const json& changes = json::object()) {
        // Starts from a copy of shipped, so changes do not add up over calls: a later Settings()
        // drops an earlier "hotfix_file_tries" and puts "miniVersion" back to 0.
        json s = shipped;
        for (auto& [k, v] : changes.items()) s[k] = v;
        resources.Write("txt/data_game.json", s.dump());
        GameData::getInstance()->Init();
        GameData::getInstance()->ReplaceSourceToLocal();
    }

    json Call(json command) { return peer->Call(command); }
    void Permission(json answer) {
        answer["op"] = "permission";
        Call(answer);
    }
    void Version(const std::string& line) { Call({{"op", "version"}, {"line", line}}); }
    // The path is the one requested, with its leading slash, such as
    // "/data/ztvernew/a/5/lua/f7.lua"; Dir gives it without that slash.
    void Fault(const std::string& path, json rules) { Call({{"op", "fault"}, {"path", path}, {"rules", rules}}); }

    // A file under the content root as the addresses lay it out.
    std::string Put(const std::string& folder, int version, const std::string& resource, const std::string& name,
                    const std::string& bytes, const std::string& plat = "a") {
        return content.Write(Dir(folder, version, resource, plat) + name, bytes);
    }
    // Both resource folders of a version, so their lists exist (empty).
    void Folders(const std::string& folder, int version, const std::string& plat = "a") {
        for (const char* r : {"assets", "lua"}) fs::create_directories(content.File(Dir(folder, version, r, plat)));
    }
    // Dir("ztvernew", 5, "lua") gives "data/ztvernew/a/5/lua/". The closing slash lets callers
    // append a file name directly.
    static std::string Dir(const std::string& folder, int version, const std::string& resource,
                           const std::string& plat = "a") {
        return "data/" + folder + "/" + plat + "/" + std::to_string(version) + "/" + resource + "/";
    }

    // Keeps paths that start with prefix; an empty prefix matches every path. Log uploads are left
    // out whatever the prefix, so they never disturb a count.
    std::vector<json> Requests(const std::string& prefix = "") {
        std::vector<json> out;
        // The answer needs a name of its own: looping over a member of the temporary would read it
        // after its destruction.
        const json all = Call({{"op", "requests"}});
        for (const json& r : all["requests"])
            if (r["path"].get<std::string>().rfind(prefix, 0) == 0 &&
                r["path"].get<std::string>().rfind("/zt/logClient/", 0) != 0)
                out.push_back(r);
        return out;
    }

    // The callbacks hold this, so the fixture must outlive the run. A failed assertion leaves only
    // Begin, not the calling test.
    void Begin() {
        CHotfixManagerNew* mgr = CHotfixManagerNew::getInstance();
        ASSERT_NE(mgr, nullptr);
        mgr->BeginHotfix(
            [this](float p, float s, int64_t h, int64_t t) {
                reports.push_back({false, p, s, h, t});
            },
            [this](HotfixError e) {
                Report r;
                r.error = true;
                r.code = e;
                reports.push_back(r);
            });
    }
    // Looks at every report, not just the last, and nothing here clears them: a second Begin in
    // one test counts as ended until the test empties reports.
    bool Ended() const {
        for (const Report& r : reports)
            if (r.error || r.progress >= 1) return true;
        return false;
    }
    // The launcher alert as shown: open, its text, its OK text, whether it
    // has a Cancel button; pressing its buttons, or closing it unanswered.
    static bool AlertOpen() { return launchertest::ViewOpen(CLoginManager::kAlert); }
    static std::string AlertText() { return launchertest::LabelText(CLoginManager::kAlert, CLoginManager::kNotice); }
    static std::string AlertButton() { return launchertest::LabelText(CLoginManager::kAlert, CLoginManager::kOkLabel); }
    static bool AlertHasCancel() {
        engine::Ref<engine::GameObject> b = launchertest::ViewObject(CLoginManager::kAlert, CLoginManager::kCancel);
        return b && b->GetActiveSelf();
    }
    static bool PressOk() { return launchertest::PressButton(CLoginManager::kAlert, CLoginManager::kOk); }
    static bool PressCancel() { return launchertest::PressButton(CLoginManager::kAlert, CLoginManager::kCancel); }
    static void CloseAlert() { CMonUIManager::getInstance()->destoryUI(CLoginManager::kAlert, "", ""); }
    // Frames of 0.1 simulated seconds (the retry waits) until done or a
    // real-time cap.
    bool RunUntil(const std::function<bool()>& done, int maxMs = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Step(1, 0.1f);
            // Gives the peer and other threads real time to work. A simulated wait of 3 seconds
            // takes 30 steps, about 9 ms of sleep.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    // True can also mean an open alert or a quitting application, so a test still has to check
    // which one stopped it.
    bool RunToEnd(int maxMs = 20000) {
        return RunUntil([&] { return Ended() || AlertOpen() || engine::Application::IsQuitting(); }, maxMs);
    }
    // Exactly one end, after reports below 1 only.
    void ExpectOneEnd() {
        int ends = 0;
        for (size_t i = 0; i < reports.size(); ++i) {
            const bool end = reports[i].error || reports[i].progress >= 1;
            ends += end;
            if (!end) {
                // Only a progress that is not a number can fail here, since it compares as neither
                // an end nor below 1.
                EXPECT_LT(reports[i].progress, 1.0f);
            } else {
                EXPECT_EQ(i, reports.size() - 1) << "a report after the end";
            }
        }
        EXPECT_EQ(ends, 1);
    }
    // Only the presence of the point's mark in the local settings counts, not its value.
    bool Sent(int point) const {
        return GameData::getInstance()->GetLocalValue(CSendPoint::MarkKey(point)).has_value();
    }
    // The placeholder tells a missing key from one that holds an empty string.
    std::string Local(const std::string& key) const {
        return GameData::getInstance()->GetLocalValue(key).value_or("<none>");
    }

    // Declared before peer, so it is destroyed after it and the served folder outlasts the
    // process.
    support::TempDir content{"gametest-content"};
    std::unique_ptr<support::PeerProcess> peer;
    std::string host;
    json shipped;
    support::CoreTestServices core;
    TestHotfixServices services;
    engine::Ref<engine::GameObject> ui, camera;
    std::vector<Report> reports;
};

}  // namespace hotfixtest
