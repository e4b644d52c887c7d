/*
 * Shuffles the 256 byte values with the pass text, then walks that table to make one keystream
 * byte per data byte and XORs it in, so a second run with the same pass restores the data.
 */
#include "system/assets/CLoader/RC4Blur.h"

#include <algorithm>
#include <utility>

namespace CLoader {

std::vector<uint8_t> RC4Blur::GetKey(std::string_view pass, int kLen) {
    kLen = std::clamp(kLen, 0, 256);
    std::array<uint8_t, 256> s;
    for (int i = 0; i < 256; ++i) s[i] = static_cast<uint8_t>(i);
    if (!pass.empty()) {
        uint8_t j = 0;
        for (int i = 0; i < 256; ++i) {
            // Sums wrap modulo 256, and a short pass repeats: with three bytes, i = 4 uses
            // pass[1].
            j = static_cast<uint8_t>(j + s[i] + static_cast<uint8_t>(pass[i % pass.size()]));
            std::swap(s[i], s[j]);
        }
    }
    return std::vector<uint8_t>(s.begin(), s.begin() + kLen);
}

void RC4Blur::Apply(std::string_view pass, uint8_t* data, size_t size) {
    if (pass.empty() || size == 0) return;
    std::vector<uint8_t> key = GetKey(pass, 256);
    uint8_t s[256];
    // Each call starts from a fresh table, so ciphering a buffer in two calls differs from doing
    // it in one.
    std::copy(key.begin(), key.end(), s);
    uint8_t i = 0, j = 0;
    for (size_t n = 0; n < size; ++n) {
        i = static_cast<uint8_t>(i + 1);
        const uint8_t si = s[i];
        j = static_cast<uint8_t>(j + si);
        const uint8_t sj = s[j];
        s[i] = sj;
        s[j] = si;
        data[n] ^= s[static_cast<uint8_t>(si + sj)];
    }
}

std::optional<std::string> RC4Blur::Enblur(std::optional<std::string_view> data, std::optional<std::string_view> pass) {
    if (!data || !pass) return std::nullopt;
    std::string out(*data);
    Apply(*pass, reinterpret_cast<uint8_t*>(out.data()), out.size());
    return out;
}

}  // namespace CLoader
