/*
 * Builds one byte vector of front guard, text area and rear guard, and reads the text back only
 * while both guards are unchanged. With a capacity of 16 the vector has 144 bytes: the text starts
 * at index 64 and the rear guard at 128.
 */
#include "host/GuardedBuffer.h"

#include <algorithm>
#include <cstring>

namespace host {

GuardedBuffer::GuardedBuffer(size_t capacity, std::string_view text)
    : m_capacity(capacity), m_bytes(capacity + 2 * kGuardBytes, 0) {
    std::fill_n(m_bytes.begin(), kGuardBytes, kGuardByte);
    std::fill_n(m_bytes.end() - kGuardBytes, kGuardBytes, kGuardByte);
    // An empty text may have no storage at all: copy only what there is.
    const size_t n = capacity > 0 ? std::min(text.size(), capacity - 1) : 0;
    // Capacity 4 with "hello" copies "hel"; the fourth byte stays zero as the terminator.
    if (n > 0) std::memcpy(data(), text.data(), n);
}

bool GuardedBuffer::Intact() const {
    const auto isGuard = [](uint8_t b) { return b == kGuardByte; };
    return std::all_of(m_bytes.begin(), m_bytes.begin() + kGuardBytes, isGuard) &&
           std::all_of(m_bytes.end() - kGuardBytes, m_bytes.end(), isGuard);
}

std::optional<std::string> GuardedBuffer::Text() const {
    if (!Intact()) return std::nullopt;
    const char* p = reinterpret_cast<const char*>(m_bytes.data() + kGuardBytes);
    const void* zero = std::memchr(p, 0, m_capacity);
    // Also the result for capacity 0, where there is nothing to search.
    if (!zero) return std::nullopt;
    return std::string(p, static_cast<const char*>(zero));
}

}  // namespace host
