#pragma once
// Small text splitting and number reading for command lines and answers of
// the platform channels.

#include <cstdint>
#include <string>
#include <vector>

class TextFields {
public:
    // Every part between separators, empty ones included ("a,,b" -> a, "", b).
    static std::vector<std::string> Split(const std::string& s, char sep);
    // Blank-separated parts; runs of blanks count as one.
    static std::vector<std::string> Words(const std::string& s);
    // The whole text as a decimal 32-bit integer; false (out unchanged or
    // partly read) for anything else.
    static bool ToInt(const std::string& s, int32_t& out);
};
