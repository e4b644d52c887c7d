#include "engine/Crc32.h"

#include <libdeflate.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define GAME_CRC32_WIDE 1
#endif

namespace engine {

namespace {

#ifdef GAME_CRC32_WIDE

// Folding: a 128-bit lane of the message, moved D bits further on, is its
// low half times x^(D+32) and its high half times x^(D-32), modulo the
// polynomial, bit-reflected (the constants below, as the usual folding
// derivation gives them). Each 256-bit register holds two lanes; eight
// registers take 256 bytes a round, so a lane moves 2048 bits a round.
constexpr long long kFold2048Low = 0x11542778a, kFold2048High = 0x1322d1430;
constexpr long long kFold128Low = 0x1751997d0, kFold128High = 0x0ccaa009e;
constexpr size_t kRound = 256;

__attribute__((target("pclmul,avx2,vpclmulqdq"))) inline __m128i Fold128(__m128i x, __m128i next) {
    const __m128i k = _mm_set_epi64x(kFold128High, kFold128Low);
    const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00), hi = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

__attribute__((target("pclmul,avx2,vpclmulqdq"))) uint32_t FoldWide(uint32_t crc, const uint8_t* p, size_t n) {
    if (n < kRound) return libdeflate_crc32(crc, p, n);
    const __m256i k = _mm256_set_epi64x(kFold2048High, kFold2048Low, kFold2048High, kFold2048Low);
    __m256i acc[8];
    for (int i = 0; i < 8; ++i) acc[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
    // The running value enters as the message's first 32 bits, inverted as
    // the standard CRC-32 starts.
    acc[0] = _mm256_xor_si256(acc[0], _mm256_set_epi32(0, 0, 0, 0, 0, 0, 0, int(~crc)));
    p += kRound, n -= kRound;
    for (; n >= kRound; p += kRound, n -= kRound) {
        for (int i = 0; i < 8; ++i) {
            const __m256i lo = _mm256_clmulepi64_epi128(acc[i], k, 0x00);
            const __m256i hi = _mm256_clmulepi64_epi128(acc[i], k, 0x11);
            const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
            acc[i] = _mm256_xor_si256(_mm256_xor_si256(lo, hi), next);
        }
    }
    // The sixteen lanes in message order, folded into one.
    __m128i x = _mm256_castsi256_si128(acc[0]);
    x = Fold128(x, _mm256_extracti128_si256(acc[0], 1));
    for (int i = 1; i < 8; ++i) {
        x = Fold128(x, _mm256_castsi256_si128(acc[i]));
        x = Fold128(x, _mm256_extracti128_si256(acc[i], 1));
    }
    for (; n >= 16; p += 16, n -= 16) x = Fold128(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    // What is left is a 16-byte message with the same checksum (started from
    // zero, not inverted): the table finishes it and the last bytes.
    alignas(16) uint8_t last[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), x);
    return libdeflate_crc32(libdeflate_crc32(0xFFFFFFFFu, last, sizeof last), p, n);
}

bool DetectWide() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("vpclmulqdq");
}

#endif

}  // namespace

bool Crc32::WideAvailable() {
#ifdef GAME_CRC32_WIDE
    static const bool wide = DetectWide();
    return wide;
#else
    return false;
#endif
}

uint32_t Crc32::UpdateWide(uint32_t crc, const void* data, size_t n) {
#ifdef GAME_CRC32_WIDE
    if (WideAvailable()) return FoldWide(crc, static_cast<const uint8_t*>(data), n);
#endif
    return UpdatePortable(crc, data, n);
}

uint32_t Crc32::UpdatePortable(uint32_t crc, const void* data, size_t n) {
    return n ? libdeflate_crc32(crc, data, n) : crc;
}

uint32_t Crc32::Update(uint32_t crc, const void* data, size_t n) {
    return WideAvailable() ? UpdateWide(crc, data, n) : UpdatePortable(crc, data, n);
}

}  // namespace engine
