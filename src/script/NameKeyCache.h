#pragma once
// The parts of the dotted names a caller looks up again and again
// ("HandleEvent", "ava_move.UpdateMove"), kept as Lua strings in the
// registry so a repeated lookup skips splitting and hashing the name. Only
// the keys are kept, never the values they lead to: scripts may rebind
// their globals at any time.

#include "script/CallByName.h"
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
    // The registry references of the parts of `dotted` (first part first),
    // made on first use; null when a part is empty (such a name is never
    // found). Pushes nothing.
    const int* Keys(lua_State* L, std::string_view dotted, size_t* count);
    // Forgets every entry without touching any state (it may be closed).
    void Forget();

    // Names kept at most; the oldest entry makes room for a new one.
    static constexpr size_t kEntries = 16;

private:
    struct Entry {
        std::string name;
        std::vector<int> refs;
    };
    void Release(Entry& e);

    lua_State* m_L = nullptr;
    std::shared_ptr<StateLife> m_life;
    std::vector<Entry> m_entries;
    size_t m_next = 0;
    size_t m_last = 0;  // the entry found last
};

}  // namespace script
