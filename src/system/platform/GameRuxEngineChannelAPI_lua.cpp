/*
 * Exposes the engine-library channel to Lua as one script class, with window-system calls beside
 * the channel's own methods. Scripts have only doubles for window handles and error codes, so each
 * such argument is checked before it is cast, and results go back as doubles. A bad argument
 * throws std::invalid_argument naming the call, before the window system is touched.
 */
#include "system/platform/GameRuxEngineChannelAPI_lua.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "host/WindowSystem.h"
#include "script/Class.h"
#include "system/platform/GameRuxEngineChannelAPI.h"

namespace {

// Scripts hold window handles as numbers: whole, not negative, exact.
host::WindowHandle CheckHandle(const char* call, double v) {
    // Doubles hold whole numbers exactly up to 2^53. The negated test also turns away NaN, since
    // its comparisons are false; 12.5 fails at floor.
    if (!(v >= 0 && v <= 9007199254740992.0) || std::floor(v) != v)
        throw std::invalid_argument(std::string(call) + ": a window handle is a whole number from 0 to 2^53");
    return host::WindowHandle(v);
}

}  // namespace

void RegisterGameRuxEngineChannelAPI(lua_State* L) {
    using G = GameRuxEngineChannelAPI;
    script::Class<G>(L, "GameRuxEngineChannelAPI")
        .Base<engine::SwitchableComponent>()
        .StaticMethod("GetInstance", &G::GetInstance)
        .Method("StartUp", &G::StartUp)
        .Method("IsClientLogin", &G::IsClientLogin)
        .Method("Login", &G::Login)
        .Method("Pay", &G::Pay)
        .Method("CreateRole", &G::CreateRole)
        .Method("UpdatePlayerInfo", &G::UpdatePlayerInfo)
        .Method("ReportingData", &G::ReportingData)
        .Method("QuitApplication", &G::QuitApplication)
        .Method("ReplaceBadWord", &G::ReplaceBadWord)
        .Field("uid", &G::uid)
        // The pay key is a setting of the build: readable, never set by a script.
        .Property("pay_key", &G::GetPayKey)
        .StaticMethod("GetProcessWnd", [] { return double(G::GetProcessWnd()); })
        .StaticMethod("EnumWindows",
                      [](std::function<bool(double, double)> visit, double lParam) {
                          if (!visit) throw std::invalid_argument("EnumWindows: the first argument is a function");
                          // The visitor's false ends the walk; lParam is handed back to it
                          // unchanged with each handle.
                          return host::WindowSystem::Get().EnumWindows(
                              [&](host::WindowHandle h) { return visit(double(h), lParam); });
                      })
        .StaticMethod(
            "GetParent",
            [](double hWnd) { return double(host::WindowSystem::Get().GetParent(CheckHandle("GetParent", hWnd))); })
        .StaticMethod("GetWindowThreadProcessId",
                      [](double hWnd) {
                          uint32_t process = 0;
                          // The script receives only the returned number; the process id written
                          // to the local is dropped.
                          return double(host::WindowSystem::Get().GetWindowThreadProcessId(
                              CheckHandle("GetWindowThreadProcessId", hWnd), &process));
                      })
        .StaticMethod("SetLastError", [](double code) {
            // The range is tested first because casting an out-of-range double to uint32_t is
            // undefined; -1, 1.5 and 4294967296 all throw.
            if (!(code >= 0 && code <= 4294967295.0) || std::floor(code) != code)
                throw std::invalid_argument("SetLastError: the code is a whole number from 0 to 2^32-1");
            host::WindowSystem::Get().SetLastError(uint32_t(code));
        });
}
