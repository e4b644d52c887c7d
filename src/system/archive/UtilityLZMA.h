#pragma once
// LZMA-alone files: 5 property bytes (0x5D, dictionary 4 MiB), the
// uncompressed length as 8 little-endian bytes, then the raw LZMA stream
// without end marker. Decompress also reads streams of unknown length that
// end with a marker (what xz --format=lzma writes). The decoder's memory
// is capped at 128 MiB, so a header declaring a larger dictionary is
// refused instead of reserving it. Failures throw
// std::runtime_error; the output file is replaced only on success.

#include <cstdint>
#include <span>
#include <string>

class UtilityLZMA {
public:
    UtilityLZMA() = default;

    static void Compress(std::span<const uint8_t> bytes, const std::string& outputPath);
    static void Decompress(std::span<const uint8_t> bytes, const std::string& outputPath);
};
