/*
 * Pairs up to kEntries C++ texts with Lua strings in a registry table. PushTable has to run before
 * the table is used, since it drops entries tied to another or closed state and builds a new
 * table. A miss in PushFrom ends in PushNew.
 */
#include "script/StringRefCache.h"

namespace script {

void StringRefCache::PushTable(lua_State* L) {
    if (L != m_L || !m_life || !m_life->alive) [[unlikely]] {
        Forget();
        m_L = L;
        m_life = LifeOf(L);
        lua_createtable(L, static_cast<int>(kEntries), 0);
        m_tableRef = RefInArrayPart(L);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_tableRef);
}

void StringRefCache::Push(lua_State* L, std::string_view text) {
    PushTable(L);
    PushFrom(L, lua_gettop(L), text);
    lua_remove(L, -2);
}

void StringRefCache::PushNew(lua_State* L, int table, std::string_view text) {
    lua_pushlstring(L, text.data(), text.size());
    if (text.size() > kMaxLength) return;
    size_t slot;
    if (m_used < kEntries) {
        slot = m_used++;
    } else {
        // Once all 8 slots are taken, the ninth new text replaces slot 0 (table index 1), the
        // tenth slot 1; hits don't change this order.
        slot = m_next;
        m_next = (m_next + 1) % kEntries;
    }
    m_entries[slot].text.assign(text);
    // An evicted entry's slot takes the new string.
    lua_pushvalue(L, -1);
    lua_rawseti(L, table, static_cast<int>(slot) + 1);
}

void StringRefCache::Forget() {
    for (Entry& e : m_entries) e.text.clear();
    m_used = 0;
    m_next = 0;
    m_tableRef = LUA_NOREF;
    m_L = nullptr;
    m_life.reset();
}

}  // namespace script
