/*
 * Keeps an open-addressed hash table with linear probing: Add makes room through Resize, and Place
 * settles new, moved and kept entries alike.
 */
#include "script/PropertyIndex.h"

#include <vector>

namespace script {

// Needs a free slot or a matching key, or the probe never ends; a key already present gets the new
// value and owner without being counted again.
void PropertyIndex::Place(const Slot& s) {
    for (size_t i = Home(s.key);; i = (i + 1) & m_mask) {
        Slot& t = m_slots[i];
        if (!t.key || t.key == s.key) {
            if (!t.key) ++m_count;
            t = s;
            return;
        }
    }
}

void PropertyIndex::Resize(size_t capacity) {
    Slot* old = m_slots;
    const size_t oldCapacity = m_slots ? m_mask + 1 : 0;
    unsigned bits = 0;
    while ((size_t{1} << bits) < capacity) ++bits;
    m_slots = new Slot[size_t{1} << bits];
    m_mask = (size_t{1} << bits) - 1;
    // Home keeps the top bits: 16 slots give a shift of 60 and indexes 0 to 15.
    m_shift = 64 - bits;
    m_count = 0;
    for (size_t i = 0; i < oldCapacity; ++i) {
        if (old[i].key) Place(old[i]);
    }
    delete[] old;
}

// With 16 slots, adding to 8 entries doubles the table first, since 18 exceeds 16.
void PropertyIndex::Add(const void* key, const void* value, const void* owner) {
    if (!key) return;
    // At most half full, so a probe ends soon.
    if (!m_slots || (m_count + 1) * 2 > m_mask + 1) Resize(m_slots ? (m_mask + 1) * 2 : 16);
    Place(Slot{key, value, owner});
}

void PropertyIndex::RemoveOwner(const void* owner) {
    if (!m_slots) return;
    // Emptying single slots would hide keys probed past them, as Find stops at a gap.
    std::vector<Slot> kept;
    bool removed = false;
    for (size_t i = 0; i <= m_mask; ++i) {
        if (!m_slots[i].key) continue;
        if (m_slots[i].owner == owner)
            removed = true;
        else
            kept.push_back(m_slots[i]);
    }
    if (!removed) return;
    // Open addressing without tombstones: the rest is placed anew.
    for (size_t i = 0; i <= m_mask; ++i) m_slots[i] = Slot{};
    m_count = 0;
    for (const Slot& s : kept) Place(s);
}

}  // namespace script
