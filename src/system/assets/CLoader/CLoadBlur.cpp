/*
 * Turns names and file bytes into their disguised form and back. A name goes through StringBlur
 * and then hexadecimal, while file contents go straight to RC4Blur. The loader uses the cached
 * name form, which lives in one process-wide map without a lock, so callers on several threads
 * would have to take turns.
 */
#include "system/assets/CLoader/CLoadBlur.h"

#include <openssl/evp.h>

#include <unordered_map>

#include "system/assets/CLoader/RC4Blur.h"
#include "system/assets/CLoader/StringBlur.h"

namespace CLoader {

namespace {

std::unordered_map<std::string, std::string>& NameCache() {
    static std::unordered_map<std::string, std::string> cache;
    return cache;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string CLoadBlur::EnblurFileName(std::string_view fileName, std::string_view key) {
    return ConvertStringToHex(StringBlur::Enblur(fileName, key), std::nullopt);
}

// The reference points into the cache. It survives later insertions, but not a clear, which a
// later call can trigger when the cache is full, so copy the text before asking for another name.
const std::string& CLoadBlur::EnblurFileNameCached(const std::string& fileName, const std::string& key) {
    std::string k;
    k.reserve(key.size() + 1 + fileName.size());
    // The zero byte keeps the two parts apart: without it key "ab" with name "c" and key "a" with
    // name "bc" would share one entry.
    k.append(key).push_back('\0');
    k.append(fileName);
    auto& cache = NameCache();
    auto it = cache.find(k);
    if (it == cache.end()) {
        // Bounded: names are a finite catalogue, but a runaway caller must
        // not grow it for ever.
        if (cache.size() >= 65536) cache.clear();
        it = cache.emplace(std::move(k), EnblurFileName(fileName, key)).first;
    }
    return it->second;
}

void CLoadBlur::ClearCache() { NameCache().clear(); }

std::optional<std::string> CLoadBlur::DeblurFileName(std::string_view fileName, std::string_view key) {
    // Undoes the steps in reverse order: hexadecimal to Base64 text, which StringBlur then
    // deciphers. A non-hex digit ends it with no result.
    std::optional<std::string> b64 = ConvertHexToString(fileName, std::nullopt);
    if (!b64) return std::nullopt;
    return StringBlur::Deblur(*b64, key, "UTF-8");
}

std::optional<std::string> CLoadBlur::EnblurFile(std::optional<std::string_view> file, std::string_view key) {
    return RC4Blur::Enblur(file, key);
}

std::optional<std::string> CLoadBlur::DeblurFile(std::optional<std::string_view> file, std::string_view key) {
    return RC4Blur::Deblur(file, key);
}

std::string CLoadBlur::ConvertStringToHex(std::string_view strASCII, std::optional<std::string_view> separator) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(strASCII.size() * (2 + (separator ? separator->size() : 0)));
    // The separator follows the last byte too: "AB" with "-" gives "41-42-". Unsigned bytes keep
    // both table indexes within 0 to 15.
    for (unsigned char c : strASCII) {
        out += hex[c >> 4];
        out += hex[c & 15];
        if (separator) out.append(*separator);
    }
    return out;
}

std::optional<std::string> CLoadBlur::ConvertHexToString(std::string_view hexValue,
                                                         std::optional<std::string_view> separator) {
    std::string digits(hexValue);
    // An empty separator is skipped because it would match at every position without moving i
    // forward, and the loop would never end.
    if (separator && !separator->empty()) {
        std::string cleaned;
        for (size_t i = 0; i < digits.size();) {
            if (digits.compare(i, separator->size(), *separator) == 0) {
                i += separator->size();
            } else {
                cleaned += digits[i++];
            }
        }
        digits.swap(cleaned);
    }
    std::string out;
    out.reserve(digits.size() / 2);
    // Takes two digits at a time, so "4142" gives "AB"; a last digit without a partner is not
    // read.
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        const int hi = HexDigit(digits[i]), lo = HexDigit(digits[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

std::string CLoadBlur::ToBase64String(std::string_view bytes) {
    // Every started group of three bytes becomes four characters, and EVP_EncodeBlock adds a
    // closing zero byte, hence the extra one. Four bytes need 8 + 1; the resize below drops the
    // zero.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::string> CLoadBlur::FromBase64String(std::string_view text) {
    // Base64 comes in groups of four. With empty text answered next, at least four characters
    // remain, so the two looks at the end stay in bounds.
    if (text.size() % 4 != 0) return std::nullopt;
    if (text.empty()) return std::string();
    std::string out(3 * (text.size() / 4), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    size_t len = static_cast<size_t>(n);
    // EVP_DecodeBlock counts the padding as zero bytes.
    if (text[text.size() - 1] == '=') --len;
    // For "QQ==" the decoder reports 3 bytes, and the two padding signs bring that down to the 1
    // real byte.
    if (text[text.size() - 2] == '=') --len;
    out.resize(len);
    return out;
}

}  // namespace CLoader
