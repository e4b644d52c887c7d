#pragma once
// A writable text buffer handed to a native library: a declared capacity
// (room for the terminating zero included) between two bands of guard bytes,
// so a library that writes past what it was given is caught.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class GuardedBuffer {
public:
    static constexpr size_t kGuardBytes = 64;
    static constexpr uint8_t kGuardByte = 0xA5;

    // Zero-filled; text (cut to capacity - 1) copied in when given.
    explicit GuardedBuffer(size_t capacity, std::string_view text = {});

    char* data() { return reinterpret_cast<char*>(m_bytes.data() + kGuardBytes); }
    size_t capacity() const { return m_capacity; }
    // Both guard bands untouched.
    bool Intact() const;
    // The zero-terminated text within the capacity; none when the guards are
    // broken or no zero lies within the capacity.
    std::optional<std::string> Text() const;

private:
    size_t m_capacity;
    std::vector<uint8_t> m_bytes;
};

}  // namespace host
