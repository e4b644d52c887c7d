#include "script/NameKeyCache.h"

#include "script/ShortText.h"

namespace script {

Lookup NameKeyCache::Push(lua_State* L, std::string_view dotted, std::string* error, bool keepChain) {
    size_t count = 0;
    const int* slots = Keys(L, dotted, &count);
    if (!slots) return PushByName(L, dotted, error, keepChain);
    PushTable(L);
    const int table = lua_gettop(L);
    const Lookup found = PushByKeys(L, table, slots, count, error, keepChain);
    lua_remove(L, table);
    return found;
}

void NameKeyCache::Sync(lua_State* L) {
    Forget();
    m_L = L;
    m_life = LifeOf(L);
    m_lifeRaw = m_life.get();
    m_entries.reserve(kEntries);
    // The array part holds every slot the usual names need, so no look-up
    // of a key depends on where the table's hash part put it.
    lua_createtable(L, static_cast<int>(kSlots), 0);
    PushTracebackHandler(L);
    lua_rawseti(L, -2, kHandlerSlot);
    m_tableRef = RefInArrayPart(L);
}

int NameKeyCache::Store(lua_State* L) {
    int slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = ++m_used;
    }
    PushTable(L);
    lua_insert(L, -2);
    lua_rawseti(L, -2, slot);
    lua_pop(L, 1);
    return slot;
}

const int* NameKeyCache::FindOrMake(lua_State* L, std::string_view dotted, size_t* count) {
    // Room for a new entry's work (and a start again); such a state serves
    // the name through the uncached lookup.
    if (!lua_checkstack(L, 8)) return nullptr;
    if (L != m_L || !m_life || !m_life->alive) [[unlikely]]
        Sync(L);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (SameShortText(e.name, dotted)) {
            m_lastEntry = &e;
            *count = e.slots.size();
            return e.slots.data();
        }
    }
    // A name with an empty part is never found; it is not worth a slot.
    size_t start = 0;
    for (;;) {
        size_t dot = dotted.find('.', start);
        if (dot == std::string_view::npos) dot = dotted.size();
        if (dot == start) return nullptr;
        if (dot == dotted.size()) break;
        start = dot + 1;
    }
    Entry* entry;
    if (m_entries.size() < kEntries) {
        entry = &m_entries.emplace_back();
    } else {
        entry = &m_entries[m_next];
        m_next = (m_next + 1) % kEntries;
        Release(*entry);
    }
    entry->name.assign(dotted);
    start = 0;
    for (;;) {
        size_t dot = dotted.find('.', start);
        if (dot == std::string_view::npos) dot = dotted.size();
        lua_pushlstring(L, dotted.data() + start, dot - start);
        entry->slots.push_back(Store(L));
        if (dot == dotted.size()) break;
        start = dot + 1;
    }
    m_lastEntry = entry;
    *count = entry->slots.size();
    return entry->slots.data();
}

void NameKeyCache::Release(Entry& e) {
    PushTable(m_L);
    for (int s : e.slots) {
        lua_pushnil(m_L);
        lua_rawseti(m_L, -2, s);
        m_free.push_back(s);
    }
    lua_pop(m_L, 1);
    e.slots.clear();
}

void NameKeyCache::Forget() {
    m_entries.clear();
    m_next = 0;
    m_lastEntry = nullptr;
    m_free.clear();
    m_used = kHandlerSlot;
    m_tableRef = LUA_NOREF;
    m_L = nullptr;
    m_life.reset();
    m_lifeRaw = nullptr;
}

}  // namespace script
