/*
 * Owns one Lua state and runs text chunks in it. Load compiles a chunk and leaves it on the stack
 * as a function; Run calls it and returns any failure as text.
 */
#include "support/LuaFixture.h"

namespace support {

LuaFixture::LuaFixture() : m_L(luaL_newstate()) { luaL_openlibs(m_L); }

LuaFixture::~LuaFixture() { Close(); }

void LuaFixture::Close() {
    if (m_L) lua_close(m_L);
    // Makes a second Close, such as the destructor's after an early one, do nothing.
    m_L = nullptr;
}

void LuaFixture::Reopen() {
    Close();
    m_L = luaL_newstate();
    luaL_openlibs(m_L);
}

bool LuaFixture::Load(const std::string& code, const std::string& chunkName) {
    if (luaL_loadbuffer(m_L, code.data(), code.size(), chunkName.c_str()) != 0) {
        m_lastError = lua_tostring(m_L, -1);
        lua_pop(m_L, 1);
        return false;
    }
    return true;
}

std::string LuaFixture::Run(const std::string& code, const std::string& chunkName) {
    const int top = lua_gettop(m_L);
    m_lastError.clear();
    if (Load(code, chunkName) && lua_pcall(m_L, 0, 0, 0) != 0) {
        m_lastError = lua_isstring(m_L, -1) ? lua_tostring(m_L, -1) : "(non-text error)";
        lua_pop(m_L, 1);
    }
    // Load pops its own message and lua_pcall consumes the function, so success and failure both
    // end at top.
    EXPECT_EQ(lua_gettop(m_L), top) << "stack unbalanced after: " << code;
    return m_lastError;
}

}  // namespace support
