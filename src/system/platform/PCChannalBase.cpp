/*
 * Supplies the channel classes with web requests, a reversible text scrambling, an MD5 text digest
 * and the machine's address. Each request is a coroutine task that attaches the certificate check,
 * sends, waits and then calls back once with the reply or the error text. Scrambling runs two
 * Base64 layers with the pad and its length digit at opposite ends, and decoding peels them off in
 * reverse order. The UTF-8 decoder serves both the unscrambled text and the digest.
 */
#include "system/platform/PCChannalBase.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <stdexcept>

#include <openssl/evp.h>

#include "engine/WebRequest.h"
#include "system/core/settings/CertificateCheck.h"
#include "system/core/util/Util.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Returns a view into the caller's text, not a copy. The scrambling needs it: a trailing line
// break would otherwise sit where a length digit is expected.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string Replace(std::string s, char from, char to) {
    std::replace(s.begin(), s.end(), from, to);
    return s;
}

// Decodes UTF-8 into code points; each invalid sequence becomes U+FFFD.
template <typename Sink>
void DecodeUtf8(std::string_view in, Sink&& sink) {
    constexpr char32_t kBad = 0xFFFD;
    size_t i = 0;
    while (i < in.size()) {
        const auto b = static_cast<uint8_t>(in[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            sink(char32_t(b));
            ++i;
            continue;
        }
        // Lead bytes start at C2 because C0 and C1 could only begin overlong forms. Stray
        // continuation bytes fall through to the last branch and cost one byte each.
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            cp = b & 0x07;
        } else {
            sink(kBad);
            ++i;
            continue;
        }
        size_t j = i + 1;
        int got = 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC. The loop
        // stops at the first byte that does not fit, without consuming it.
        for (; got < extra && j < in.size(); ++got, ++j) {
            const auto c = static_cast<uint8_t>(in[j]);
            if ((c & 0xC0) != 0x80) break;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Two-byte forms need no test, since a lead of C2 or more already gives at least 0x80.
        const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        if (got != extra || overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            sink(kBad);
            // Skips the lead and the continuation bytes already read, so E2 82 41 yields one
            // U+FFFD and then "A". At least one byte is consumed, so the loop ends.
            i = j > i + 1 ? j : i + 1;
            continue;
        }
        sink(cp);
        i = j;
    }
}

// Decodes and encodes again: valid text comes out unchanged, and each bad sequence becomes the
// three bytes of U+FFFD.
std::string SanitizeUtf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    DecodeUtf8(in, [&](char32_t cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    });
    return out;
}

int RandomPadLength() {
    static thread_local std::mt19937 gen{std::random_device{}()};
    return std::uniform_int_distribution<int>(1, 8)(gen);
}

}  // namespace

void PCChannalBase::HttpPost(PostCallback callback, std::string httpUrl, const Form& stringDict) {
    StartTask(HttpPostRunner(std::move(callback), std::move(httpUrl), stringDict));
}

void PCChannalBase::HttpGet(GetCallback callback, std::string httpUrl) {
    StartTask(HttpGetRunner(std::move(callback), std::move(httpUrl)));
}

// The parameters are taken by value because the coroutine outlives the caller's arguments once it
// waits.
engine::Task PCChannalBase::HttpPostRunner(PostCallback callback, std::string httpUrl, Form form) {
    auto request = engine::WebRequest::PostForm(std::move(httpUrl), form);
    // Must come before Send, so that the check is in place when the connection is made.
    CertificateCheck::Attach(*request);
    request->Send();
    co_await request;
    const bool isError = !request->GetError().empty();
    if (callback) callback(isError ? request->GetError() : request->GetText(), isError);
}

void PCChannalBase::HttpPostBody(PostCallback callback, std::string httpUrl, std::string body, std::string contentType,
                                 Form headers) {
    StartTask(HttpPostBodyRunner(std::move(callback), std::move(httpUrl), std::move(body), std::move(contentType),
                                 std::move(headers)));
}

engine::Task PCChannalBase::HttpPostBodyRunner(PostCallback callback, std::string httpUrl, std::string body,
                                               std::string contentType, Form headers) {
    auto request = engine::WebRequest::Post(std::move(httpUrl), std::move(body), std::move(contentType));
    for (auto& [name, value] : headers) request->SetRequestHeader(std::move(name), std::move(value));
    CertificateCheck::Attach(*request);
    request->Send();
    co_await request;
    const bool isError = !request->GetError().empty();
    if (callback) callback(isError ? request->GetError() : request->GetText(), isError);
}

// The GET callback takes the error flag first and the text second, the reverse of the POST
// callbacks.
engine::Task PCChannalBase::HttpGetRunner(GetCallback callback, std::string httpUrl) {
    auto request = engine::WebRequest::Get(std::move(httpUrl));
    CertificateCheck::Attach(*request);
    request->Send();
    co_await request;
    const bool isError = !request->GetError().empty();
    if (callback) callback(isError, isError ? request->GetError() : request->GetText());
}

// The inner layer puts its digit last and the outer layer puts its digit first, so the result
// starts with a digit.
std::string PCChannalBase::EncodeString(std::string_view inStr) {
    return EncodeString2(EncodeString2(Trim(inStr), 0), 1);
}

std::optional<std::string> PCChannalBase::DecodeString(std::string_view inStr) {
    // Flag 0 reads a leading digit, which is what encoding with flag 1 wrote; the flags of the two
    // directions are opposite.
    const auto first = DecodeString2(Trim(inStr), 0);
    if (!first) return std::nullopt;
    return DecodeString2(*first, 1);
}

std::string PCChannalBase::EncodeString2(std::string_view inStr, int flag) {
    return EncodeString2(inStr, flag, RandomPadLength(), Util::getMs() / 1000);
}

std::string PCChannalBase::EncodeString2(std::string_view inStr, int flag, int n, int64_t seconds) {
    // The length must fit one decimal digit and be cut from the 32 characters of the digest.
    if (n < 1 || n > 8) throw std::invalid_argument("pad length must lie in 1-8");
    const std::string b = Replace(Util::ZZBase64_Encode(inStr), '=', '|');
    const std::string pad = StringMD5(std::to_string(seconds)).substr(0, size_t(n));
    const char digit = char('0' + n);
    // With n = 3 this gives three pad characters, the Base64 text and "3"; the other flag gives
    // the mirrored order.
    if (flag < 1) return pad + b + digit;
    return digit + b + pad;
}

std::optional<std::string> PCChannalBase::DecodeString2(std::string_view inStr, int flag) {
    const size_t len = inStr.size();
    if (len == 0) return std::nullopt;
    const char marker = flag < 1 ? inStr.front() : inStr.back();
    if (marker < '0' || marker > '9') return std::nullopt;
    const size_t n = size_t(marker - '0');
    // A text shorter than its stated pad counts as an empty result, while one of equal length is a
    // failure; that second test also keeps len - n - 1 from wrapping.
    if (len < n) return std::string();
    if (len == n) return std::nullopt;
    // With a leading 3 and eight characters in all, the body is the four characters from index 1.
    const std::string_view body = inStr.substr(flag < 1 ? 1 : n, len - n - 1);
    try {
        return SanitizeUtf8(Util::ZZBase64_Decode(Replace(std::string(body), '|', '=')));
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

// Digests the low byte of each UTF-16 unit, not the UTF-8 bytes: U+4E2D adds only 2D. ASCII text
// gives the usual MD5, in capital hex digits.
std::string PCChannalBase::StringMD5(std::string_view inStr) {
    std::string bytes;
    bytes.reserve(inStr.size());
    DecodeUtf8(inStr, [&](char32_t cp) {
        if (cp < 0x10000) {
            bytes += char(cp & 0xFF);
            return;
        }
        // Characters above U+FFFF count as two surrogate units: U+1F600 becomes D83D and DE00,
        // adding 3D and 00.
        const char32_t v = cp - 0x10000;
        bytes += char((0xD800 | (v >> 10)) & 0xFF);
        bytes += char((0xDC00 | (v & 0x3FF)) & 0xFF);
    });
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr);
    std::string out;
    out.reserve(size * 2);
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (unsigned int i = 0; i < size; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

// Resolves the machine's own host name and returns the first address as numbers, which may be IPv6
// since no family is asked for. Each failure falls back to 127.0.0.1.
std::string PCChannalBase::GetLocalIP() {
    std::array<char, 256> name{};
    // One byte of the zeroed buffer is held back, so the name stays terminated even when it is
    // cut.
    if (gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0') return "127.0.0.1";
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(name.data(), nullptr, &hints, &res) != 0 || res == nullptr) return "127.0.0.1";
    std::array<char, NI_MAXHOST> host{};
    const int rc = getnameinfo(res->ai_addr, res->ai_addrlen, host.data(), host.size(), nullptr, 0, NI_NUMERICHOST);
    freeaddrinfo(res);
    return rc == 0 ? std::string(host.data()) : "127.0.0.1";
}
