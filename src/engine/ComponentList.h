#pragma once
// Engine-internal: an object's ordered components. Nearly every object has
// its Transform and a few more, so the first kInline handles live inside the
// list (inside the object's own block) and only a longer list takes memory
// of its own; it comes back inside once it is short again.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "engine/Object.h"

namespace engine {

class Component;

class ComponentList {
public:
    static constexpr uint32_t kInline = 4;

    ComponentList() = default;
    ComponentList(const ComponentList&) = delete;
    ComponentList& operator=(const ComponentList&) = delete;
    ~ComponentList();

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Whether the handles sit in the list itself (tests).
    bool IsInline() const { return m_data == Inline(); }

    Ref<Component>* begin() { return m_data; }
    Ref<Component>* end() { return m_data + m_size; }
    const Ref<Component>* begin() const { return m_data; }
    const Ref<Component>* end() const { return m_data + m_size; }
    Ref<Component>& operator[](size_t i) { return m_data[i]; }
    const Ref<Component>& operator[](size_t i) const { return m_data[i]; }

    void push_back(Ref<Component> c) {
        if (m_size == m_capacity) Grow();
        ::new (m_data + m_size) Ref<Component>(std::move(c));
        ++m_size;
    }
    // Removes the entry at `at`, keeping the order of the rest.
    void erase(const Ref<Component>* at);
    // Removes every entry for which keep(entry) is false, keeping the order.
    template <typename Keep>
    void KeepIf(Keep keep) {
        uint32_t out = 0;
        for (uint32_t i = 0; i < m_size; ++i) {
            if (!keep(std::as_const(m_data[i]))) continue;
            if (out != i) m_data[out] = std::move(m_data[i]);
            ++out;
        }
        Shrink(out);
    }
    void clear() { Shrink(0); }

private:
    Ref<Component>* Inline() { return reinterpret_cast<Ref<Component>*>(m_inline); }
    const Ref<Component>* Inline() const { return reinterpret_cast<const Ref<Component>*>(m_inline); }
    // Drops the entries from `size` on; a short list moves back inside.
    void Shrink(uint32_t size);
    void Grow();

    Ref<Component>* m_data = Inline();
    uint32_t m_size = 0;
    uint32_t m_capacity = kInline;
    alignas(Ref<Component>) unsigned char m_inline[kInline * sizeof(Ref<Component>)];
};

}  // namespace engine
