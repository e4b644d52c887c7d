/*
 * Holds the application-wide settings in one static record that the getters and setters reach
 * through S(). A quit runs in two stages: the veto handlers are asked first, and only when none
 * refuses is the quitting flag set, the live components told and the local store saved. Pausing
 * also tells the components before it saves. The hook that ends the process lives apart from the
 * record behind its own mutex, while the record itself has no lock.
 */
#include "engine/Application.h"

#include <filesystem>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "engine/Engine.h"
#include "engine/LocalStore.h"
#include "engine/Log.h"

namespace engine {

namespace {

// The callable sits behind a shared_ptr, so the copy of the list that Quit walks shares it, and a
// handler that removes itself while running stays alive until its call returns.
struct Veto {
    Application::HandlerId id;
    std::shared_ptr<Application::QuitVeto> fn;
};

struct AppState {
    RuntimePlatform platform = RuntimePlatform::Android;
    std::string persistent = "gamedata/persistent";
    std::string streaming = "gamedata/streaming";
    std::string data = "gamedata/data";
    int targetFrameRate = 30;
    bool runInBackground = false;
    std::string version = "1.0.0";
    std::string identifier = "com.example.gameclient";
    std::string productName = "gameclient";
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    bool quitting = false;
    bool paused = false;
    bool focused = true;
    std::vector<Veto> vetoes;
    // Starts at 1 because AddWantsToQuit returns 0 for an empty handler. Reset puts it back to 1,
    // so an id kept across a reset may name another handler.
    Application::HandlerId nextId = 1;
};

AppState& S() {
    static AppState s;
    return s;
}

}  // namespace

const char* RuntimePlatformName(RuntimePlatform p) {
    switch (p) {
        case RuntimePlatform::Android:
            return "Android";
        case RuntimePlatform::IPhonePlayer:
            return "IPhonePlayer";
        case RuntimePlatform::WindowsPlayer:
            return "WindowsPlayer";
        case RuntimePlatform::WindowsEditor:
            return "WindowsEditor";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Android";
}

RuntimePlatform Application::GetPlatform() { return S().platform; }
void Application::SetPlatform(RuntimePlatform p) { S().platform = p; }
bool Application::IsEditor() { return S().platform == RuntimePlatform::WindowsEditor; }
bool Application::IsMobilePlatform() {
    return S().platform == RuntimePlatform::Android || S().platform == RuntimePlatform::IPhonePlayer;
}

const std::string& Application::GetPersistentDataPath() { return S().persistent; }
// The path is stored before the folder is made, so a failure is only logged and the getter still
// returns the new path. A folder that exists already is no error.
void Application::SetPersistentDataPath(const std::string& dir) {
    S().persistent = dir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) Log::Error("Cannot create the writable data folder '" + dir + "': " + ec.message());
}
const std::string& Application::GetStreamingAssetsPath() { return S().streaming; }
void Application::SetStreamingAssetsPath(const std::string& dir) { S().streaming = dir; }
const std::string& Application::GetDataPath() { return S().data; }
void Application::SetDataPath(const std::string& dir) { S().data = dir; }
// With the default folders, "gamedata/data!assets/ui.bin" becomes "gamedata/streaming/ui.bin". A
// path shorter than the prefix compares unequal and comes back unchanged.
std::string Application::ResolvePackagePath(const std::string& path) {
    if (S().platform != RuntimePlatform::Android || S().data.empty()) return path;
    const std::string prefix = S().data + "!assets/";
    if (path.compare(0, prefix.size(), prefix) != 0) return path;
    return S().streaming + "/" + path.substr(prefix.size());
}

int Application::GetTargetFrameRate() { return S().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { S().targetFrameRate = fps; }
bool Application::GetRunInBackground() { return S().runInBackground; }
void Application::SetRunInBackground(bool run) { S().runInBackground = run; }

const std::string& Application::GetVersion() { return S().version; }
void Application::SetVersion(const std::string& v) { S().version = v; }
const std::string& Application::GetIdentifier() { return S().identifier; }
void Application::SetIdentifier(const std::string& id) { S().identifier = id; }
const std::string& Application::GetProductName() { return S().productName; }
void Application::SetProductName(const std::string& name) { S().productName = name; }

NetworkReachability Application::GetInternetReachability() { return S().reachability; }
void Application::SetInternetReachability(NetworkReachability r) { S().reachability = r; }

Application::HandlerId Application::AddWantsToQuit(QuitVeto handler) {
    if (!handler) return 0;
    HandlerId id = S().nextId++;
    S().vetoes.push_back({id, std::make_shared<QuitVeto>(std::move(handler))});
    return id;
}

// Returns right after the erase, which invalidates the iterator; ids are not repeated within the
// list, so one match is enough.
bool Application::RemoveWantsToQuit(HandlerId id) {
    auto& v = S().vetoes;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it->id == id) {
            v.erase(it);
            return true;
        }
    }
    return false;
}

bool Application::Quit() {
    AppState& s = S();
    // A repeated call neither asks the handlers again nor tells the components twice.
    if (s.quitting) return true;
    // Copy: a handler may add or remove handlers.
    std::vector<Veto> vetoes = s.vetoes;
    for (auto& v : vetoes) {
        bool allow = true;
        try {
            // A handler that throws a std::exception is logged and counts as consent, since allow
            // keeps its initial true.
            allow = (*v.fn)();
        } catch (const std::exception& e) {
            Log::Exception(e.what(), "wantsToQuit handler");
        }
        if (!allow) {
            Log::Info("Application quit cancelled by a wantsToQuit handler");
            return false;
        }
    }
    // Set before the components hear of it, so a component that calls Quit from its callback
    // returns at once. The save comes last to include what the callbacks stored.
    s.quitting = true;
    Engine::Instance().ForEachLiveComponent([](Component& c) { c.OnApplicationQuit(); });
    LocalStore::Save();
    return true;
}

bool Application::IsQuitting() { return S().quitting; }

namespace {
// Kept apart from AppState: a test's end outlives Reset, and it is read
// from other threads.
std::mutex& ProcessEndMutex() {
    static std::mutex m;
    return m;
}
Application::ProcessEnd& ProcessEndSlot() {
    static Application::ProcessEnd end;
    return end;
}
}  // namespace

// The hook is copied under the lock and called outside it, so it may itself call SetProcessEnd
// without deadlocking. If the hook returns, so does this function.
void Application::EndProcess(int status) {
    ProcessEnd end;
    {
        std::lock_guard<std::mutex> lock(ProcessEndMutex());
        end = ProcessEndSlot();
    }
    if (end) {
        end(status);
        return;
    }
    std::_Exit(status);
}

Application::ProcessEnd Application::SetProcessEnd(ProcessEnd end) {
    std::lock_guard<std::mutex> lock(ProcessEndMutex());
    ProcessEnd before = std::move(ProcessEndSlot());
    ProcessEndSlot() = std::move(end);
    return before;
}

// The flag changes first, so callbacks see the new state through IsPaused. Setting the same value
// again notifies again; only pausing saves.
void Application::SetPause(bool paused) {
    S().paused = paused;
    Engine::Instance().ForEachLiveComponent([paused](Component& c) { c.OnApplicationPause(paused); });
    if (paused) LocalStore::Save();
}

bool Application::IsPaused() { return S().paused; }
bool Application::IsFocused() { return S().focused; }
void Application::SetFocus(bool focused) { S().focused = focused; }

// Restores every default and drops the veto handlers and the quitting flag; the process-end hook
// stays.
void Application::Reset() { S() = AppState{}; }

}  // namespace engine
