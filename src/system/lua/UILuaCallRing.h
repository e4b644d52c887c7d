#pragma once
// The event queue and the free list of its records in one ring: the queue's
// records, oldest first, followed by the free records in the order they were
// delivered. Delivering the queue's first record makes it the free list's
// last, and queueing takes the free list's first as the queue's last, so
// both only move a boundary: no record moves and nothing is allocated once
// there are enough records. A record is made only when none is free.

#include "system/lua/UILuaCall.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

class UILuaCallRing {
public:
    using Ptr = std::unique_ptr<UILuaCall>;

    // A read-only view of one of the two lists, front to back.
    class List {
    public:
        class const_iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = Ptr;
            using difference_type = std::ptrdiff_t;
            using pointer = const Ptr*;
            using reference = const Ptr&;
            const_iterator(const List* list, size_t i) : m_list(list), m_i(i) {}
            reference operator*() const { return m_list->At(m_i); }
            pointer operator->() const { return &m_list->At(m_i); }
            const_iterator& operator++() {
                ++m_i;
                return *this;
            }
            const_iterator operator++(int) {
                const_iterator old = *this;
                ++m_i;
                return old;
            }
            bool operator==(const const_iterator& o) const { return m_i == o.m_i; }
            bool operator!=(const const_iterator& o) const { return m_i != o.m_i; }

        private:
            const List* m_list;
            size_t m_i;
        };

        List(const UILuaCallRing& ring, bool free) : m_ring(ring), m_free(free) {}
        List(const List&) = delete;
        List& operator=(const List&) = delete;
        size_t size() const { return m_free ? m_ring.FreeCount() : m_ring.QueuedCount(); }
        bool empty() const { return size() == 0; }
        const Ptr& front() const { return At(0); }
        const Ptr& back() const { return At(size() - 1); }
        const_iterator begin() const { return {this, 0}; }
        const_iterator end() const { return {this, size()}; }
        // The i-th record of the list (i < size()).
        const Ptr& At(size_t i) const { return m_ring.Slot((m_free ? m_ring.m_queued : 0) + i); }

    private:
        const UILuaCallRing& m_ring;
        bool m_free;
    };

    size_t QueuedCount() const { return m_queued; }
    size_t FreeCount() const { return m_slots.size() - m_queued; }
    // The queue's new last record: the free list's first, or a new record
    // when none is free. It keeps its last id and argument.
    UILuaCall& Take() {
        if (m_queued == m_slots.size()) return Grow();
        ++m_queued;
        return *Slot(m_queued - 1);
    }
    // The oldest queued record (the queue is not empty).
    UILuaCall& Front() { return *m_slots[m_head]; }
    // The oldest queued record becomes the free list's last.
    void Release() {
        --m_queued;
        if (++m_head == m_slots.size()) m_head = 0;
    }

private:
    // Take when no record is free.
    UILuaCall& Grow();
    // The record at position i counted from the queue's front through the
    // free list.
    const Ptr& Slot(size_t i) const {
        size_t at = m_head + i;
        if (at >= m_slots.size()) at -= m_slots.size();
        return m_slots[at];
    }

    std::vector<Ptr> m_slots;
    size_t m_head = 0;    // the queue's front
    size_t m_queued = 0;  // the queue's length; the rest is free
};
