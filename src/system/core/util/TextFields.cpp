/*
 * Splits text at separators and reads strict integers.
 */
#include "system/core/util/TextFields.h"

#include <charconv>

std::vector<std::string> TextFields::Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(sep, start);
        // On the last part at is npos, and substr clamps the huge length to the end of s. Empty
        // text yields one empty part.
        parts.push_back(s.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

std::vector<std::string> TextFields::Words(const std::string& s) {
    std::vector<std::string> parts;
    for (const std::string& p : Split(s, ' '))
        if (!p.empty()) parts.push_back(p);
    return parts;
}

bool TextFields::ToInt(const std::string& s, int32_t& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The end check refuses trailing text such as "12x".
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}
