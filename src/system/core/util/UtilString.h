#pragma once
// Null-or-empty test for texts; none is a null pointer or an empty optional.

#include <optional>
#include <string>
#include <string_view>

class UtilString {
public:
    static bool IsNullOrEmpty(const char* text) { return text == nullptr || *text == '\0'; }
    static bool IsNullOrEmpty(std::string_view text) { return text.empty(); }
    static bool IsNullOrEmpty(const std::string* text) { return text == nullptr || text->empty(); }
    static bool IsNullOrEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }
};
