/*
 * Moves an ordered run of component handles between the list's inline slots and a single BlockPool
 * block. Entries below m_size are constructed and the rest is raw memory, hence the placement new
 * and explicit destructor calls. Removal ends in Shrink, which also gives the block back once the
 * entries fit inside.
 */
#include "engine/ComponentList.h"

#include <new>

#include "engine/BlockPool.h"
#include "engine/Component.h"

namespace engine {

namespace {
size_t BytesFor(uint32_t capacity) { return capacity * sizeof(Ref<Component>); }
}  // namespace

ComponentList::~ComponentList() {
    Shrink(0);
    if (!IsInline()) BlockPool::Free(m_data, BytesFor(m_capacity));
}

void ComponentList::Grow() {
    const uint32_t capacity = m_capacity * 2;
    auto* data = static_cast<Ref<Component>*>(BlockPool::Allocate(BytesFor(capacity)));
    for (uint32_t i = 0; i < m_size; ++i) {
        ::new (data + i) Ref<Component>(std::move(m_data[i]));
        m_data[i].~Ref();
    }
    // Tests the old m_data, so this must come before m_data and m_capacity change.
    if (!IsInline()) BlockPool::Free(m_data, BytesFor(m_capacity));
    m_data = data;
    m_capacity = capacity;
}

void ComponentList::erase(const Ref<Component>* at) {
    const auto i = static_cast<uint32_t>(at - m_data);
    // Passing end() gives i == m_size and removes nothing.
    if (i >= m_size) return;
    for (uint32_t k = i; k + 1 < m_size; ++k) m_data[k] = std::move(m_data[k + 1]);
    Shrink(m_size - 1);
}

void ComponentList::Shrink(uint32_t size) {
    // Handles go last: releasing one may run a destructor that looks at
    // this list, which must then read as already short.
    while (m_size > size) {
        --m_size;
        Ref<Component> gone(std::move(m_data[m_size]));
        m_data[m_size].~Ref();
    }
    // Five entries in a block of 8, less one, leave 4 and move back inside.
    if (IsInline() || m_size > kInline) return;
    Ref<Component>* heap = m_data;
    for (uint32_t i = 0; i < m_size; ++i) {
        ::new (Inline() + i) Ref<Component>(std::move(heap[i]));
        heap[i].~Ref();
    }
    BlockPool::Free(heap, BytesFor(m_capacity));
    m_data = Inline();
    m_capacity = kInline;
}

}  // namespace engine
