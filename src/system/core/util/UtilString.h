#pragma once
// Null-or-empty test for texts; none is a null pointer or an empty optional.
// White space is the C locale's: space, tab, line feed, vertical tab, form
// feed and carriage return.

#include <optional>
#include <string>
#include <string_view>

class UtilString {
public:
    static bool IsNullOrEmpty(const char* text) { return text == nullptr || *text == '\0'; }
    static bool IsNullOrEmpty(std::string_view text) { return text.empty(); }
    static bool IsNullOrEmpty(const std::string* text) { return text == nullptr || text->empty(); }
    static bool IsNullOrEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

    static bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static std::string_view Trim(std::string_view s) {
        while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
        while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
        return s;
    }
};
