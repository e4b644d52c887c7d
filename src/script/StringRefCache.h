#pragma once
// Lua strings for the short texts a caller pushes again and again (event
// ids), kept in the registry: pushing a kept one skips hashing and interning
// the text anew. The pushed value is the very same string either way.

#include "script/Lua.h"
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

    // Pushes text as a Lua string; needs 2 free stack slots. The kept
    // strings belong to the state L (its main thread): a cache that last saw
    // another state, or a state since closed, starts again without touching
    // the old one.
    void Push(lua_State* L, std::string_view text);
    // Forgets every entry without touching any state (it may be closed).
    void Forget();

    // Texts kept at most; the oldest makes room for a new one.
    static constexpr size_t kEntries = 8;
    // Longer texts are pushed without being kept.
    static constexpr size_t kMaxLength = 64;

private:
    struct Entry {
        std::string text;
        int ref = LUA_NOREF;
    };

    lua_State* m_L = nullptr;
    std::shared_ptr<StateLife> m_life;
    Entry m_entries[kEntries];
    size_t m_used = 0;
    size_t m_next = 0;
};

}  // namespace script
