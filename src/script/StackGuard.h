#pragma once
// RAII check that a function leaves the Lua stack changed by exactly the
// expected amount. In debug builds a mismatch aborts with the place; release
// builds only restore nothing and cost one comparison.

#include "script/Lua.h"

#include <cassert>

namespace script {

#ifndef NDEBUG
class StackGuard {
public:
    explicit StackGuard(lua_State* L, int expectedDelta = 0) : m_L(L), m_top(lua_gettop(L)), m_delta(expectedDelta) {}
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;
    ~StackGuard() { assert(lua_gettop(m_L) == m_top + m_delta && "Lua stack unbalanced"); }

    // For functions whose net change depends on the path taken.
    void Expect(int delta) { m_delta = delta; }

private:
    lua_State* m_L;
    int m_top;
    int m_delta;
};
#else
class StackGuard {
public:
    explicit StackGuard(lua_State*, int = 0) {}
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;
    void Expect(int) {}
};
#endif

// Restores the stack top on scope exit (for paths that may leave debris).
class StackRestore {
public:
    explicit StackRestore(lua_State* L) : m_L(L), m_top(lua_gettop(L)) {}
    StackRestore(const StackRestore&) = delete;
    StackRestore& operator=(const StackRestore&) = delete;
    ~StackRestore() { lua_settop(m_L, m_top); }

private:
    lua_State* m_L;
    int m_top;
};

}  // namespace script
