#pragma once
// The binding layer's server object: one main Lua state with the standard
// libraries, the export lists registered over several frames, a loader hook
// that serves every script load, an error hook, and the per-frame tick of the
// scripts' timers and waiting coroutines (see LuaScheduler.h) on the binding
// layer's own host object in the scene.
//
//   script::LuaServer server;                  // new state + host object "LuaHost"
//   server.SetLoader([](const std::string& module) -> std::optional<std::string> {...});
//   server.SetErrorHook([](const std::string& text) {...});
//   server.Init(list, onPercent, onComplete);  // then frames run the registration
//   server.DoFile("main"); server.CallGlobal("main");
//
// Modules are loaded by dotted name through the loader only (package.preload
// still works; the file and native-library searchers are gone). Chunk names
// are the dotted module names, so error texts read "ui.login:12: ...".
// The standard libraries are confined as Sandbox.h says (no ffi, a debug
// library that cannot write into C functions or reach the binder's tables).

#include "engine/GameObject.h"
#include "script/BindList.h"
#include "script/LuaScheduler.h"
#include "script/Sandbox.h"
#include "script/StateLife.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace script {

class CallbackWatch;
class LuaHost;

class LuaServer {
public:
    using Loader = std::function<std::optional<std::string>(const std::string& module)>;
    // Also names the file the text came from (left empty: the module name
    // stands in), so that errors and tracebacks point at it.
    using FileLoader = std::function<std::optional<std::string>(const std::string& module, std::string& file)>;
    using ErrorHook = std::function<void(const std::string& text)>;
    using Progress = std::function<void(int percent)>;
    using Complete = std::function<void()>;

    // withHost: adds the host object that ticks this server every frame
    // (false for tests that tick by hand).
    // sandbox: what the standard libraries keep (see Sandbox.h); by default
    // files open only inside the application's writable, shipped and data
    // folders.
    explicit LuaServer(bool withHost = true, const SandboxOptions& sandbox = GameFolders());
    static SandboxOptions GameFolders();
    ~LuaServer();
    LuaServer(const LuaServer&) = delete;
    LuaServer& operator=(const LuaServer&) = delete;

    // The main state; null once closed.
    lua_State* State() const { return m_L; }
    bool IsOpen() const { return m_L != nullptr; }
    const std::shared_ptr<StateLife>& Life() const { return m_life; }

    void SetLoader(Loader loader) {
        m_loader = [l = std::move(loader)](const std::string& module, std::string&) { return l(module); };
    }
    void SetLoader(FileLoader loader) { m_loader = std::move(loader); }
    void SetErrorHook(ErrorHook hook);

    // Registers the binding layer's own lists, then `lists`, a few entries
    // per tick. progress gets whole percentages (0 at once, then after each
    // tick's share, ending with 100); complete follows the last one.
    void Init(BindList lists, Progress progress, Complete complete, unsigned flags = kBindBasic);
    bool IsRegistering() const { return m_registering; }
    void SetEntriesPerTick(int n) { m_perTick = n < 1 ? 1 : n; }

    // One frame: the next registration share, then timers and waits.
    void Tick(float dt);

    // Runs the script by module name (through the loader, as require does);
    // false when it could not be loaded or failed (reported to the error hook).
    bool DoFile(const std::string& module);
    // Calls a global function by dotted name without arguments; false when it
    // is missing or failed.
    bool CallGlobal(const std::string& name);

    void GCAll();
    int MemoryKB() const;

    // Closes the state: references into it are refused from here on, and the
    // host object goes away.
    void Close();

    LuaScheduler* Scheduler() { return m_scheduler.get(); }
    engine::GameObject* HostObject() const { return m_hostObject.get(); }
    // The loader as the state sees it (used by the package searcher).
    std::optional<std::string> Load(const std::string& module, std::string& file);

    // The binding layer's own export lists (engine types).
    static BindList EngineBindList();

    struct LoaderLink;  // the package searcher's way to this object

private:
    friend class LuaHost;
    void InstallSearcher();
    void RunEntry(const BindEntry& e);
    void HostGone() { m_hostObject.reset(); }

    lua_State* m_L = nullptr;
    std::shared_ptr<StateLife> m_life;
    std::unique_ptr<CallbackWatch> m_watch;
    std::unique_ptr<LuaScheduler> m_scheduler;
    // Shared with the searcher's link (see LuaScheduler::m_handle).
    std::shared_ptr<LuaServer*> m_handle = std::make_shared<LuaServer*>(this);
    FileLoader m_loader;
    engine::Ref<engine::GameObject> m_hostObject;

    BindList m_pending;
    size_t m_next = 0;
    int m_perTick = 24;
    bool m_registering = false;
    int m_lastPercent = -1;
    Progress m_progress;
    Complete m_complete;
    // Callbacks may destroy the server; checked after each one.
    std::shared_ptr<bool> m_selfAlive = std::make_shared<bool>(true);
};

}  // namespace script
