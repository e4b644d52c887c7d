/*
 * Encrypts and decrypts byte messages with the TEA block cipher, chaining its 8-byte blocks.
 * DoEncrypt frames the data with a header, fill and a zero tail, then mixes each block with state
 * from the block before. DoDecrypt undoes the chain in the same block order and uses header and
 * tail to locate and check the data. The static calls build one Crypter per message, whose
 * constructor checks the key before the input is looked at. Unusable keys, ranges and lengths
 * throw CrypterException.
 */
#include "system/platform/Crypter.h"

#include <algorithm>
#include <string>

namespace XoGameMsg {
namespace {

// The low three bits are clear, so a fill count of 0 to 7 can be ORed in and read back with & 7.
constexpr uint8_t kHeaderBits = 0x48;
constexpr uint8_t kFillByte = 0x4F;
constexpr size_t kSaltBytes = 2;
constexpr size_t kTailBytes = 7;
// Empty data still takes 10 framing bytes, which fill brings to 16, so a valid message is never
// shorter.
constexpr size_t kMinCipherBytes = 16;

uint32_t LoadBE(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void StoreBE(uint32_t v, uint8_t* p) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Reads 16 bytes without a check, so CheckKey must run first; later key bytes have no effect.
std::array<uint32_t, 4> KeyWords(std::span<const uint8_t> key) {
    return {LoadBE(key.data()), LoadBE(key.data() + 4), LoadBE(key.data() + 8), LoadBE(key.data() + 12)};
}

void CheckKey(std::span<const uint8_t> key) {
    if (key.empty()) throw CrypterException("key is null.");
    // A short key would be read past its end.
    if (key.size() < Crypter::kKeyBytes) throw CrypterException("key is shorter than 16 bytes.");
}

Crypter::Block Xor(const Crypter::Block& a, const uint8_t* b) {
    Crypter::Block r;
    for (size_t i = 0; i < 8; ++i) r[i] = uint8_t(a[i] ^ b[i]);
    return r;
}

}  // namespace

Crypter::Block Crypter::EncipherBlock(const Block& in, std::span<const uint8_t> keyBytes, int rounds) {
    CheckKey(keyBytes);
    const auto k = KeyWords(keyBytes);
    uint32_t y = LoadBE(in.data()), z = LoadBE(in.data() + 4), sum = 0;
    for (int i = 0; i < rounds; ++i) {
        sum += kDelta;
        y += ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
        z += ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
    }
    Block out;
    StoreBE(y, out.data());
    StoreBE(z, out.data() + 4);
    return out;
}

Crypter::Block Crypter::DecipherBlock(const Block& in, std::span<const uint8_t> keyBytes, int rounds) {
    CheckKey(keyBytes);
    const auto k = KeyWords(keyBytes);
    uint32_t y = LoadBE(in.data()), z = LoadBE(in.data() + 4);
    uint32_t sum = kDelta * uint32_t(rounds);  // 0xE3779B90 at 16 rounds
    for (int i = 0; i < rounds; ++i) {
        // z goes first because EncipherBlock changed it last, using the finished y. Swapping these
        // two lines, or lowering sum before them, would no longer undo a round.
        z -= ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
        y -= ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
        sum -= kDelta;
    }
    Block out;
    StoreBE(y, out.data());
    StoreBE(z, out.data() + 4);
    return out;
}

Crypter::Crypter(std::span<const uint8_t> keyBytes) : key(keyBytes) { CheckKey(keyBytes); }

std::span<const uint8_t> Crypter::Slice(std::span<const uint8_t> input, size_t offset, size_t len) {
    // The first test keeps the subtraction from wrapping, and subtracting avoids a sum of offset
    // and len that could wrap.
    if (offset > input.size() || len > input.size() - offset)
        throw CrypterException("offset and len lie outside the input.");
    return input.subspan(offset, len);
}

Crypter::Bytes Crypter::Encrypt(std::span<const uint8_t> input, std::span<const uint8_t> keyBytes) {
    return Crypter(keyBytes).DoEncrypt(input);
}

Crypter::Bytes Crypter::Encrypt(std::span<const uint8_t> input, size_t offset, size_t len,
                                std::span<const uint8_t> keyBytes) {
    Crypter c(keyBytes);
    return c.DoEncrypt(Slice(input, offset, len));
}

Crypter::Bytes Crypter::Decrypt(std::span<const uint8_t> input, std::span<const uint8_t> keyBytes) {
    return Crypter(keyBytes).DoDecrypt(input);
}

Crypter::Bytes Crypter::Decrypt(std::span<const uint8_t> input, size_t offset, size_t len,
                                std::span<const uint8_t> keyBytes) {
    Crypter c(keyBytes);
    return c.DoDecrypt(Slice(input, offset, len));
}

Crypter::Bytes Crypter::DoEncrypt(std::span<const uint8_t> in) {
    // Ten bytes are fixed: 1 header, 2 salt, 7 tail. For 3 data bytes 13 % 8 is 5, so fill is 3
    // and total 16; for 6 the remainder is 0 and no fill is added.
    size_t fill = (in.size() + 10) % 8;
    if (fill != 0) fill = 8 - fill;
    const size_t total = in.size() + fill + 10;

    // The plain stream: header, fill, salt, data, zero tail.
    Bytes stream;
    stream.reserve(total);
    stream.push_back(uint8_t(kHeaderBits | fill));
    stream.insert(stream.end(), fill + kSaltBytes, kFillByte);
    stream.insert(stream.end(), in.begin(), in.end());
    stream.insert(stream.end(), kTailBytes, 0);

    output.assign(total, 0);
    prePlain.fill(0);
    Block preCipher{};
    for (crypt = 0; crypt < total; crypt += 8) {
        std::copy_n(stream.begin() + ptrdiff_t(crypt), 8, plain.begin());
        const Block x = Xor(plain, preCipher.data());
        const Block c = Xor(EncipherBlock(x, key), prePlain.data());
        std::copy(c.begin(), c.end(), output.begin() + ptrdiff_t(crypt));
        // Despite its name, prePlain keeps the block after mixing with the previous cipher block,
        // not the plain bytes. DoDecrypt must carry the same value or the chain breaks from the
        // second block on.
        prePlain = x;
        preCipher = c;
    }
    // Hands the buffer over without a copy; the assign at the start of each run sets output up
    // again.
    return std::move(output);
}

Crypter::Bytes Crypter::DoDecrypt(std::span<const uint8_t> in) {
    if (in.size() < kMinCipherBytes || in.size() % 8 != 0) throw CrypterException("len is not correct.");
    output.assign(in.size(), 0);
    prePlain.fill(0);
    Block preCipher{};
    for (crypt = 0; crypt < in.size(); crypt += 8) {
        Block c;
        std::copy_n(in.begin() + ptrdiff_t(crypt), 8, c.begin());
        // Mirrors DoEncrypt: take off the previous mixed block, decipher, then take off the
        // previous cipher block. Both are zero for the first block.
        const Block x = DecipherBlock(Xor(c, prePlain.data()), key);
        plain = Xor(x, preCipher.data());
        std::copy(plain.begin(), plain.end(), output.begin() + ptrdiff_t(crypt));
        prePlain = x;
        preCipher = c;
    }
    const size_t fill = output[0] & 7;
    // Only 16 bytes with a fill of 7 can fail here, as that needs 17; otherwise n would wrap
    // around.
    if (in.size() < fill + 10) throw CrypterException("count is not correct");
    const size_t n = in.size() - fill - 10;
    if (!std::all_of(output.end() - ptrdiff_t(kTailBytes), output.end(), [](uint8_t b) { return b == 0; }))
        throw CrypterException("tail is not filled correct.");
    // With 16 bytes and a fill of 3, n is 3 and start is 6, so bytes 6 to 8 are returned and the 7
    // tail bytes follow.
    const size_t start = 1 + fill + kSaltBytes;
    return Bytes(output.begin() + ptrdiff_t(start), output.begin() + ptrdiff_t(start + n));
}

}  // namespace XoGameMsg
