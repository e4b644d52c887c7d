#include "system/lua/UILuaCallRing.h"

#include <algorithm>

UILuaCall& UILuaCallRing::Grow() {
    // The new record goes after the queue's last. With the ring turned so
    // the queue starts at the first slot, that is the end.
    if (m_head != 0) {
        std::rotate(m_slots.begin(), m_slots.begin() + static_cast<std::ptrdiff_t>(m_head), m_slots.end());
        m_head = 0;
    }
    m_slots.push_back(std::make_unique<UILuaCall>());
    ++m_queued;
    return *m_slots.back();
}
