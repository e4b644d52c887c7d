#pragma once
// A bare Lua state with the standard libraries for binder tests: run chunks,
// read globals back, and check that calls leave the stack balanced.

#include "script/Lua.h"
#include "script/Stack.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace support {

class LuaFixture {
public:
    LuaFixture();
    ~LuaFixture();
    LuaFixture(const LuaFixture&) = delete;
    LuaFixture& operator=(const LuaFixture&) = delete;

    lua_State* L() const { return m_L; }

    // Runs a chunk; returns the error text, empty on success. The stack must
    // be as it was.
    std::string Run(const std::string& code, const std::string& chunkName = "=test");
    // Runs "return <expr>" and converts the result; none on error (the error
    // text is kept in LastError()).
    template <typename T>
    std::optional<T> Eval(const std::string& expr) {
        const int top = lua_gettop(m_L);
        if (!Load("return " + expr)) return std::nullopt;
        if (lua_pcall(m_L, 0, 1, 0) != 0) {
            m_lastError = lua_tostring(m_L, -1);
            lua_settop(m_L, top);
            return std::nullopt;
        }
        std::optional<T> out;
        try {
            out = script::Stack<T>::Check(m_L, -1);
        } catch (const std::exception& e) {
            m_lastError = e.what();
        }
        lua_settop(m_L, top);
        return out;
    }
    const std::string& LastError() const { return m_lastError; }
    // Closes the state early (references into it must then be refused).
    void Close();
    // Closes the state and opens a new one with the standard libraries; the
    // new one may well sit at the old one's address.
    void Reopen();

private:
    bool Load(const std::string& code, const std::string& chunkName = "=test");
    lua_State* m_L;
    std::string m_lastError;
};

}  // namespace support
