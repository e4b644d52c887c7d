/*
 * Answers quit requests through OnQuitApplication, which Start registers with the engine and
 * OnDestroy takes back, and hands key presses and releases to the scripts from Update. Depending
 * on the static flags, a request is let through, refused, answered with a dialog or turned into a
 * hall reconnect. The dialog's confirm button asks the engine to quit again and arms a timer
 * thread that ends the process if the orderly quit takes too long.
 */
#include "system/platform/WindowsRatio.h"

#include <array>
#include <chrono>
#include <memory>
#include <utility>

#include "engine/EnumRange.h"
#include "engine/Input.h"
#include "engine/Key.h"
#include "engine/LocalStore.h"
#include "engine/Log.h"
#include "system/core/log/DB.h"
#include "system/core/settings/GlobalPath.h"
#include "system/launcher/screens/CLoginManager.h"
#include "system/lua/CLuaManager.h"
#include "system/platform/ZebSDKInterface.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/widgets/UIInput.h"

bool WindowsRatio::isWantsToQuit = false;
bool WindowsRatio::InterceptShutdown = false;
std::function<void()> WindowsRatio::ReconnectHall;

namespace {

// Every code the engine's key enumeration names, in ascending order.
constexpr int kMaxKeyCode = 340;
// Collects the named codes at compile time, so PassKeys need not poll the whole range 0 to 339.
// The pair holds the array and the count in use: names at 0, 8 and 9 would give {8, 9, 0, ...} and
// 2, so loops must stop at the count.
template <size_t... I>
constexpr auto NamedKeys(std::index_sequence<I...>) {
    constexpr bool named[] = {engine::enum_detail::IsNamed<static_cast<engine::Key>(I)>()...};
    std::array<int, sizeof...(I)> codes{};
    size_t n = 0;
    for (size_t i = 0; i < sizeof...(I); ++i) {
        if (named[i] && i != 0) codes[n++] = static_cast<int>(i);
    }
    return std::pair{codes, n};
}
constexpr auto kKeys = NamedKeys(std::make_index_sequence<kMaxKeyCode>{});

// One kill timer per process; a test may stop it.
struct KillTimer {
    std::mutex mutex;
    std::condition_variable stop;
    bool stopping = false;
    std::thread thread;
};
KillTimer& Timer() {
    static KillTimer t;
    return t;
}

bool TextInputHasFocus() {
    if (toolkit::UIInput::current) return true;
    engine::GameObject* selected = toolkit::UICamera::selectedObject();
    return selected && selected->GetComponent<toolkit::UIInput>();
}

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

}  // namespace

// Reads false until the game is inited, even if the flag was set, so the quit dialog cannot come
// up during loading.
bool WindowsRatio::IsWantsToQuit() { return isWantsToQuit && GlobalPath::isInitedGame; }

void WindowsRatio::SetIsWantsToQuit(bool value) { isWantsToQuit = value; }

bool WindowsRatio::OnQuitApplication() {
    const std::string channel = ZebSDKInterface::Instance()->GetChannelID();
    if (!InterceptShutdown) {
        const bool wants = IsWantsToQuit();
        DB::Log(std::string("WindowsRatio OnQuitApplication WindowsRatio IsWantsToQuit=") + TrueFalse(wants));
        if (!wants) {
            // Without the flag a started game quits at once; during loading the cloud channel
            // alone may.
            if (GlobalPath::isInitedGame || channel == kCloudChannel) {
                DB::Log("WindowsRatio OnQuitApplication isInitedGame true");
                return true;
            }
            DB::Log("WindowsRatio OnQuitApplication isInitedGame false");
            DB::Log("WindowsRatio: quit refused while the game is still loading");
            return false;
        }
        std::shared_ptr<CLoginManager> login = CLoginManager::getInstance();
        login->ShowAlertUI("即将退出游戏\n", "确定", &WindowsRatio::OnExitSure, &WindowsRatio::OnExitCancel);
        login->Destroy();
        // Only the hall channel's link is opened again: a game of another
        // channel must not gain a hall channel by asking to quit.
        return false;
    }
    if (ReconnectHall)
        ReconnectHall();
    else
        DB::LogWarning("WindowsRatio: no game-hall link to open again");
    return false;
}

void WindowsRatio::OnExitSure(engine::Ref<engine::GameObject> button) {
    (void)button;
    // Must be cleared before Quit: the new request runs OnQuitApplication again, and with the flag
    // still set it would show the dialog once more instead of returning true.
    isWantsToQuit = false;
    DB::Log("WindowsRatio ==================== OnExitSure: quitting the game ====================");
    engine::Application::Quit();
    StartKillTimer();
}

void WindowsRatio::OnExitCancel(engine::Ref<engine::GameObject> button) {
    (void)button;
    // The flag stays as it is, so the next quit request asks again.
    DB::Log(std::string("WindowsRatio OnQuitApplication OnExitCancel IsWantsToQuit=") + TrueFalse(IsWantsToQuit()));
}

void WindowsRatio::StartKillTimer() {
    KillTimer& t = Timer();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.thread.joinable()) return;  // armed already
    // Cleared before the thread starts, as a true left by ResetForTests would end the new timer at
    // once.
    t.stopping = false;
    t.thread = std::thread([&t] {
        std::unique_lock<std::mutex> wait(t.mutex);
        // wait_for gives false when 1500 ms pass without a stop, and that case ends the process;
        // true leaves the loop. Should EndProcess return, another full wait begins.
        while (!t.stop.wait_for(wait, std::chrono::milliseconds(kKillDelayMs), [&t] { return t.stopping; })) {
            wait.unlock();
            engine::Log::Warning(
                "WindowsRatio ==================== kill timer: ending the process ====================");
            // What the orderly quit would have written must not be lost.
            engine::LocalStore::Save();
            engine::Application::EndProcess(0);
            wait.lock();
        }
    });
}

void WindowsRatio::ResetForTests() {
    KillTimer& t = Timer();
    std::thread running;
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        t.stopping = true;
        // Moving the thread out lets a later StartKillTimer arm again. The join comes after the
        // lock is released, because the timer thread needs the mutex to wake and see stopping.
        running = std::move(t.thread);
    }
    t.stop.notify_all();
    if (running.joinable()) running.join();
    isWantsToQuit = false;
    InterceptShutdown = false;
    ReconnectHall = nullptr;
}

void WindowsRatio::PassKeys() {
    const engine::RuntimePlatform p = engine::Application::GetPlatform();
    if (p != engine::RuntimePlatform::WindowsEditor && p != engine::RuntimePlatform::WindowsPlayer) return;
    if (TextInputHasFocus()) return;
    CLuaManager* lua = nullptr;
    for (size_t i = 0; i < kKeys.second; ++i) {
        const auto key = static_cast<engine::Key>(kKeys.first[i]);
        const bool up = engine::Input::GetKeyUp(key), down = engine::Input::GetKeyDown(key);
        if (!up && !down) continue;
        // Fetched at the first key event of the frame; without a manager the frame's keys are
        // dropped.
        if (!lua) lua = CLuaManager::getInstance();
        if (!lua) return;
        // A key released and pressed within one frame gives both calls, the release first.
        if (up) lua->callLuaFunc("ANY_KEY_UP", script::Value(kKeys.first[i]));
        if (down) lua->callLuaFunc("ANY_KEY_DOWN", script::Value(kKeys.first[i]));
    }
}

void WindowsRatio::Start() { m_quitHandler = engine::Application::AddWantsToQuit(&WindowsRatio::OnQuitApplication); }

void WindowsRatio::Update() { PassKeys(); }

void WindowsRatio::OnDestroy() {
    // An id of 0 means no handler is registered, so a second call removes nothing.
    if (m_quitHandler) engine::Application::RemoveWantsToQuit(m_quitHandler);
    m_quitHandler = 0;
}
