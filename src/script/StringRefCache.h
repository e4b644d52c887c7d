#pragma once
// Lua strings for the short texts a caller pushes again and again (event
// ids), kept in a table of the cache's own: pushing a kept one skips hashing
// and interning the text anew. The pushed value is the very same string
// either way.

#include "script/Lua.h"
#include "script/ShortText.h"
#include "script/StateLife.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace script {

class StringRefCache {
public:
    StringRefCache() = default;
    StringRefCache(const StringRefCache&) = delete;
    StringRefCache& operator=(const StringRefCache&) = delete;

    // Pushes text as a Lua string; needs 3 free stack slots. The kept
    // strings belong to the state L (its main thread): a cache that last saw
    // another state, or a state since closed, starts again without touching
    // the old one.
    void Push(lua_State* L, std::string_view text);
    // For a run of pushes into one state: PushTable once (2 free slots),
    // then PushFrom with the table's absolute stack index (2 free slots
    // each). The table sits in the registry's array part, its strings in
    // its own array part.
    void PushTable(lua_State* L);
    void PushFrom(lua_State* L, int table, std::string_view text) {
        for (size_t i = 0; i < m_used; ++i) {
            if (SameShortText(m_entries[i].text, text)) {
                lua_rawgeti(L, table, static_cast<int>(i) + 1);
                return;
            }
        }
        PushNew(L, table, text);
    }
    // Forgets every entry without touching any state (it may be closed).
    void Forget();

    // Texts kept at most; the oldest makes room for a new one.
    static constexpr size_t kEntries = 8;
    // Longer texts are pushed without being kept.
    static constexpr size_t kMaxLength = 64;

private:
    // Entry i's string is at slot i + 1 of the table.
    struct Entry {
        std::string text;
    };
    void PushNew(lua_State* L, int table, std::string_view text);

    lua_State* m_L = nullptr;
    std::shared_ptr<StateLife> m_life;
    int m_tableRef = LUA_NOREF;
    Entry m_entries[kEntries];
    size_t m_used = 0;
    size_t m_next = 0;
};

}  // namespace script
