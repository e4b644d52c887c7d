#include "script/StringRefCache.h"

#include "script/ShortText.h"

namespace script {

void StringRefCache::Push(lua_State* L, std::string_view text) {
    if (L != m_L || !m_life || !m_life->alive) [[unlikely]] {
        Forget();
        m_L = L;
        m_life = LifeOf(L);
    }
    for (size_t i = 0; i < m_used; ++i) {
        if (SameShortText(m_entries[i].text, text)) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, m_entries[i].ref);
            return;
        }
    }
    lua_pushlstring(L, text.data(), text.size());
    if (text.size() > kMaxLength) return;
    Entry* slot;
    if (m_used < kEntries) {
        slot = &m_entries[m_used++];
    } else {
        slot = &m_entries[m_next];
        m_next = (m_next + 1) % kEntries;
    }
    slot->text.assign(text);
    lua_pushvalue(L, -1);
    // An evicted entry's registry slot takes the new string.
    if (slot->ref == LUA_NOREF)
        slot->ref = luaL_ref(L, LUA_REGISTRYINDEX);
    else
        lua_rawseti(L, LUA_REGISTRYINDEX, slot->ref);
}

void StringRefCache::Forget() {
    for (Entry& e : m_entries) {
        e.text.clear();
        e.ref = LUA_NOREF;
    }
    m_used = 0;
    m_next = 0;
    m_L = nullptr;
    m_life.reset();
}

}  // namespace script
