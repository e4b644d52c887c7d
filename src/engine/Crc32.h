#pragma once
// The CRC-32 of zip and gzip entries. Opening a bundle checks every stored
// byte, so the check runs at memory speed where the processor allows:
// carry-less multiplies on 256-bit registers, else libdeflate's own.

#include <cstddef>
#include <cstdint>

namespace engine {

class Crc32 {
public:
    // The checksum of `n` bytes continued from `crc` (0 to start), as
    // zlib's crc32(crc, data, n) gives it.
    static uint32_t Update(uint32_t crc, const void* data, size_t n);

    // The two ways Update may take, for tests that hold each to a reference.
    static bool WideAvailable();
    // The portable one where WideAvailable() is false.
    static uint32_t UpdateWide(uint32_t crc, const void* data, size_t n);
    static uint32_t UpdatePortable(uint32_t crc, const void* data, size_t n);
};

}  // namespace engine
