#pragma once
// A fresh engine and platform state per test, the recording bridge to the
// phone application, a "Main Camera", and a Lua state whose sdk_callback
// functions and HandleEvent write every call they get into the global list
// `calls` ("name(arg,...)").

#include <filesystem>

#include "host/RecordingNativeBridge.h"
#include "host/RecordingWindowSystem.h"
#include "system/core/settings/ServerConfig.h"
#include "system/lua/LuaManagerFixture.h"
#include "system/platform/AndroidUtil.h"
#include "system/platform/NotificationManager.h"
#include "system/platform/SDKInfo.h"
#include "system/platform/SDKInterface.h"
#include "system/platform/SDKPlatform.h"
#include "system/platform/WindowsRatio.h"
#include "system/platform/ZebSDKCallback.h"

namespace platformtest {

inline constexpr const char* kRecorder = R"lua(
calls = {}
local function record(name, ...)
    local parts = {}
    for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end
    calls[#calls + 1] = name .. "(" .. table.concat(parts, ",") .. ")"
end
sdk_callback = {}
for _, n in ipairs({"OnLoginSuc", "OnUseZebParams", "OnBatteryChanged", "OnMobileSignalChanged",
                    "OnWifiSignalChanged", "OnBackPressed", "OnLogout", "OnPaySuc"}) do
    sdk_callback[n] = function(...) record(n, ...) end
end
function HandleEvent(id, arg) record(id, arg) end
function main() end
)lua";

class PlatformFixture : public LuaManagerFixture {
protected:
    void SetUp() override {
        LuaManagerFixture::SetUp();
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        camera = engine::GameObject::Create("Main Camera");
        DB::IsActive = true;
    }
    void TearDown() override {
        WindowsRatio::ResetForTests();
        NotificationManager::ResetForTests();
        bridge.Reset();
        LuaManagerFixture::TearDown();
    }
    // A new engine, empty folders and log, for one case of a table.
    void Fresh() {
        TearDown();
        support::SystemState::Clear();
        for (const std::string& dir : {writable.Path(), resources.Path(), readonly.Path()}) {
            for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
        }
        SetUp();
        log.Clear();
    }
    // The recorder script as the main script, built and running.
    void BuildRecorder() {
        WriteScript("main", kRecorder);
        ASSERT_TRUE(Build());
    }
    std::vector<std::string> Calls() { return TakeStrings("calls"); }

    host::RecordingNativeBridge& bridge = host::RecordingNativeBridge::Default();
    engine::Ref<engine::GameObject> camera;
};

}  // namespace platformtest
