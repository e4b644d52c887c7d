#pragma once
// JSON documents that come from disk or the network. The parser itself does
// not recurse, but copying, writing and walking a document do, one stack
// frame per level: a file nested tens of thousands of levels deep would
// overflow the stack at its first copy. Such a document is refused as
// damaged before it is parsed; no real document comes near the limit.

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class JsonDocument {
public:
    static constexpr int kMaxDepth = 256;

    // The deepest nesting of arrays and objects in text (0 for a scalar),
    // counted outside strings. Stops at limit + 1 once the limit is passed.
    static int Depth(std::string_view text, int limit = kMaxDepth);

    // Parses text into J (nlohmann::json or ordered_json). A text that is
    // not JSON, or nests deeper than kMaxDepth, gives a discarded value and,
    // when asked, the reason.
    template <typename J>
    static J Parse(std::string_view text, std::string* reason = nullptr) {
        // The JSON reader ends the document at a NUL byte, which would let
        // whatever follows it pass unread; no JSON text holds one.
        if (text.find('\0') != std::string_view::npos) {
            if (reason) *reason = "not valid JSON (a NUL byte)";
            return J(J::value_t::discarded);
        }
        if (Depth(text) > kMaxDepth) {
            if (reason) *reason = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
            return J(J::value_t::discarded);
        }
        J doc = J::parse(text, nullptr, false);
        if (doc.is_discarded() && reason) *reason = "not valid JSON";
        return doc;
    }
    // As Parse, but a failure throws std::runtime_error with the reason.
    template <typename J>
    static J ParseOrThrow(std::string_view text) {
        if (text.find('\0') != std::string_view::npos) throw std::runtime_error("not valid JSON (a NUL byte)");
        if (Depth(text) > kMaxDepth)
            throw std::runtime_error("JSON nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return J::parse(text);
    }
};

}  // namespace engine
