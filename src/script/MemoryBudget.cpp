/*
 * Counts the bytes a Lua state holds and refuses growth past a limit. NewState gives the
 * interpreter a heap-allocated budget as its allocator data, and Of recognises such a state by its
 * allocator function. Close must fetch the budget before lua_close and delete it after, because
 * closing still frees blocks through Alloc.
 */
#include "script/MemoryBudget.h"

#include <algorithm>
#include <cstdlib>

namespace script {

void* MemoryBudget::Alloc(void* ud, void* ptr, size_t oldSize, size_t newSize) {
    auto* self = static_cast<MemoryBudget*>(ud);
    // The interpreter passes the block's size as oldSize, and a type tag in
    // its place when ptr is null.
    const size_t had = ptr ? oldSize : 0;
    if (newSize == 0) {
        std::free(ptr);
        self->m_used -= had;
        return nullptr;
    }
    // The room left is clamped at 0, so it cannot wrap. With limit 100 and 90 used, growing a
    // block from 8 to 20 needs 12, fails, and leaves the old block valid.
    if (newSize > had && newSize - had > self->m_limit - std::min(self->m_limit, self->m_used)) return nullptr;
    void* out = std::realloc(ptr, newSize);
    if (!out) return nullptr;
    self->m_used = self->m_used - had + newSize;
    return out;
}

lua_State* MemoryBudget::NewState(size_t limitBytes) {
    auto* budget = new MemoryBudget(limitBytes);
    lua_State* L = lua_newstate(&MemoryBudget::Alloc, budget);
    if (!L) delete budget;
    return L;
}

MemoryBudget* MemoryBudget::Of(lua_State* L) {
    void* ud = nullptr;
    return lua_getallocf(L, &ud) == &MemoryBudget::Alloc ? static_cast<MemoryBudget*>(ud) : nullptr;
}

void MemoryBudget::Close(lua_State* L) {
    MemoryBudget* budget = Of(L);
    lua_close(L);
    delete budget;
}

std::string MemoryBudget::Describe(lua_State* L, const std::string& text) {
    const MemoryBudget* budget = Of(L);
    if (!budget) return text;
    return text + ": the scripts' memory limit of " + std::to_string(budget->m_limit >> 20) +
           " MiB is reached (script_memory_mb; " + std::to_string(budget->m_used >> 20) + " MiB in use)";
}

}  // namespace script
