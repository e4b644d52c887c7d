#pragma once
// The allocator of a Lua state with a memory limit: an allocation that would
// take the state past the limit fails, which the interpreter raises as a
// script error ("not enough memory"), so string.rep and tables grown without
// end stop there instead of taking the device's memory. Frees and shrinks
// always succeed.

#include "script/Lua.h"

#include <cstddef>
#include <string>

namespace script {

class MemoryBudget {
public:
    explicit MemoryBudget(size_t limitBytes) : m_limit(limitBytes) {}

    size_t Used() const { return m_used; }
    size_t Limit() const { return m_limit; }

    // A new state over a budget of limitBytes (null when it cannot be made).
    static lua_State* NewState(size_t limitBytes);
    // The budget of L's state, when it has one.
    static MemoryBudget* Of(lua_State* L);
    // Closes L, then frees its budget, if any. Every close of a state made
    // by NewState goes through here.
    static void Close(lua_State* L);
    // The text of a memory error in L's state, naming the limit when the
    // state has one.
    static std::string Describe(lua_State* L, const std::string& text);

private:
    static void* Alloc(void* ud, void* ptr, size_t oldSize, size_t newSize);

    size_t m_limit;
    size_t m_used = 0;
};

}  // namespace script
