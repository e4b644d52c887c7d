/*
 * Checks a block cipher and the chained stream built on it by comparing their output with a Python
 * model run as a child process, and by decrypting the result again. Bytes travel to the model and
 * back as hex text, so comparisons with it are between strings. The model is first held against
 * fixed 32-round vectors, which lets it serve as the reference for 16 rounds and for streams.
 * Refusals are told apart by the exception's text, so rewording a message breaks a test.
 */
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "system/platform/Crypter.h"

using XoGameMsg::Crypter;
using XoGameMsg::CrypterException;

namespace {

std::string Hex(const std::vector<uint8_t>& b) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) {
        s += kHex[c >> 4];
        s += kHex[c & 15];
    }
    return s;
}

// Takes two digits per step. Writing the bound as i + 1 < size avoids unsigned wrap on an empty
// string and drops an odd last digit.
std::vector<uint8_t> Unhex(const std::string& s) {
    std::vector<uint8_t> b;
    for (size_t i = 0; i + 1 < s.size(); i += 2) b.push_back(uint8_t(std::stoi(s.substr(i, 2), nullptr, 16)));
    return b;
}

// The independent Python model of the cipher.
std::string Oracle(const std::string& mode, int rounds, const std::string& keyHex, const std::string& dataHex) {
    // The quotes keep an empty dataHex as an argument of its own, which the zero-length stream
    // case needs.
    const std::string cmd = "python3 " GAME_SOURCE_DIR "/tests/support/oracles/tea_oracle.py " + mode + " " +
                            std::to_string(rounds) + " " + keyHex + " '" + dataHex + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

const std::string kKeyHex = "4142434445464748494a4b4c4d4e4f50";  // "ABCDEFGHIJKLMNOP"

// Turns the outcome of a decryption into text, so a test can compare the reason for a refusal and
// a wrongly accepted input shows up as "accepted".
std::string Message(const std::vector<uint8_t>& cipher, const std::vector<uint8_t>& key) {
    try {
        Crypter::Decrypt(cipher, key);
    } catch (const CrypterException& e) {
        return e.what();
    }
    return "accepted";
}

}  // namespace

TEST(Crypter, BlockCipherMatchesPublishedVectorsAt32Rounds) {
    struct Vector {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Vector vectors[] = {
        {"00000000000000000000000000000000", "0000000000000000", "41ea3a0a94baa940"},
        {"00000000000000000000000000000000", "0102030405060708", "6a2f9cf3fccf3c55"},
        {"0123456712345678234567893456789a", "0000000000000000", "34e943b0900f5dcb"},
        {"0123456712345678234567893456789a", "0102030405060708", "773dc179878a81c0"},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.cipher);
        const auto key = Unhex(v.key);
        Crypter::Block in{};
        const auto plain = Unhex(v.plain);
        std::copy(plain.begin(), plain.end(), in.begin());
        const auto out = Crypter::EncipherBlock(in, key, 32);
        EXPECT_EQ(Hex({out.begin(), out.end()}), v.cipher);
        const auto back = Crypter::DecipherBlock(out, key, 32);
        EXPECT_EQ(Hex({back.begin(), back.end()}), v.plain);
        // The Python model agrees on the same vectors, so it can vouch for 16 rounds below.
        EXPECT_EQ(Oracle("block", 32, v.key, v.plain), v.cipher);
    }
}

TEST(Crypter, SixteenRoundBlockMatchesModelAndInverts) {
    const auto key = Unhex(kKeyHex);
    const Crypter::Block in{1, 2, 3, 4, 5, 6, 7, 8};
    const auto out = Crypter::EncipherBlock(in, key);
    EXPECT_EQ(Hex({out.begin(), out.end()}), Oracle("block", 16, kKeyHex, "0102030405060708"));
    // Differing from the 32-round result pins the default round count at 16.
    EXPECT_NE(Hex({out.begin(), out.end()}), Oracle("block", 32, kKeyHex, "0102030405060708"));
    EXPECT_EQ(Crypter::DecipherBlock(out, key), in);
}

// The lengths follow n + 10 + f, where f (0 to 7) fills up to a multiple of 8: n = 6 gives 16 with
// f = 0, and n = 7 needs f = 7 to reach 24.
TEST(Crypter, ChainedStreamMatchesModelAndRoundTrips) {
    const auto key = Unhex(kKeyHex);
    struct Case {
        size_t n;
        size_t cipherLen;
    };
    // f = 6, 0, 7, then longer streams whose blocks all chain.
    for (const Case c : {Case{0, 16}, Case{6, 16}, Case{7, 24}, Case{1, 16}, Case{13, 24}, Case{1000, 1016}}) {
        SCOPED_TRACE(c.n);
        std::vector<uint8_t> data(c.n);
        // Wraps modulo 256 (i = 7 gives 270, stored as 14), and the odd factor keeps the pattern
        // from repeating within 256 bytes.
        for (size_t i = 0; i < c.n; ++i) data[i] = uint8_t(i * 37 + 11);
        const auto cipher = Crypter::Encrypt(data, key);
        EXPECT_EQ(cipher.size(), c.cipherLen);
        EXPECT_EQ(Hex(cipher), Oracle("encrypt", 16, kKeyHex, Hex(data)));
        EXPECT_EQ(Crypter::Decrypt(cipher, key), data);
    }
}

TEST(Crypter, OffsetAndLengthSelectTheRange) {
    const auto key = Unhex(kKeyHex);
    const std::vector<uint8_t> data{9, 8, 7, 6, 5, 4, 3};
    const auto cipher = Crypter::Encrypt(data, 2, 3, key);
    EXPECT_EQ(Crypter::Decrypt(cipher, key), (std::vector<uint8_t>{7, 6, 5}));

    std::vector<uint8_t> framed{0xAA, 0xBB};
    framed.insert(framed.end(), cipher.begin(), cipher.end());
    EXPECT_EQ(Crypter::Decrypt(framed, 2, cipher.size(), key), (std::vector<uint8_t>{7, 6, 5}));
    // Both ranges end one byte too far: 5 + 3 is 8 of 7 bytes, and framed is just two bytes longer
    // than the cipher.
    EXPECT_THROW(Crypter::Encrypt(data, 5, 3, key), CrypterException);
    EXPECT_THROW(Crypter::Decrypt(framed, 3, cipher.size(), key), CrypterException);
}

TEST(Crypter, RefusalsSayWhichCheckFailed) {
    const auto key = Unhex(kKeyHex);
    const std::vector<uint8_t> data{'h', 'e', 'l', 'l', 'o', '!', '!', '!', '!'};
    auto cipher = Crypter::Encrypt(data, key);

    auto flipped = cipher;
    flipped.back() ^= 0x01;
    EXPECT_EQ(Message(flipped, key), "tail is not filled correct.");
    // Eight bytes are a whole block but shorter than the smallest stream of 16, while 17 bytes are
    // long enough but no multiple of 8.
    EXPECT_EQ(Message(std::vector<uint8_t>(cipher.begin(), cipher.begin() + 8), key), "len is not correct.");
    EXPECT_EQ(Message(std::vector<uint8_t>(17, 0), key), "len is not correct.");
    EXPECT_EQ(Message(cipher, {}), "key is null.");
    EXPECT_THROW(Crypter::Encrypt(data, std::vector<uint8_t>{}), CrypterException);
    // A short key is refused instead of read past its end.
    EXPECT_THROW(Crypter::Encrypt(data, std::vector<uint8_t>(8, 1)), CrypterException);

    // A 16-byte stream whose header claims 7 fill bytes leaves -1 data bytes.
    const std::string stream = "4f" + std::string(30, '0');
    // The low three bits of 0x4f are 7, so 16 - 10 - 7 gives -1.
    const auto lying = Unhex(Oracle("chain", 16, kKeyHex, stream));
    ASSERT_EQ(lying.size(), 16u);
    EXPECT_EQ(Message(lying, key), "count is not correct");

    // The header's upper bits and the fill bytes are not checked.
    const std::string loose = "06" + std::string(16, 'e') + std::string(14, '0');
    // One header byte, eight bytes of 0xee and seven zero bytes make 16, and f = 6 leaves 16 - 10
    // - 6 = 0 data bytes.
    EXPECT_EQ(Crypter::Decrypt(Unhex(Oracle("chain", 16, kKeyHex, loose)), key), std::vector<uint8_t>{});
}
