#pragma once
// The hall pipe's cipher: a 64-bit block cipher (two big-endian words, a
// 128-bit key of four big-endian words, 16 rounds) in a chaining mode that
// prefixes a header byte and fill bytes and ends in seven zero bytes, so the
// receiver can tell a damaged or foreign frame from a good one.
//
// One object serves one encryption or decryption; the static calls make it.
// Every refusal raises CrypterException.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "system/platform/CrypterException.h"

namespace XoGameMsg {

class Crypter {
public:
    using Bytes = std::vector<uint8_t>;
    using Block = std::array<uint8_t, 8>;

    static constexpr int kRounds = 16;
    static constexpr uint32_t kDelta = 0x9E3779B9u;
    static constexpr size_t kKeyBytes = 16;

    static Bytes Encrypt(std::span<const uint8_t> input, std::span<const uint8_t> key);
    static Bytes Encrypt(std::span<const uint8_t> input, size_t offset, size_t len, std::span<const uint8_t> key);
    static Bytes Decrypt(std::span<const uint8_t> input, std::span<const uint8_t> key);
    static Bytes Decrypt(std::span<const uint8_t> input, size_t offset, size_t len, std::span<const uint8_t> key);

    // One block through the bare cipher, with a round count of choice (the
    // chaining mode always uses kRounds).
    static Block EncipherBlock(const Block& in, std::span<const uint8_t> key, int rounds = kRounds);
    static Block DecipherBlock(const Block& in, std::span<const uint8_t> key, int rounds = kRounds);

private:
    explicit Crypter(std::span<const uint8_t> key);
    Bytes DoEncrypt(std::span<const uint8_t> in);
    Bytes DoDecrypt(std::span<const uint8_t> in);
    static std::span<const uint8_t> Slice(std::span<const uint8_t> input, size_t offset, size_t len);

    std::span<const uint8_t> key;
    Block plain{};     // the current plain block
    Block prePlain{};  // the previous block as it entered the cipher
    Bytes output;
    size_t crypt = 0;  // where the current block is in the stream
};

}  // namespace XoGameMsg
