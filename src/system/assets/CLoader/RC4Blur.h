#pragma once
// The byte cipher of disguised bundle files: the published RC4 stream cipher
// keyed with the UTF-8 bytes of a pass text. Enciphering and deciphering are
// the same operation; the input is left unchanged.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLoader {

class RC4Blur {
public:
    // None when data or pass is missing; an empty pass gives the data back
    // unchanged (there is no key to schedule).
    static std::optional<std::string> Enblur(std::optional<std::string_view> data,
                                             std::optional<std::string_view> pass);
    static std::optional<std::string> Deblur(std::optional<std::string_view> data,
                                             std::optional<std::string_view> pass) {
        return Enblur(data, pass);
    }
    // The state table of kLen entries (at most 256) after the key schedule.
    static std::vector<uint8_t> GetKey(std::string_view pass, int kLen = 256);
    // In place, for large buffers.
    static void Apply(std::string_view pass, uint8_t* data, size_t size);
    static const char* Encode() { return "UTF-8"; }
};

}  // namespace CLoader
