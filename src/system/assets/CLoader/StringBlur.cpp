/*
 * Enciphers and deciphers short texts through OpenSSL, with one routine, Run, serving both
 * directions. The text forms wrap the byte forms in Base64: Enblur enciphers and then encodes,
 * Deblur decodes and then deciphers. The forms without a key look the setting up on each call, so
 * a changed setting applies from the next call.
 */
#include "system/assets/CLoader/StringBlur.h"

#include <openssl/evp.h>

#include <memory>

#include "system/assets/CLoader/CLoadBlur.h"
#include "system/core/settings/GameData.h"

namespace CLoader {

namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Two-key EDE: the digest's first 8 bytes are the first and third DES key,
// the last 8 the second.
std::optional<std::string> Run(std::string_view in, std::string_view keyBytes, bool encrypt) {
    // The digest is 16 bytes for a key text of any length, which is exactly the key size this
    // cipher reads.
    const std::string key = StringBlur::MakeMD5(keyBytes);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    if (EVP_CipherInit_ex(ctx.get(), EVP_des_ede_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                          nullptr, encrypt ? 1 : 0) != 1) {
        return std::nullopt;
    }
    // Padding adds 1 to 8 bytes, so 16 spare bytes are enough: 5 bytes in give 8 out, and 8 bytes
    // in give 16.
    std::string out(in.size() + 16, '\0');
    int n1 = 0, n2 = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &n1, reinterpret_cast<const unsigned char*>(in.data()),
                         static_cast<int>(in.size())) != 1) {
        return std::nullopt;
    }
    // When deciphering, the last block is held back until here, where its padding is checked and
    // removed; malformed padding or a length that is no multiple of 8 fails.
    if (EVP_CipherFinal_ex(ctx.get(), o + n1, &n2) != 1) return std::nullopt;
    out.resize(static_cast<size_t>(n1 + n2));
    return out;
}

std::optional<std::string> DefaultKey() {
    GameData* gd = GameData::getInstance();
    std::optional<std::string> v = gd->GetLocalValue(StringBlur::kDefaultKeySetting);
    // The source value is asked only when there is no local one. A local value that is present but
    // empty is not replaced and gives none.
    if (!v) v = gd->GetSourceValue(StringBlur::kDefaultKeySetting);
    if (!v || v->empty()) return std::nullopt;
    return v;
}

}  // namespace

std::string StringBlur::MakeMD5(std::string_view bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_md5(), nullptr);
    return std::string(reinterpret_cast<const char*>(md), len);
}

std::string StringBlur::EnblurBytes(std::string_view bytes, std::string_view keyBytes) {
    // Empty means failure here, since padding makes even an empty input encipher to 8 bytes.
    return Run(bytes, keyBytes, true).value_or(std::string());
}

std::optional<std::string> StringBlur::DeblurBytes(std::string_view bytes, std::string_view keyBytes) {
    return Run(bytes, keyBytes, false);
}

std::string StringBlur::Enblur(std::string_view text, std::string_view key) {
    return CLoadBlur::ToBase64String(EnblurBytes(text, key));
}

std::optional<std::string> StringBlur::Deblur(std::string_view text, std::string_view key) {
    std::optional<std::string> raw = CLoadBlur::FromBase64String(text);
    if (!raw) return std::nullopt;
    return DeblurBytes(*raw, key);
}

std::optional<std::string> StringBlur::Deblur(std::string_view text, std::string_view key, std::string_view encoding) {
    if (encoding != "UTF-8" && encoding != "utf-8" && encoding != "utf8") return std::nullopt;
    return Deblur(text, key);
}

std::optional<std::string> StringBlur::Enblur(std::string_view text) {
    std::optional<std::string> key = DefaultKey();
    if (!key) return std::nullopt;
    return Enblur(text, *key);
}

std::optional<std::string> StringBlur::Deblur(std::string_view text) {
    std::optional<std::string> key = DefaultKey();
    if (!key) return std::nullopt;
    return Deblur(text, *key);
}

}  // namespace CLoader
