// The name and byte disguise against the published vectors, the openssl
// command line and Python's cryptography package.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>

#include "support/TempDir.h"
#include "system/assets/CLoader/CLoadBlur.h"
#include "system/assets/CLoader/RC4Blur.h"
#include "system/assets/CLoader/StringBlur.h"

using namespace CLoader;

namespace {

// With no separator the digits run on unbroken and in upper case, the form that both the vectors
// and the oracles' output are compared in.
std::string Hex(const std::string& bytes) { return CLoadBlur::ConvertStringToHex(bytes, std::nullopt); }

// Collects standard output alone and drops the exit status, so a failing command shows only as
// empty or different text. Trailing line ends are stripped, but inner ones stay, which lets a
// caller split a two-line answer.
std::string Shell(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// The C++ standard fixes the output of mt19937 for a given seed, so the same size and seed give
// the same bytes in every run and a failure can be repeated.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

}  // namespace

TEST(Blur, PublishedVectors) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipherHex;
    };
    for (const Case& c :
         {Case{"Key", "Plaintext", "BBF316E8D940AF0AD3"},
          Case{"Secret", "Attack at dawn", "459448701A190F4FA514250A38D4"}, Case{"Wiki", "pedia", "1021BF0420"}}) {
        std::optional<std::string> out = RC4Blur::Enblur(std::string_view(c.plain), std::string_view(c.key));
        ASSERT_TRUE(out);
        EXPECT_EQ(Hex(*out), c.cipherHex) << c.key;
        EXPECT_EQ(RC4Blur::Deblur(*out, std::string_view(c.key)), c.plain);
    }
    EXPECT_EQ(StringBlur::Enblur("ui_bag", "testkey"), "GcjnoyqWbQY=");
    // The file name is the hex form of the Base64 text's characters, not of the cipher bytes: "G"
    // becomes 47, "c" 63 and the closing "=" 3D, so 12 characters make 24 digits.
    EXPECT_EQ(CLoadBlur::EnblurFileName("ui_bag", "testkey"), "47636A6E6F7971576251593D");
    EXPECT_EQ(CLoadBlur::DeblurFileName("47636A6E6F7971576251593D", "testkey"), "ui_bag");
}

TEST(Blur, NullAndEmptyInputs) {
    EXPECT_FALSE(RC4Blur::Enblur(std::nullopt, std::string_view("k")));
    EXPECT_FALSE(RC4Blur::Enblur(std::string_view("x"), std::nullopt));
    // Empty is not null: an empty text with a key gives an empty result, while a missing text or
    // key gives none.
    EXPECT_EQ(RC4Blur::Enblur(std::string_view(""), std::string_view("k")), "");
    EXPECT_EQ(RC4Blur::GetKey("Key", 256).size(), 256u);
    EXPECT_FALSE(StringBlur::Deblur("not base64!", "k"));
    // A valid Base64 text that is no whole cipher block fails the padding check.
    EXPECT_FALSE(StringBlur::Deblur("QUJD", "k"));
    EXPECT_FALSE(CLoadBlur::ConvertHexToString("4G", std::nullopt));
}

// 1 to 7 bytes make one block, 8 bytes two (PKCS#7 adds a whole block).
TEST(Blur, NameLengthsAndHexForms) {
    // The range crosses both block limits: 7 bytes still fit one block, 8 need two and 16 need
    // three.
    for (int n = 1; n <= 16; ++n) {
        const std::string name(n, 'a');
        const std::string hex = CLoadBlur::EnblurFileName(name, "k");
        const size_t blocks = n / 8 + 1;
        // Base64 turns each started group of 3 bytes into 4 characters. One block of 8 bytes gives
        // 4 * (10 / 3) = 12 characters and so 24 hex digits; two blocks give 24 and 48.
        const size_t b64 = 4 * ((blocks * 8 + 2) / 3);
        EXPECT_EQ(hex.size(), 2 * b64) << n;
        EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        // The result must not vary between calls, because a disguised file is found by disguising
        // its name again.
        EXPECT_EQ(CLoadBlur::EnblurFileName(name, "k"), hex);
        EXPECT_EQ(CLoadBlur::DeblurFileName(hex, "k"), name);
    }
    // The separator follows every byte, the last one too, and the way back has to accept that
    // trailing one.
    EXPECT_EQ(CLoadBlur::ConvertStringToHex("AB", std::string_view("-")), "41-42-");
    EXPECT_EQ(CLoadBlur::ConvertHexToString("41-42-", std::string_view("-")), "AB");
    EXPECT_EQ(CLoadBlur::FromBase64String(CLoadBlur::ToBase64String("hello!?")), "hello!?");
}

// The openssl command line as the oracle: RC4 (legacy provider) with a
// 16-byte key over random data, two-key triple DES over names.
TEST(Blur, MatchesOpensslCommandLine) {
    support::TempDir dir("blurtest");
    const std::string key = RandomBytes(16, 7);
    const std::string data = RandomBytes(100000, 8);
    const std::string in = dir.Write("in.bin", data);
    const std::string rc4 = Shell("openssl enc -rc4 -provider legacy -provider default -nosalt -K " + Hex(key) +
                                  " -in " + in + " | xxd -p -u | tr -d '\\n'");
    // An empty answer means the tools or the legacy provider did not work, and here that fails the
    // test instead of skipping it.
    ASSERT_FALSE(rc4.empty());
    EXPECT_EQ(Hex(*RC4Blur::Enblur(data, key)), rc4);

    for (const char* name : {"ui_bag", "sce_city01", "efx_fire_big_01", "x"}) {
        // The MD5 digest's 16 bytes are the two-key triple DES key, so a match also proves how the
        // key text is turned into a key. printf adds no line end, which would change the digest.
        const std::string md5 = Shell("printf %s 'testkey' | md5sum | cut -d' ' -f1");
        dir.Write("name.txt", name);
        const std::string b64 =
            Shell("openssl enc -des-ede -nosalt -K " + md5 + " -in " + dir.File("name.txt") + " | base64 -w0");
        EXPECT_EQ(StringBlur::Enblur(name, "testkey"), b64) << name;
    }
}

TEST(Blur, MatchesPythonCryptography) {
    const std::string script =
        "import sys,hashlib,base64\n"
        "from cryptography.hazmat.decrepit.ciphers.algorithms import ARC4, TripleDES\n"
        "from cryptography.hazmat.primitives.ciphers import Cipher, modes\n"
        "from cryptography.hazmat.primitives import padding\n"
        "e=Cipher(ARC4(b'Secret key 16by!'),None).encryptor()\n"
        "print(e.update(b'attack at dawn, then at dusk').hex().upper())\n"
        "k=hashlib.md5(b'pass').digest()\n"
        "p=padding.PKCS7(64).padder(); d=p.update('名字_ui'.encode())+p.finalize()\n"
        "c=Cipher(TripleDES(k),modes.ECB()).encryptor()\n"
        "print(base64.b64encode(c.update(d)+c.finalize()).decode())\n";
    support::TempDir dir("blurpy");
    const std::string out = Shell("python3 " + dir.Write("oracle.py", script) + " 2>/dev/null");
    // Errors went to /dev/null, so a missing interpreter or package leaves nothing on standard
    // output and the test is skipped.
    if (out.empty()) GTEST_SKIP() << "python3 cryptography not available";
    const size_t nl = out.find('\n');
    ASSERT_NE(nl, std::string::npos);
    EXPECT_EQ(
        Hex(*RC4Blur::Enblur(std::string_view("attack at dawn, then at dusk"), std::string_view("Secret key 16by!"))),
        out.substr(0, nl));
    // The two Chinese characters take 3 bytes each in UTF-8, so the name is 9 bytes long and fills
    // two blocks; counting characters instead of bytes would give one.
    EXPECT_EQ(StringBlur::Enblur("名字_ui", "pass"), out.substr(nl + 1));
}
