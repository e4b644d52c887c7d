#pragma once
// Equality of short texts (names, event ids) a few words at a time, the last
// word overlapping: cheaper than a library call and a byte loop for texts of
// a few bytes, compared many times a frame.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace script {

namespace detail {
template <typename Word>
inline Word LoadWord(const char* p) {
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}
}  // namespace detail

inline bool SameShortText(std::string_view a, std::string_view b) {
    const size_t n = b.size();
    if (a.size() != n) return false;
    const char* p = a.data();
    const char* q = b.data();
    using detail::LoadWord;
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8) {
            if (LoadWord<uint64_t>(p + i) != LoadWord<uint64_t>(q + i)) return false;
        }
        return LoadWord<uint64_t>(p + n - 8) == LoadWord<uint64_t>(q + n - 8);
    }
    if (n >= 4) {
        return LoadWord<uint32_t>(p) == LoadWord<uint32_t>(q) &&
               LoadWord<uint32_t>(p + n - 4) == LoadWord<uint32_t>(q + n - 4);
    }
    for (size_t i = 0; i < n; ++i) {
        if (p[i] != q[i]) return false;
    }
    return true;
}

}  // namespace script
