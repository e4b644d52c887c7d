#pragma once
// The text cipher of disguised bundle names: two-key triple DES (EDE, ECB,
// PKCS#7 padding) keyed with the MD5 digest of the key bytes; texts travel
// as Base64. Failures (bad Base64, bad padding) give none.

#include <optional>
#include <string>
#include <string_view>

namespace CLoader {

class StringBlur {
public:
    // Base64 of the enciphered UTF-8 bytes of text.
    static std::string Enblur(std::string_view text, std::string_view key);
    static std::optional<std::string> Deblur(std::string_view text, std::string_view key);
    // Only UTF-8 is known; other encodings give none.
    static std::optional<std::string> Deblur(std::string_view text, std::string_view key, std::string_view encoding);

    // Raw bytes in and out (std::string as a byte array).
    static std::string EnblurBytes(std::string_view bytes, std::string_view keyBytes);
    static std::optional<std::string> DeblurBytes(std::string_view bytes, std::string_view keyBytes);

    // The forms with the default key text (the setting "blur_default_key");
    // none while it is not set.
    static std::optional<std::string> Enblur(std::string_view text);
    static std::optional<std::string> Deblur(std::string_view text);

    // The 16-byte MD5 digest.
    static std::string MakeMD5(std::string_view bytes);

    static inline const std::string kDefaultKeySetting = "blur_default_key";
};

}  // namespace CLoader
