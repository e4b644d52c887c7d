#pragma once
// Common base of the PC channel components: a form POST and a GET whose
// answers reach a callback on the main thread in a later frame (exactly once
// per call), the key-less scrambler of login payloads and its inverse, the
// upper-case hexadecimal MD5 of a text and the machine's own address.
// Nothing here is exported to scripts: each channel exports its own list.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/Task.h"

class PCChannalBase : public engine::SwitchableComponent {
public:
    // The POST's one-text callback cannot tell an error from an answer; the
    // flag says which it is, for callers that want to know.
    using PostCallback = std::function<void(const std::string& text, bool isError)>;
    using GetCallback = std::function<void(bool isError, const std::string& text)>;
    // Field name and value, sent in this order.
    using Form = std::vector<std::pair<std::string, std::string>>;

    void HttpPost(PostCallback callback, std::string httpUrl, const Form& stringDict);
    void HttpGet(GetCallback callback, std::string httpUrl);
    // A POST of a ready body (UTF-8) with its content type and extra headers.
    void HttpPostBody(PostCallback callback, std::string httpUrl, std::string body, std::string contentType,
                      Form headers);

    // Two scrambling passes (flag 0, then 1) over the trimmed text.
    static std::string EncodeString(std::string_view inStr);
    // Two inverse passes; none when a pass refuses its input.
    static std::optional<std::string> DecodeString(std::string_view inStr);

    // One pass with a given pad length n (1-8) and second count.
    static std::string EncodeString2(std::string_view inStr, int flag, int n, int64_t seconds);
    // One pass with a random n and the current second.
    static std::string EncodeString2(std::string_view inStr, int flag);
    static std::optional<std::string> DecodeString2(std::string_view inStr, int flag);

    // Each UTF-16 code unit of the text gives its low byte to the digest.
    static std::string StringMD5(std::string_view inStr);
    // The first address the host name resolves to; "127.0.0.1" without a name.
    static std::string GetLocalIP();

private:
    engine::Task HttpPostRunner(PostCallback callback, std::string httpUrl, Form form);
    engine::Task HttpGetRunner(GetCallback callback, std::string httpUrl);
    engine::Task HttpPostBodyRunner(PostCallback callback, std::string httpUrl, std::string body,
                                    std::string contentType, Form headers);
};
