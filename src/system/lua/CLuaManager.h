#pragma once
// The client's one Lua state: built with the export lists over several
// frames, serving scripts from the writable folder (password-protected zip
// entries) or the shipped resources, reporting script errors, calling Lua
// functions by dotted name and delivering queued events to HandleEvent once
// per frame, late in the frame. A component on the main camera's object.
//
// States: no state (before the first build), building (initLua until the
// registration completes, several frames), running, closed. Calls into Lua
// are refused with a warning unless running; queued events wait until the
// state runs again (a rebuild loses none).

#include "engine/SwitchableComponent.h"
#include "engine/Task.h"
#include "script/LuaRef.h"
#include "script/LuaServer.h"
#include "script/NameKeyCache.h"
#include "script/StringRefCache.h"
#include "script/Value.h"
#include "system/lua/UILuaCall.h"
#include "system/lua/UILuaCallRing.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CLuaManager : public engine::SwitchableComponent {
public:
    static engine::Ref<CLuaManager> g_instance;
    // The manager; made on the main camera's object when missing.
    static CLuaManager* getInstance();

    // --- the state (state manager) ---
    void initLua(const std::string& _luaFile);
    // Rebuilds the whole state with the same main script at the end of this frame.
    void reInitLua();
    void CloseState();
    // The bytes of the script (or per-scene text file) `fn`, or none; sets
    // absoluteFn to the file they came from. A downloaded copy that cannot be
    // read gives way to the shipped script, with a warning naming it.
    static std::optional<std::string> LuaLoader(const std::string& fn, std::string& absoluteFn);
    void LuaError(const std::string& errorStr);
    void GCAll();
    int32_t GetMemory() const;
    static void QuitGame();
    // Script errors the hook has seen in this process (every build).
    static int ScriptErrorCount() { return s_scriptErrors; }
    static void ResetScriptErrorCount() {
        s_scriptErrors = 0;
        s_startFailed = false;
    }
    // True once the main script did not load or its main function raised an
    // error: the scripts then have nothing left that drives the game.
    static bool StartFailed() { return s_startFailed; }
    // True from the moment a state starts running the main script until the
    // next state is built (restart, reload): what is logged meanwhile comes
    // from the game, not from start-up. Read on any thread.
    static bool GameScriptsStarted() { return s_gameStarted.load(std::memory_order_relaxed); }
    // Calls fun without arguments after two ends of frame.
    void doTaskNextFrame(script::LuaFunction fun);

    // --- calls into Lua and the event queue ---
    // Calls a global (dotted) function with the array's elements; results dropped.
    void callFunction(std::string_view strFunction, const script::ValueList& oParams = {});
    // callFunction with the one argument oParam, without an array to build
    // (for callers that deliver a value a call, many times a second).
    void callFunctionWithArg(std::string_view strFunction, const script::Value& oParam);
    // Calls with exactly one argument; none, the value, or an array of the values.
    script::Value callFunctionByName(std::string_view strFunction, const script::Value& name = {});
    // Queues (strEventID, oParams) for HandleEvent in the next delivery.
    void callLuaFunc(std::string_view strEventID, const script::Value& oParams = {});
    // Delivers the events queued before it began; called late in each frame.
    void onUpdate();

    // Whether a built state runs (calls are accepted).
    bool IsRunning() const;

    lua_State* m_LuaState = nullptr;
    std::unique_ptr<script::LuaServer> m_luaSvr;
    bool m_bBuild = false;
    std::string m_strLua;
    // Both lists live in one ring (m_calls); these are their read-only views.
    UILuaCallRing m_calls;
    UILuaCallRing::List m_lstUILuaCall{m_calls, false};
    UILuaCallRing::List m_lstUILuaCallFree{m_calls, true};
    std::string EventStr = "HandleEvent";
    int32_t m_len = 0;
    script::LuaRef m_luaFun;
    // What m_luaFun was last set to (function and state; only KeepFunction,
    // CallRaw and the close paths write m_luaFun), so a call of the same
    // function again skips rewriting its registry slot, and CallRaw its type
    // check while m_luaFun belongs to the running state.
    const void* m_luaFunKept = nullptr;
    lua_State* m_luaFunState = nullptr;

    void OnDestroy() override;

private:
    static int s_scriptErrors;
    static bool s_startFailed;
    static std::atomic<bool> s_gameStarted;
    // Closes the state in every case (CloseState leaves it open in the editor).
    void ReleaseState();
    void InitProgress(int p);
    void InitComplete();
    engine::Task ReInitTask();
    // The state's traceback handler, kept in the registry for the calls;
    // m_tracebackState is the state that registry slot belongs to.
    int m_tracebackRef = LUA_NOREF;
    lua_State* m_tracebackState = nullptr;
    // The split names of the direct calls (keys only, never functions).
    script::NameKeyCache m_nameKeys;
    // The Lua strings of recent event ids.
    script::StringRefCache m_eventIds;
    engine::Task NextFrameTask(script::LuaFunction fun);

public:
    // Pushes the arguments of a call, returns their count.
    using ArgPusher = int (*)(lua_State* L, const void* context);

private:
    // Common part of the direct calls: looks up, calls, logs the failures.
    // With `results`, the call's results are converted into it. False on
    // any failure. handler: the stack index of the traceback handler when
    // the caller pushed it for a run of calls; 0, pushed here.
    // globalKey: the stack index of strFunction as a Lua string, when it
    // names a plain global and the caller pushed it for a run of calls; a
    // function found raw under it is called without the general lookup.
    bool CallCommon(std::string_view strFunction, ArgPusher push, const void* context, bool keepFun,
                    script::ValueList* results, int handler = 0, int globalKey = 0);
    // HandleEvent's arguments from a UILuaCall record.
    static int PushEvent(lua_State* L, const void* context);
    // Delivers rec to the function found raw under the name at `key` (a
    // plain global), with the traceback handler at `handler` and the event
    // ids' table (m_eventIds) at `ids`, the top. False, with the stack as it
    // was, when the name holds no function: the caller then takes the
    // general road.
    bool DeliverRaw(lua_State* L, int handler, int key, int ids, const UILuaCall& rec);
    // m_luaFun = the function on top of L's stack.
    void KeepFunction(lua_State* L) {
        // The slot holds the function, so while it is valid no other object
        // of that state can have its address.
        const void* fn = lua_topointer(L, -1);
        if (fn == m_luaFunKept && L == m_luaFunState && m_luaFun.IsValid()) [[likely]]
            return;
        ReplaceKept(L, fn);
    }
    void ReplaceKept(lua_State* L, const void* fn);
    // Pushes the state's traceback handler (made once per state).
    void PushTraceback(lua_State* L) {
        if (m_tracebackRef != LUA_NOREF && m_tracebackState == L) [[likely]]
            lua_rawgeti(L, LUA_REGISTRYINDEX, m_tracebackRef);
        else
            MakeTraceback(L);
    }
    void MakeTraceback(lua_State* L);
    // The arguments of callFunction (the array's elements) and of the calls
    // with one argument.
    static int PushList(lua_State* L, const void* context);
    static int PushOne(lua_State* L, const void* context);
    // The common case of callFunction in the fewest calls into the
    // interpreter: a name whose every part is found raw, leading to a
    // function, called with the nargs values at args. False, having called
    // nothing, for anything else; CallCommon then takes the general road
    // with its texts.
    bool CallRaw(std::string_view strFunction, const script::Value* args, size_t nargs);
};
