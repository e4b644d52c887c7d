#pragma once
// The parts of the dotted names a caller looks up again and again
// ("HandleEvent", "ava_move.UpdateMove"), kept as Lua strings in a table of
// the cache's own so a repeated lookup skips splitting and hashing the name. Only
// the keys are kept, never the values they lead to: scripts may rebind
// their globals at any time.

#include "script/CallByName.h"
#include "script/ShortText.h"
#include "script/StateLife.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace script {

class NameKeyCache {
public:
    NameKeyCache() = default;
    NameKeyCache(const NameKeyCache&) = delete;
    NameKeyCache& operator=(const NameKeyCache&) = delete;

    // As PushByName. The keys belong to the state L (its main thread): a
    // cache that last saw another state, or a state since closed, starts
    // again without touching the old one.
    Lookup Push(lua_State* L, std::string_view dotted, std::string* error = nullptr, bool keepChain = false);
    // The slots of the parts of `dotted` (first part first) in the cache's
    // table (PushTable), made on first use; null when a part is empty (such
    // a name is never found). Pushes nothing.
    const int* Keys(lua_State* L, std::string_view dotted, size_t* count) {
        if (const int* slots = LastKeys(L, dotted, count)) [[likely]]
            return slots;
        return FindOrMake(L, dotted, count);
    }
    // Keys for the name asked for last, asked for again in the same running
    // state (a caller mostly asks for that one); null otherwise, without
    // touching L (it may be closed).
    const int* LastKeys(lua_State* L, std::string_view dotted, size_t* count) const {
        const Entry* e = m_lastEntry;
        if (e && L == m_L && m_lifeRaw->alive && SameShortText(e->name, dotted)) [[likely]] {
            *count = e->slots.size();
            return e->slots.data();
        }
        return nullptr;
    }
    // The record of the state the keys belong to (null before the first use).
    StateLife* Life() const { return m_lifeRaw; }
    // Pushes the table the slots index, for the state last given to Keys.
    // Its registry slot is in the registry's array part, so the read does
    // not depend on what else the state keeps there.
    void PushTable(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, m_tableRef); }
    // The table also holds the state's traceback handler (PushTracebackHandler)
    // here, for callers that call what they looked up.
    static constexpr int kHandlerSlot = 1;
    // Forgets every entry without touching any state (it may be closed).
    void Forget();

    // Names kept at most; the oldest entry makes room for a new one.
    static constexpr size_t kEntries = 16;
    // Slots the table holds in its array part.
    static constexpr size_t kSlots = 64;

private:
    struct Entry {
        std::string name;
        std::vector<int> slots;
    };
    void Sync(lua_State* L);
    int Store(lua_State* L);
    void Release(Entry& e);
    const int* FindOrMake(lua_State* L, std::string_view dotted, size_t* count);

    lua_State* m_L = nullptr;
    std::shared_ptr<StateLife> m_life;
    StateLife* m_lifeRaw = nullptr;  // m_life.get()
    // Reserved to kEntries, so an entry never moves while the cache is in use.
    std::vector<Entry> m_entries;
    size_t m_next = 0;
    const Entry* m_lastEntry = nullptr;  // the entry found last
    int m_tableRef = LUA_NOREF;
    std::vector<int> m_free;
    int m_used = kHandlerSlot;
};

}  // namespace script
