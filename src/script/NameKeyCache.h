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
        // A caller mostly asks for the name it asked for last.
        if (L == m_L && m_life && m_life->alive && m_last < m_entries.size()) [[likely]] {
            const Entry& e = m_entries[m_last];
            if (SameShortText(e.name, dotted)) {
                *count = e.slots.size();
                return e.slots.data();
            }
        }
        return FindOrMake(L, dotted, count);
    }
    // Pushes the table the slots index, for the state last given to Keys or
    // Keep.
    void PushTable(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, m_tableRef); }
    // Pops the value on top of L into a slot of the table that stays until the
    // cache starts again (see Generation), and returns the slot.
    int Keep(lua_State* L);
    // Changes whenever the cache starts again: slots from Keep are gone then.
    unsigned Generation() const { return m_generation; }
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
    std::vector<Entry> m_entries;
    size_t m_next = 0;
    size_t m_last = 0;  // the entry found last
    int m_tableRef = LUA_NOREF;
    std::vector<int> m_free;
    int m_used = 0;
    unsigned m_generation = 0;
};

}  // namespace script
