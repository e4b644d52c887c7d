#include "script/NameKeyCache.h"

#include "script/ShortText.h"

namespace script {

Lookup NameKeyCache::Push(lua_State* L, std::string_view dotted, std::string* error, bool keepChain) {
    size_t count = 0;
    const int* refs = Keys(L, dotted, &count);
    if (!refs) return PushByName(L, dotted, error, keepChain);
    return PushByKeys(L, refs, count, error, keepChain);
}

const int* NameKeyCache::Keys(lua_State* L, std::string_view dotted, size_t* count) {
    if (L != m_L || !m_life || !m_life->alive) [[unlikely]] {
        Forget();
        m_L = L;
        m_life = LifeOf(L);
    }
    // A caller mostly asks for the name it asked for last.
    if (m_last < m_entries.size()) [[likely]] {
        const Entry& e = m_entries[m_last];
        if (SameShortText(e.name, dotted)) {
            *count = e.refs.size();
            return e.refs.data();
        }
    }
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (SameShortText(e.name, dotted)) {
            m_last = i;
            *count = e.refs.size();
            return e.refs.data();
        }
    }
    // A name with an empty part is never found; it is not worth a slot.
    std::vector<int> refs;
    size_t start = 0;
    for (;;) {
        size_t dot = dotted.find('.', start);
        if (dot == std::string_view::npos) dot = dotted.size();
        if (dot == start) {
            for (int r : refs) luaL_unref(L, LUA_REGISTRYINDEX, r);
            return nullptr;
        }
        lua_pushlstring(L, dotted.data() + start, dot - start);
        refs.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
        if (dot == dotted.size()) break;
        start = dot + 1;
    }
    Entry* slot;
    if (m_entries.size() < kEntries) {
        slot = &m_entries.emplace_back();
    } else {
        slot = &m_entries[m_next];
        m_next = (m_next + 1) % kEntries;
        Release(*slot);
    }
    slot->name.assign(dotted);
    slot->refs = std::move(refs);
    m_last = static_cast<size_t>(slot - m_entries.data());
    *count = slot->refs.size();
    return slot->refs.data();
}

void NameKeyCache::Release(Entry& e) {
    for (int r : e.refs) luaL_unref(m_L, LUA_REGISTRYINDEX, r);
    e.refs.clear();
}

void NameKeyCache::Forget() {
    m_entries.clear();
    m_next = 0;
    m_last = 0;
    m_L = nullptr;
    m_life.reset();
}

}  // namespace script
