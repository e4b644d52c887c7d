#include "script/NameKeyCache.h"

#include <cstdint>
#include <cstring>

namespace script {

namespace {
template <typename Word>
Word Load(const char* p) {
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Names are short: a few word compares (the last one overlapping) beat a
// call into the library and a byte loop here.
bool SameName(const std::string& a, std::string_view b) {
    const size_t n = b.size();
    if (a.size() != n) return false;
    const char* p = a.data();
    const char* q = b.data();
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8) {
            if (Load<uint64_t>(p + i) != Load<uint64_t>(q + i)) return false;
        }
        return Load<uint64_t>(p + n - 8) == Load<uint64_t>(q + n - 8);
    }
    if (n >= 4) return Load<uint32_t>(p) == Load<uint32_t>(q) && Load<uint32_t>(p + n - 4) == Load<uint32_t>(q + n - 4);
    for (size_t i = 0; i < n; ++i) {
        if (p[i] != q[i]) return false;
    }
    return true;
}
}  // namespace

Lookup NameKeyCache::Push(lua_State* L, std::string_view dotted, std::string* error, bool keepChain) {
    if (L != m_L || !m_life || !m_life->alive) {
        Forget();
        m_L = L;
        m_life = LifeOf(L);
    }
    for (const Entry& e : m_entries) {
        if (SameName(e.name, dotted)) return PushByKeys(L, e.refs.data(), e.refs.size(), error, keepChain);
    }
    // A name with an empty part is never found; it is not worth a slot.
    std::vector<int> refs;
    size_t start = 0;
    for (;;) {
        size_t dot = dotted.find('.', start);
        if (dot == std::string_view::npos) dot = dotted.size();
        if (dot == start) {
            for (int r : refs) luaL_unref(L, LUA_REGISTRYINDEX, r);
            return PushByName(L, dotted, error, keepChain);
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
    return PushByKeys(L, slot->refs.data(), slot->refs.size(), error, keepChain);
}

void NameKeyCache::Release(Entry& e) {
    for (int r : e.refs) luaL_unref(m_L, LUA_REGISTRYINDEX, r);
    e.refs.clear();
}

void NameKeyCache::Forget() {
    m_entries.clear();
    m_next = 0;
    m_L = nullptr;
    m_life.reset();
}

}  // namespace script
