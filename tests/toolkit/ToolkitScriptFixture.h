#pragma once
// The toolkit fixture with a Lua state holding some of the toolkit's exports:
// a fixture lists them with TOOLKIT_EXPORT into a script::BindList named
// `list` and calls StartScripts(list); Run gives a chunk's result as text
// ("error: ..." when it fails) and Bind sets a global to a component.

#include <memory>
#include <string>

#include "script/LuaServer.h"
#include "script/Stack.h"
#include "toolkit/ToolkitFixture.h"

#define TOOLKIT_EXPORT(X)                   \
    do {                                    \
        void Register##X(lua_State*);       \
        list.push_back({#X, &Register##X}); \
    } while (0)

namespace support {

class ToolkitScriptFixture : public ToolkitFixture {
protected:
    void StartScripts(const script::BindList& list) {
        server = std::make_unique<script::LuaServer>(false);
        server->Init(list, nullptr, nullptr);
        while (server->IsRegistering()) server->Tick(0);
    }
    void TearDown() override {
        server.reset();
        ToolkitFixture::TearDown();
    }
    std::string Run(const std::string& code) {
        lua_State* L = server->State();
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            std::string e = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + e;
        }
        std::string out = lua_isnil(L, -1) ? "" : (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
        lua_pop(L, 1);
        return out;
    }
    template <typename T>
    void Bind(const char* name, const engine::Ref<T>& c) {
        script::Stack<engine::Ref<T>>::Push(server->State(), c);
        lua_setglobal(server->State(), name);
    }
    std::unique_ptr<script::LuaServer> server;
};

}  // namespace support
