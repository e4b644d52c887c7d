#pragma once
// The property accessors of one exported class, found by the identity of the
// key: Lua strings are interned, so a key's address names it within its
// state, and no two live states share an address. The hot __index and
// __newindex of a class with properties look a key up here without calling
// into the interpreter; what is not here (methods, unknown keys) takes the
// member table as before.
//
// Entries belong to an owner (one per class and state, see Class.cpp), which
// keeps the key strings and accessors alive while its entries exist and
// removes them when it goes, before the state's memory is freed.

#include <cstddef>
#include <cstdint>

namespace script {

class PropertyIndex {
public:
    PropertyIndex() = default;
    PropertyIndex(const PropertyIndex&) = delete;
    PropertyIndex& operator=(const PropertyIndex&) = delete;
    // Moved only while the class is set up, before any entry.
    PropertyIndex(PropertyIndex&& o) noexcept
        : m_slots(o.m_slots), m_mask(o.m_mask), m_shift(o.m_shift), m_count(o.m_count) {
        o.m_slots = nullptr;
        o.m_mask = 0;
        o.m_shift = 64;
        o.m_count = 0;
    }
    PropertyIndex& operator=(PropertyIndex&&) = delete;
    // The classes' own indexes are never destroyed (see ClassInfo.h): a
    // state still open while static objects are destroyed may remove its
    // entries after that.
    ~PropertyIndex() { delete[] m_slots; }

    // What was stored under key; null for anything else (null keys included).
    const void* Find(const void* key) const {
        if (!m_slots || !key) return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & m_mask) {
            const Slot& s = m_slots[i];
            if (s.key == key) return s.value;
            if (!s.key) return nullptr;
        }
    }
    // Stores value under key (replacing what was there) for owner.
    void Add(const void* key, const void* value, const void* owner);
    // Removes every entry of owner.
    void RemoveOwner(const void* owner);
    size_t Size() const { return m_count; }

private:
    struct Slot {
        const void* key = nullptr;
        const void* value = nullptr;
        const void* owner = nullptr;
    };
    size_t Home(const void* key) const {
        // Fibonacci hashing: the high bits of the product spread aligned addresses.
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >> m_shift);
    }
    void Place(const Slot& s);
    void Resize(size_t capacity);

    Slot* m_slots = nullptr;
    size_t m_mask = 0;
    unsigned m_shift = 64;
    size_t m_count = 0;
};

}  // namespace script
