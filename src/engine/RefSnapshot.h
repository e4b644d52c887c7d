#pragma once
// Engine-internal: a copy of a list of handles to walk while hooks change the
// original (they may add or remove components and children). Short lists,
// the usual case, are copied into the object itself, not onto the heap.

#include <cstddef>
#include <vector>

#include "engine/Object.h"

namespace engine {

template <typename T, size_t Inline = 8>
class RefSnapshot {
public:
    explicit RefSnapshot(const std::vector<Ref<T>>& from) : m_size(from.size()) {
        if (m_size <= Inline) {
            for (size_t i = 0; i < m_size; ++i) m_inline[i] = from[i];
        } else {
            m_heap = from;
        }
    }
    RefSnapshot(const RefSnapshot&) = delete;
    RefSnapshot& operator=(const RefSnapshot&) = delete;

    Ref<T>* begin() { return m_size <= Inline ? m_inline : m_heap.data(); }
    Ref<T>* end() { return begin() + m_size; }
    size_t size() const { return m_size; }

private:
    size_t m_size;
    Ref<T> m_inline[Inline];
    std::vector<Ref<T>> m_heap;
};

}  // namespace engine
