#include "system/lua/CLuaManager.h"

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/TextAsset.h"
#include "script/CallByName.h"
#include "script/StackGuard.h"
#include "system/core/log/DB.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/scene/CCamera.h"
#include "system/archive/UtilityZip.h"
#include "system/lua/CLuaManagerServices.h"
#include "system/lua/LuaFunctions.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <fstream>
#include <iterator>

engine::Ref<CLuaManager> CLuaManager::g_instance;

namespace {

constexpr const char* kNoState = "m_luastate is null, callfunction returned;";

// A module path stays inside its folder: no empty, "." or ".." parts, no
// absolute paths, no backslashes, colons or NULs.
bool SafeModulePath(const std::string& path) {
    if (path.empty() || path.front() == '/') return false;
    if (path.find_first_of(std::string("\\:\0", 3)) != std::string::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

std::optional<std::string> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Event ids are short and their records are reused, mostly for ids of the
// same length: copied in place then, without the general assignment.
void AssignId(std::string& to, std::string_view from) {
    const size_t n = from.size();
    if (n != to.size() || n > 16 || n == 0) {
        to.assign(from);
        return;
    }
    char* d = to.data();
    const char* s = from.data();
    // Both loads before both stores: from may view `to` itself.
    if (n >= 8) {
        uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + n - 8, 8);
        std::memcpy(d, &a, 8);
        std::memcpy(d + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, s, 4);
        std::memcpy(&b, s + n - 4, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + n - 4, &b, 4);
    } else {
        for (size_t i = 0; i < n; ++i) d[i] = s[i];
    }
}

void MarkPersistent(engine::GameObject* go) {
    if (go) engine::GameObject::DontDestroyOnLoad(go);
}

}  // namespace

CLuaManager* CLuaManager::getInstance() {
    if (g_instance && g_instance->GetGameObject()) return g_instance.get();
    engine::GameObject* host = nullptr;
    if (CCamera* cam = CCamera::getInstance(); cam && cam->mainCamera) host = cam->mainCamera->GetGameObject();
    engine::Ref<engine::GameObject> own;
    if (!host) {
        // No main camera yet (tools, tests): the manager still needs a home.
        own = engine::GameObject::Create("CLuaManager");
        engine::GameObject::DontDestroyOnLoad(own);
        host = own.get();
    }
    g_instance = host->AddComponent<CLuaManager>();
    return g_instance.get();
}

bool CLuaManager::IsRunning() const { return m_LuaState && m_luaSvr && m_luaSvr->IsOpen(); }

// ---------------------------------------------------------------- build

void CLuaManager::initLua(const std::string& _luaFile) {
    // The new state replaces the old one, also the one the editor left open.
    ReleaseState();
    s_gameStarted = false;
    m_strLua = _luaFile;
    const GlobalPath::ScriptLimits limits = GlobalPath::ReadScriptLimits();
    script::SandboxOptions sandbox = script::LuaServer::GameFolders();
    sandbox.fullLibraries = limits.fullLibraries;
    sandbox.callbackSeconds = limits.callbackSeconds;
    sandbox.memoryBytes = static_cast<size_t>(limits.memoryMB) << 20;
    m_luaSvr = std::make_unique<script::LuaServer>(true, sandbox);
    script::BindList list = CLuaManagerServices::Get().GetBindList();
    m_luaSvr->Init(
        std::move(list), [this](int p) { InitProgress(p); }, [this] { InitComplete(); }, script::kBindBasic);
    m_bBuild = true;
}

void CLuaManager::InitProgress(int p) {
    CLuaManagerServices& services = CLuaManagerServices::Get();
    services.SetTransTxt(services.IsCanHotfix() ? "正在进入游戏中......" + std::to_string(p) + "%" : std::string());
}

void CLuaManager::InitComplete() {
    CLuaManagerServices& services = CLuaManagerServices::Get();
    services.SetTransTxt(services.IsCanHotfix() ? "载入游戏完毕，获取服务器列表中，请耐心等待......" : "");
    m_luaSvr->SetLoader([](const std::string& module, std::string& file) { return LuaLoader(module, file); });
    m_luaSvr->SetErrorHook([this](const std::string& text) { LuaError(text); });
    m_LuaState = m_luaSvr->State();
    script::PushTracebackHandler(m_LuaState);
    m_tracebackRef = luaL_ref(m_LuaState, LUA_REGISTRYINDEX);
    m_tracebackState = m_LuaState;
    s_startFailed = false;  // a reload that starts cleanly drives the game again
    s_gameStarted = true;   // the main script's own top level is the game's too
    if (!m_luaSvr->DoFile(m_strLua)) {
        // Its error is logged above; calling main now would only add a
        // misleading "Can not find the lua function :main".
        if (IsRunning()) {
            s_startFailed = true;
            DB::LogScriptError("the main script \"" + m_strLua + "\" did not load or run; its function " +
                               LuaFunctions::main + " is not called");
        }
        return;
    }
    if (!IsRunning()) return;
    const int errorsBefore = s_scriptErrors;
    callFunction(LuaFunctions::main);
    if (s_scriptErrors != errorsBefore) s_startFailed = true;
}

void CLuaManager::CloseState() {
    if (!m_bBuild) return;
    const bool leaveOpen = engine::Application::IsEditor() && m_LuaState;
    // No calls reach the state from here on, on every platform; the editor
    // leaves the state itself open until the next build replaces it.
    m_LuaState = nullptr;
    m_tracebackRef = LUA_NOREF;
    m_tracebackState = nullptr;
    m_nameKeys.Forget();
    m_eventIds.Forget();
    m_luaFun.Reset();
    if (leaveOpen) return;
    ReleaseState();
}

void CLuaManager::ReleaseState() {
    if (!m_bBuild) return;
    m_LuaState = nullptr;
    m_tracebackRef = LUA_NOREF;
    m_tracebackState = nullptr;
    m_nameKeys.Forget();
    m_eventIds.Forget();
    m_luaFun.Reset();
    // A build still registering is dropped too, so it can never complete
    // into a state nobody asked for.
    if (m_luaSvr) m_luaSvr->Close();
    m_luaSvr.reset();
}

void CLuaManager::reInitLua() { StartTask(ReInitTask()); }

engine::Task CLuaManager::ReInitTask() {
    if (CCamera* cam = CCamera::getInstance()) {
        if (cam->mainCamera) MarkPersistent(cam->mainCamera->GetGameObject());
        if (cam->headCamera) MarkPersistent(cam->headCamera->GetGameObject());
        MarkPersistent(cam->uiRoot.get());
        MarkPersistent(cam->mLight.get());
    }
    co_await engine::EndOfFrame{};
    initLua(m_strLua);
}

std::optional<std::string> CLuaManager::LuaLoader(const std::string& fn, std::string& absoluteFn) {
    std::string modulePath = fn;
    for (char& c : modulePath) {
        if (c == '.') c = '/';
    }
    if (SafeModulePath(modulePath)) {
        const std::filesystem::path file = GlobalPath::PATH_LUA() + modulePath + GlobalPath::Extension_Lua;
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) {
            if (std::optional<std::string> bytes = ReadFile(file)) {
                if (!GlobalPath::is_lua_encry) {
                    absoluteFn = file.string();
                    return bytes;
                }
                const std::string entry = file.filename().string();
                std::optional<UtilityZip::Bytes> text = UtilityZip::UnzipByte(
                    std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()), entry,
                    GlobalPath::lua_encry_key());
                if (text) {
                    absoluteFn = file.string();
                    return std::string(text->begin(), text->end());
                }
            }
            // A broken download must not hide the script the game shipped.
            DB::LogWarning("cannot read the script " + file.string() +
                           (GlobalPath::is_lua_encry ? " (script archives in the writable folder are zips)" : "") +
                           "; using the shipped one");
        }
        const std::string shipped = "luaScript/" + modulePath;
        if (engine::Ref<engine::TextAsset> res = engine::Resources::LoadTextAsset(shipped); res && res->GetSize() > 0) {
            absoluteFn = engine::Resources::Resolve(shipped);
            return res->GetBytes();
        }
    }
    DB::LogError("找不到Lua文件：" + fn);
    return std::nullopt;
}

int CLuaManager::s_scriptErrors = 0;
bool CLuaManager::s_startFailed = false;
std::atomic<bool> CLuaManager::s_gameStarted{false};

void CLuaManager::LuaError(const std::string& errorStr) {
    ++s_scriptErrors;
    // Always on the console and in the log file; the listener leaves this
    // line alone, so the one upload below is the only one.
    DB::LogScriptError("lua error: " + errorStr);
    if (errorStr.find("public.netimpl.aoievent") != std::string::npos) return;
    std::string text = errorStr;
    if (GlobalPath::package_type() == GlobalPath::INT_N) {
        if (text.find("public.staticdata.tb") != std::string::npos) {
            text = "================= 配置出错了，策划看一下\n" + text;
        } else if (text.find("public.netimpl") != std::string::npos && text.find("unserial") != std::string::npos) {
            text = "================= 协议出错了，后端看一下\n" + text;
        }
        CLuaManagerServices::Get().ShowAlertUIError(text, "确定");
    }
    if (DB* db = DB::getInstance()) db->SendLogByHttp("lua errorReport", text);
}

void CLuaManager::GCAll() {
    if (!IsRunning()) return;
    m_luaSvr->GCAll();
    // The engine stand-in keeps no garbage-collected heap of its own; its
    // objects are released as soon as the last handle goes.
}

int32_t CLuaManager::GetMemory() const { return IsRunning() ? m_luaSvr->MemoryKB() : 0; }

void CLuaManager::QuitGame() { engine::Application::Quit(); }

void CLuaManager::doTaskNextFrame(script::LuaFunction fun) { StartTask(NextFrameTask(std::move(fun))); }

engine::Task CLuaManager::NextFrameTask(script::LuaFunction fun) {
    co_await engine::EndOfFrame{};
    co_await engine::EndOfFrame{};
    fun.Call();
}

void CLuaManager::OnDestroy() {
    // Closed on every platform: a script holding this manager would
    // otherwise keep the state and the manager alive together.
    ReleaseState();
    if (g_instance.raw() == this) g_instance.reset();
    DB::Log("CLuamanager was destroyed ");
}

// ---------------------------------------------------------------- calls

void CLuaManager::MakeTraceback(lua_State* L) {
    // A state set up without InitComplete: keep its handler from now on.
    script::PushTracebackHandler(L);
    lua_pushvalue(L, -1);
    m_tracebackRef = luaL_ref(L, LUA_REGISTRYINDEX);
    m_tracebackState = L;
}

void CLuaManager::ReplaceKept(lua_State* L, const void* fn) {
    m_luaFun.Assign(L, -1);
    m_luaFunKept = fn;
    m_luaFunState = L;
}

bool CLuaManager::CallCommon(std::string_view strFunction, ArgPusher push, const void* context, bool keepFun,
                             script::ValueList* results, int handler, int globalKey) {
    if (!IsRunning()) {
        DB::LogWarning(kNoState);
        return false;
    }
    lua_State* L = m_LuaState;
    // Keeps the state open until this call returns, even if it closes it.
    script::BusyScope busy(m_luaSvr->Life().get());
    const int top = lua_gettop(L);
    std::string message;
    try {
        // The split name, when it can be found at all (no empty part).
        size_t parts = 0;
        const int* keys = m_nameKeys.Keys(L, strFunction, &parts);
        // The handler, the tables on the way and the function, with room
        // for a lookup through metamethods and a few arguments.
        if (!lua_checkstack(L, static_cast<int>(parts) + 8)) throw std::runtime_error("stack overflow (callFunction)");
        if (handler == 0) {
            PushTraceback(L);
            handler = top + 1;
        }
        int keyTable = 0;
        if (keys) {
            m_nameKeys.PushTable(L);
            keyTable = lua_gettop(L);
        }
        script::Lookup lookup = script::Lookup::NotFound;
        bool raw = false;
        if (globalKey != 0) {
            lua_pushvalue(L, globalKey);
            lua_rawget(L, LUA_GLOBALSINDEX);
            raw = lua_isfunction(L, -1);
            if (raw)
                lookup = script::Lookup::Found;
            else
                lua_pop(L, 1);  // anything else takes the general road, with its texts
        }
        if (!raw && keys) raw = script::PushRawChain(L, keyTable, keys, parts);
        if (raw)
            lookup = script::Lookup::Found;
        else if (keys)
            lookup = script::PushByKeys(L, keyTable, keys, parts, &message, true);
        else
            lookup = script::PushByName(L, strFunction, &message, true);
        switch (lookup) {
            case script::Lookup::NotFound:
                lua_settop(L, top);
                DB::LogError("Can not find the lua function :" + std::string(strFunction));
                return false;
            case script::Lookup::Failed:
                break;
            case script::Lookup::NotFunction:
                message = std::string("attempt to call a ") + luaL_typename(L, -1) + " value";
                break;
            case script::Lookup::Found: {
                // The function is on top; its index is only needed for results.
                const int fn = results ? lua_gettop(L) : 0;
                if (keepFun) KeepFunction(L);
                const int nargs = push ? push(L, context) : 0;
                if (lua_pcall(L, nargs, results ? LUA_MULTRET : 0, handler) != 0) {
                    // A script error: reported with its stack to the error hook.
                    std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "error object is not a string";
                    lua_settop(L, top);
                    script::ReportScriptError(L, text);
                    return false;
                }
                if (results) {
                    const int end = lua_gettop(L);
                    for (int i = fn; i <= end; ++i) results->push_back(script::Value::FromLua(L, i));
                }
                lua_settop(L, top);
                return true;
            }
        }
    } catch (const std::exception& e) {
        message = e.what();
    }
    lua_settop(L, top);
    luaL_traceback(L, L, nullptr, 0);
    const std::string trace = lua_tostring(L, -1);
    lua_settop(L, top);
    engine::Log::Error("error fun : " + std::string(strFunction));
    engine::Log::Error("error message : " + message);
    engine::Log::Error("error message : " + trace);
    return false;
}

int CLuaManager::PushList(lua_State* L, const void* context) {
    const auto* list = static_cast<const script::ValueList*>(context);
    if (list->size() > 4) luaL_checkstack(L, static_cast<int>(list->size()), "callFunction");
    for (const script::Value& v : *list) v.Push(L);
    return static_cast<int>(list->size());
}

int CLuaManager::PushOne(lua_State* L, const void* context) {
    static_cast<const script::Value*>(context)->Push(L);
    return 1;
}

bool CLuaManager::CallRaw(std::string_view strFunction, const script::Value* args, size_t nargs) {
    lua_State* const L = m_LuaState;
    size_t parts = 0;
    const int* keys = m_nameKeys.LastKeys(L, strFunction, &parts);
    if (!keys) [[unlikely]] {
        if (!IsRunning()) return false;
        keys = m_nameKeys.Keys(L, strFunction, &parts);
        if (!keys) return false;
    }
    // Many arguments go the general road, which makes room for them.
    if (nargs > 16) return false;
    script::StateLife* const life = m_nameKeys.Life();
    script::BusyScope busy(life);
    const int n = static_cast<int>(nargs);
    const int depth = static_cast<int>(parts);
    // The cache's table, the handler, the value of each part (a key is
    // replaced by its value) and the arguments.
    if (!lua_checkstack(L, depth + n + 2)) return false;
    // Every index below is relative to the top: no lua_gettop needed.
    m_nameKeys.PushTable(L);
    lua_rawgeti(L, -1, script::NameKeyCache::kHandlerSlot);
    for (int i = 0;; ++i) {
        // The table sits below the handler and the i values found so far.
        lua_rawgeti(L, -(i + 2), keys[i]);
        lua_rawget(L, i == 0 ? LUA_GLOBALSINDEX : -2);
        if (i + 1 == depth) break;
        if (lua_type(L, -1) != LUA_TTABLE) {
            lua_pop(L, i + 3);
            return false;
        }
    }
    // The function kept from the last call is held, so no other object has
    // its address: found again, it needs no type check (numbers and
    // booleans give null).
    const void* const kept = m_luaFun.Life().get() == life ? m_luaFunKept : nullptr;
    const void* const fn = lua_topointer(L, -1);
    if (fn != kept || !fn) {
        if (lua_type(L, -1) != LUA_TFUNCTION) {
            lua_pop(L, depth + 2);
            return false;
        }
        ReplaceKept(L, fn);
    }
    size_t pushed = 0;
    try {
        for (; pushed < nargs; ++pushed) args[pushed].Push(L);
    } catch (const std::exception&) {
        // CallCommon meets the argument again and logs it with the name.
        lua_pop(L, depth + 2 + static_cast<int>(pushed));
        return false;
    }
    // Below the function: the depth - 1 tables on the way, the handler and
    // the table; all but the function and its arguments stay.
    if (lua_pcall(L, n, 0, -(n + depth + 1)) != 0) [[unlikely]] {
        std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "error object is not a string";
        lua_pop(L, depth + 2);
        script::ReportScriptError(L, text);
        return true;
    }
    lua_pop(L, depth + 1);
    return true;
}

void CLuaManager::callFunction(std::string_view strFunction, const script::ValueList& oParams) {
    if (!CallRaw(strFunction, oParams.data(), oParams.size()))
        CallCommon(strFunction, &PushList, &oParams, true, nullptr);
}

void CLuaManager::callFunctionWithArg(std::string_view strFunction, const script::Value& oParam) {
    if (!CallRaw(strFunction, &oParam, 1)) CallCommon(strFunction, &PushOne, &oParam, true, nullptr);
}

script::Value CLuaManager::callFunctionByName(std::string_view strFunction, const script::Value& name) {
    script::ValueList results;
    const bool ok = CallCommon(
        strFunction,
        [](lua_State* L, const void* c) -> int {
            static_cast<const script::Value*>(c)->Push(L);
            return 1;
        },
        &name, false, &results);
    if (!ok || results.empty()) return {};
    if (results.size() == 1) return std::move(results.front());
    return script::Value::Array(std::move(results));
}

void CLuaManager::callLuaFunc(std::string_view strEventID, const script::Value& oParams) {
    UILuaCall& rec = m_calls.Take();
    AssignId(rec.strEventID, strEventID);
    rec.oParams = oParams;
}

int CLuaManager::PushEvent(lua_State* L, const void* context) {
    const auto* r = static_cast<const UILuaCall*>(context);
    lua_pushlstring(L, r->strEventID.data(), r->strEventID.size());
    r->oParams.Push(L);
    return 2;
}

bool CLuaManager::DeliverRaw(lua_State* L, int handler, int key, int ids, const UILuaCall& rec) {
    // The common case in as few calls into the interpreter as the raw API
    // needs: a function found raw under the handler's name is called as is.
    // Anything else (missing, a table, metamethods) takes CallCommon's road
    // with its texts; nothing was pushed then.
    if (!lua_checkstack(L, 4)) return false;
    lua_pushvalue(L, key);
    lua_rawget(L, LUA_GLOBALSINDEX);
    // The kept function is held, so no other object has its address: found
    // again, it needs no type check.
    const void* fn = lua_topointer(L, -1);
    if (fn != m_luaFunKept || !fn || L != m_luaFunState || !m_luaFun.IsValid()) {
        if (!lua_isfunction(L, -1)) {
            lua_settop(L, ids);
            return false;
        }
        ReplaceKept(L, fn);
    }
    try {
        m_eventIds.PushFrom(L, ids, rec.strEventID);
        rec.oParams.Push(L);
    } catch (const std::exception&) {
        // An argument without a conversion: CallCommon meets it again
        // and logs it with the name.
        lua_settop(L, ids);
        return false;
    }
    // Both pcall outcomes leave the stack at the id table again.
    if (lua_pcall(L, 2, 0, handler) == 0) [[likely]]
        return true;
    std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "error object is not a string";
    lua_settop(L, ids);
    script::ReportScriptError(L, text);
    return true;
}

void CLuaManager::onUpdate() {
    m_len = static_cast<int32_t>(m_calls.QueuedCount());
    if (m_len == 0) return;
    if (!IsRunning()) {
        // Kept for the state to come (before the first build or while a
        // rebuild runs): nothing queued is lost.
        DB::LogWarning(kNoState);
        m_len = 0;
        return;
    }
    // One traceback handler serves the whole pass. The state stays open
    // until the pass ends even when an event closes or replaces it (the
    // loop then stops, or goes on with the new state and its own handler).
    lua_State* const L = m_LuaState;
    script::BusyScope busy(m_luaSvr->Life().get());
    const int base = lua_gettop(L);
    // The handler, its name and the event ids' table, with room for the
    // id cache's start in a new state.
    const bool shared = lua_checkstack(L, 8);
    // The handler's name, interned once for the pass; each event still
    // reads the global anew, so a handler rebinding it is seen at once.
    const bool plainGlobal = EventStr.find('.') == std::string::npos && !EventStr.empty();
    if (shared) {
        PushTraceback(L);
        if (plainGlobal) {
            lua_pushlstring(L, EventStr.data(), EventStr.size());
            m_eventIds.PushTable(L);
        }
    }
    while (m_len > 0 && m_calls.QueuedCount() > 0 && IsRunning()) {
        UILuaCall* rec = &m_calls.Front();
        const bool sameState = shared && m_LuaState == L;
        if (!(sameState && plainGlobal && DeliverRaw(L, base + 1, base + 2, base + 3, *rec))) {
            // HandleEvent(id, argument), pushed straight from the record.
            CallCommon(EventStr, &PushEvent, rec, true, nullptr, sameState ? base + 1 : 0,
                       sameState && plainGlobal ? base + 2 : 0);
        }
        m_calls.Release();
        --m_len;
    }
    lua_settop(L, base);
    m_len = 0;
}
