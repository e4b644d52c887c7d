/*
 * Builds one Lua state with confined libraries, a package searcher fed by a loader callback and a
 * timer scheduler, and drives them from Tick. While registration runs, a tick only works through
 * binder entries; the scheduler gets its first tick after the one that finishes them. Tick, DoFile
 * and CallGlobal hold a BusyScope, so a Close made from inside a script call only marks the state
 * and leaves the closing until that call returns. Progress and completion callbacks may delete the
 * server, so a copied alive flag is checked after them before members are used.
 */
#include "script/LuaServer.h"

#include "engine/Application.h"
#include "engine/Log.h"
#include "script/CallByName.h"
#include "script/CallbackWatch.h"
#include "script/Function.h"
#include "script/LuaHost.h"
#include "script/MemoryBudget.h"
#include "script/Sandbox.h"
#include "script/StackGuard.h"

#include <stdexcept>

namespace script {

// Held in a userdata that the state collects on its own schedule, before or after the server goes.
// The shared cell stays readable either way, and Close nulls the pointer in it.
struct LuaServer::LoaderLink {
    std::shared_ptr<LuaServer*> server;  // null inside once closed
};

template <>
inline constexpr CxxKind kCxxKind<LuaServer::LoaderLink>{"loader link"};

namespace {

// Only the address matters: it is the registry key of the original require, so DoFile still finds
// that function after a script has replaced the global.
char kRequireKey;

// Carries the arguments into the guarded call and the outcome back, because raising the error is
// left to Searcher.
struct SearchCall {
    LuaServer* server;
    const char* name;
    bool failed = false;
};

// Stack: the module name, the site name, the chunk name. Leaves the chunk,
// the "not found" text, or (failed) the error text on top.
int Search(lua_State* L, SearchCall* call) {
    const char* chunkName = lua_tostring(L, -1);
    bool found = false;
    int status = 0;
    {
        // Only calls that report failure by status while the text is alive.
        std::string file;
        std::optional<std::string> src = call->server->Load(call->name, file);
        if (src) {
            found = true;
            // The fallback name already has its "@" from Searcher, while a file name gets it here.
            // Lua takes a name with "@" as a source file, and shows one without a marker as quoted
            // script text.
            const std::string named = file.empty() ? std::string(chunkName) : "@" + file;
            // Script text only: precompiled chunks are not verified by the
            // interpreter, and scripts arrive by download.
            status = luaL_loadbufferx(L, src->data(), src->size(), named.c_str(), "t");
        }
    }
    // A missing module returns text, which require adds to its own message before going on. A
    // chunk that does not load sets failed instead, so that Searcher raises the error and ends the
    // search.
    if (!found) {
        lua_pushfstring(L, "\n\tno script '%s' from the script loader", call->name);
    } else if (status != 0) {
        lua_pushfstring(L, "error loading module '%s':\n\t%s", call->name, lua_tostring(L, -1));
        call->failed = true;
    }
    return 1;
}

// package.loaders entry: serves every module from the server's loader.
int Searcher(lua_State* L) {
    LuaServer::LoaderLink* link = UpvalueCxx<LuaServer::LoaderLink>(L, 1);
    // Reads the pointer through the shared cell on every call; the link itself never learns that
    // the server has gone.
    LuaServer* server = *link->server;
    const char* name = luaL_checkstring(L, 1);
    if (!server) return luaL_error(L, "error loading module '%s': the Lua state is closing", name);
    lua_settop(L, 1);
    detail::CallSite site;
    site.name = lua_pushfstring(L, "error loading module '%s'", name);  // a loader exception reads "<this>: what"
    lua_pushfstring(L, "@%s", name);
    SearchCall call{server, name};
    const int n = detail::Guarded(L, site, [L, &call] { return Search(L, &call); });
    // Raised out here, after Search's strings have been destroyed, since lua_error may jump past
    // C++ destructors.
    if (call.failed) return lua_error(L);
    return n;
}

struct EntryCall {
    BindFunction fn;
    std::string error;
};

// Turns a C++ exception into text before it can cross the interpreter's frames; a Lua error passes
// through to lua_cpcall in RunEntry. The stack is emptied first, so an entry does not find the
// EntryCall pointer as an argument.
int RunEntryProtected(lua_State* L) {
    auto* call = static_cast<EntryCall*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    try {
        call->fn(L);
    } catch (const std::exception& e) {
        call->error = e.what();
    }
    return 0;
}

}  // namespace

SandboxOptions LuaServer::GameFolders() {
    SandboxOptions o;
    o.fileRoots = {engine::Application::GetPersistentDataPath(), engine::Application::GetStreamingAssetsPath(),
                   engine::Application::GetDataPath()};
    return o;
}

LuaServer::LuaServer(bool withHost, const SandboxOptions& sandbox) {
    // A limit of 0 means no budget: the state then uses the stock allocator, and MemoryBudget::Of
    // gives null for it.
    m_L = sandbox.memoryBytes > 0 ? MemoryBudget::NewState(sandbox.memoryBytes) : luaL_newstate();
    if (!m_L) throw std::runtime_error("LuaServer: cannot create a Lua state");
    luaL_openlibs(m_L);
    ConfineLibraries(m_L, sandbox);
    m_life = LifeOf(m_L);
    if (sandbox.callbackSeconds > 0) {
        // The life record gets a bare pointer to the watch, so Close has to clear that pointer
        // before it frees the watch.
        m_watch = std::make_unique<CallbackWatch>(m_L, sandbox.callbackSeconds);
        m_life->watch = m_watch.get();
    }
    InstallSearcher();
    m_scheduler = std::make_unique<LuaScheduler>(m_L);
    m_scheduler->Install();
    if (withHost) {
        m_hostObject = engine::GameObject::Create(LuaHost::kObjectName);
        engine::GameObject::DontDestroyOnLoad(m_hostObject);
        engine::Ref<LuaHost> host = m_hostObject->AddComponent<LuaHost>();
        if (host) host->m_server = this;
    }
}

// The flag drops before Close, so an Init or Tick further up the stack, holding its own copy,
// returns without touching members.
LuaServer::~LuaServer() {
    *m_selfAlive = false;
    Close();
}

void LuaServer::SetErrorHook(ErrorHook hook) {
    if (m_life) m_life->errorHook = std::move(hook);
}

// Saves require, then swaps package.loaders for a table of two: the stock preload searcher, then
// Searcher. A module in package.preload therefore wins over one from the loader.
void LuaServer::InstallSearcher() {
    StackGuard guard(m_L);
    lua_getglobal(m_L, "require");
    lua_pushlightuserdata(m_L, &kRequireKey);
    lua_insert(m_L, -2);
    lua_rawset(m_L, LUA_REGISTRYINDEX);

    lua_getglobal(m_L, "package");
    lua_createtable(m_L, 2, 0);
    lua_getfield(m_L, -2, "loaders");
    lua_rawgeti(m_L, -1, 1);  // the preload searcher
    // Index -3 is the new table: the function is at -1 and the old loaders table at -2.
    lua_rawseti(m_L, -3, 1);
    lua_pop(m_L, 1);
    NewCxx<LoaderLink>(m_L)->server = m_handle;
    lua_pushcclosure(m_L, &Searcher, 1);
    lua_rawseti(m_L, -2, 2);
    lua_setfield(m_L, -2, "loaders");
    // Nothing is looked up on disk.
    lua_pushliteral(m_L, "");
    lua_setfield(m_L, -2, "path");
    lua_pushliteral(m_L, "");
    lua_setfield(m_L, -2, "cpath");
    lua_pop(m_L, 1);
}

std::optional<std::string> LuaServer::Load(const std::string& module, std::string& file) {
    if (!m_loader) return std::nullopt;
    return m_loader(module, file);
}

void LuaServer::Init(BindList lists, Progress progress, Complete complete, unsigned flags) {
    if (flags != kBindBasic) {
        engine::Log::Warning("LuaServer::Init: only the basic set (flag word 0) exists; flags " +
                             std::to_string(flags) + " ignored");
    }
    // Binder types come first, so the caller's entries run when those are already registered.
    m_pending = EngineBindList();
    m_pending.insert(m_pending.end(), lists.begin(), lists.end());
    m_next = 0;
    m_lastPercent = -1;
    m_progress = std::move(progress);
    m_complete = std::move(complete);
    // On a closed server this stays false, and neither callback is called.
    m_registering = m_L != nullptr;
    if (m_registering && m_progress) {
        m_lastPercent = 0;
        auto alive = m_selfAlive;
        m_progress(0);
        if (!*alive) return;
    }
}

// An entry that fails is logged by name, and registration goes on with the next one.
void LuaServer::RunEntry(const BindEntry& e) {
    StackRestore restore(m_L);
    EntryCall call{e.fn, {}};
    if (lua_cpcall(m_L, &RunEntryProtected, &call) != 0) {
        call.error = lua_isstring(m_L, -1) ? lua_tostring(m_L, -1) : "error";
    }
    if (!call.error.empty())
        engine::Log::Error(std::string("Lua export ") + (e.name ? e.name : "?") + " failed: " + call.error);
}

void LuaServer::Tick(float dt) {
    if (!m_L) return;
    BusyScope busy(m_life.get());
    auto alive = m_selfAlive;
    if (m_registering) {
        const size_t total = m_pending.size();
        const size_t end = std::min(total, m_next + static_cast<size_t>(m_perTick));
        // An entry may close the server, which nulls m_L and ends the loop.
        for (; m_next < end && m_L; ++m_next) RunEntry(m_pending[m_next]);
        // Rounded down, so 100 appears only when all are done: 50 entries at 24 per tick give 48,
        // 96, 100. An empty list counts as 100 rather than dividing by zero.
        const int percent = total == 0 ? 100 : static_cast<int>(m_next * 100 / total);
        // Repeats are dropped: with 5000 entries the first tick's 24 still make 0 percent, which
        // Init has already sent.
        if (percent != m_lastPercent && m_progress) {
            m_lastPercent = percent;
            // Called through a copy, because the callback may replace m_progress or delete the
            // server that holds it.
            Progress p = m_progress;
            p(percent);
            if (!*alive || !m_L) return;
        }
        if (m_next >= total) {
            // The run is marked finished and the callback moved out before it is called, so a
            // completion that calls Init again starts a new run that nothing here overwrites.
            m_registering = false;
            m_pending.clear();
            Complete c = std::move(m_complete);
            m_complete = nullptr;
            if (c) c();
            if (!*alive || !m_L) return;
        }
        return;
    }
    m_scheduler->Tick(dt);
}

// Goes through require, so a module that is already loaded gives true without running a second
// time.
bool LuaServer::DoFile(const std::string& module) {
    lua_State* L = m_L;
    if (!L) return false;
    // Declared before the StackRestore and thus released after it: the stack is restored while the
    // state is still open, even if the script asked for a close.
    BusyScope busy(m_life.get());
    StackRestore restore(L);
    lua_pushlightuserdata(L, &kRequireKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushlstring(L, module.data(), module.size());
    return PCall(L, 1, 0) == 0;
}

bool LuaServer::CallGlobal(const std::string& name) {
    lua_State* L = m_L;
    if (!L) return false;
    BusyScope busy(m_life.get());
    StackRestore restore(L);
    luaL_checkstack(L, 6, "CallGlobal");
    std::string error;
    // Only a failed lookup is reported here; a missing name or a value that is no function gives
    // false silently.
    switch (PushByName(L, name, &error)) {
        case Lookup::Found:
            return PCall(L, 0, 0) == 0;
        case Lookup::NotFunction:
            return false;
        case Lookup::Failed:
            ReportScriptError(L, error);
            return false;
        case Lookup::NotFound:
            return false;
    }
    return false;
}

void LuaServer::GCAll() {
    if (m_L) lua_gc(m_L, LUA_GCCOLLECT, 0);
}

int LuaServer::MemoryKB() const { return m_L ? lua_gc(m_L, LUA_GCCOUNT, 0) : 0; }

// Cuts every way back to the server (host, scheduler functions, searcher link, hook, watch) before
// the state goes. A second call finds m_L null and does nothing, so the destructor can call it
// after an explicit Close.
void LuaServer::Close() {
    if (!m_L) return;
    m_registering = false;
    m_pending.clear();
    if (engine::GameObject* go = m_hostObject.get()) {
        if (engine::Ref<LuaHost> host = go->GetComponent<LuaHost>()) host->m_server = nullptr;
        engine::GameObject::Destroy(go);
    }
    m_hostObject.reset();
    m_scheduler->Detach();
    *m_handle = nullptr;
    m_life->alive = false;
    m_life->errorHook = nullptr;
    m_life->watch = nullptr;
    m_watch.reset();
    lua_State* L = m_L;
    // Cleared before the state is closed, so code that runs during the closing already sees a
    // closed server.
    m_L = nullptr;
    // Asked from inside a call into this state: closed when it returns.
    if (m_life->busy > 0)
        m_life->closePending = true;
    else
        detail::CloseState(L);
}

}  // namespace script
